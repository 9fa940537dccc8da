// libFuzzer target: one request through the service's dispatcher, on a store
// with demo data made once per run. Whatever the bytes, the service must
// answer (a result, a fault or an HTTP error), never crash, hang or run away
// with memory.

#include "AllHandlers.h"
#include "ServiceServer.h"
#include "ServiceSettings.h"
#include "demo/DemoData.h"
#include "store/PasswordHash.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

struct Service
{
    std::unique_ptr<QCoreApplication> app;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<Store> store;
    std::unique_ptr<ServiceServer> server;
};

// Kept for the whole run and never torn down: at exit the SQL driver's own
// globals may already be gone.
Service &service()
{
    static Service *s = new Service;
    return *s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    Service &s = service();
    s.app = std::make_unique<QCoreApplication>(*argc, *argv);
    s.dir = std::make_unique<QTemporaryDir>();
    PasswordHash::setCost(PasswordHash::minimalCost());
    s.store = std::make_unique<Store>(s.dir->filePath(QStringLiteral("velstor.db")));
    QString error;
    if (!s.store->open(&error) || !DemoData::fill(s.store->connection(), &error)) {
        std::fprintf(stderr, "fuzz_service: %s\n", qPrintable(error));
        std::abort();
    }
    ServiceSettings settings;
    settings.databasePath = s.dir->filePath(QStringLiteral("velstor.db"));
    settings.filesDir = s.dir->filePath(QStringLiteral("files"));
    HandlerRegistry registry;
    registerAllHandlers(registry);
    s.server = std::make_unique<ServiceServer>(s.store.get(), std::move(registry), settings);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first byte picks the door: SOAP (with or without an action) or REST.
    ServiceServer::Incoming request;
    request.method = QHttpServerRequest::Method::Post;
    const uint8_t door = size ? data[0] % 3 : 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + (size ? 1 : 0), qsizetype(size ? size - 1 : 0));
    if (door == 2) {
        // REST: the first line is the path after the method word, the rest the body.
        const qsizetype end = bytes.indexOf('\n');
        request.url = QUrl(QStringLiteral("http://127.0.0.1/Tarnvik.dll/datasnap/rest/TServerMethods/")
                           + QString::fromUtf8(end < 0 ? bytes : bytes.left(end)));
        request.body = end < 0 ? QByteArray() : bytes.mid(end + 1);
    } else {
        request.url = QUrl(QStringLiteral("http://127.0.0.1/velstor.dll/soap/IVelstor"));
        request.body = bytes;
        if (door == 1)
            request.soapAction = "\"urn:VelstorIntf-IVelstor#login\"";
    }
    (void)service().server->answer(request);
    return 0;
}
