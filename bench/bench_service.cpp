// Throughput and latency of 50-row list pages served by velstor-service over
// loopback, with 1 and 8 concurrent clients. Each request goes through the
// client's own proxy (a fresh client per call, as the windows do). For each
// client count it also prints the service's own time per page (from its
// request log), and the single-client round trip as a ratio to the codec's
// own encode+decode of the same page (CPU time, see BenchTiming.h).
//
// Usage: bench_service [SERVICE_BINARY] [requests per client] [seconds per run]

#include "BenchTiming.h"
#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "SoapCodec.h"
#include "VelstorOperations.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

namespace {

constexpr int kPageSize = 50;
constexpr int kCustomers = 500;

TListSearchParams page(int index, int pageCount)
{
    TListSearchParams p;
    p.OrderByColumnID = 2;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    p.RecordFrom = (index % pageCount) * kPageSize + 1;
    p.RecordTo = p.RecordFrom + kPageSize - 1;
    return p;
}

bool addCustomers(const QString &token, int count)
{
    auto service = GetVelstorService();
    const int existing = service->listCustomer(token, page(0, 1)).size();
    for (int i = existing; i < count; ++i) {
        TCustomer c;
        c.FirmaKodu = QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0'));
        c.FirmaAdi = QStringLiteral("ÖLÇÜM FİRMASI %1 A.Ş.").arg(i, 5, 10, QLatin1Char('0'));
        c.VergiDairesi = QStringLiteral("BEYOĞLU");
        c.VergiDairesiNo = QString::number(1000000000 + i);
        c.EMail = QStringLiteral("firma%1@ornek.example").arg(i);
        c.MusteriVatoff = 1;
        if (service->setCustomer(token, c, QStringLiteral("S")) != 0)
            return false;
    }
    return true;
}

struct RunResult
{
    int clients = 0;
    qint64 requests = 0;
    qint64 failures = 0;
    qint64 rows = 0;
    double seconds = 0;
    double p50Ms = 0;
    double p99Ms = 0;
};

RunResult run(const QString &token, int clients, int perClient, int seconds)
{
    std::mutex mutex;
    std::vector<double> latencies;
    std::atomic<qint64> failures{0}, rows{0};
    const int pageCount = kCustomers / kPageSize;
    QElapsedTimer wall;
    wall.start();
    const qint64 limitMs = qint64(seconds) * 1000;

    std::vector<std::unique_ptr<QThread>> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back(QThread::create([&, c] {
            std::vector<double> mine;
            for (int i = 0; i < perClient && wall.elapsed() < limitMs; ++i) {
                QElapsedTimer t;
                t.start();
                try {
                    rows += GetVelstorService()->listCustomer(token, page(c + i * clients, pageCount)).size();
                } catch (const std::exception &e) {
                    if (failures++ == 0)
                        std::fprintf(stderr, "first failure: %s\n", e.what());
                }
                mine.push_back(t.nsecsElapsed() / 1e6);
            }
            std::lock_guard lock(mutex);
            latencies.insert(latencies.end(), mine.begin(), mine.end());
        }));
        threads.back()->start();
    }
    for (auto &t : threads)
        t->wait();

    RunResult r;
    r.clients = clients;
    r.seconds = wall.nsecsElapsed() / 1e9;
    r.requests = qint64(latencies.size());
    r.failures = failures;
    r.rows = rows;
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) {
        return latencies.empty() ? 0.0 : latencies[std::min(latencies.size() - 1, size_t(q * latencies.size()))];
    };
    r.p50Ms = at(0.50);
    r.p99Ms = at(0.99);
    return r;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() > 1)
        qputenv("QELT_SERVICE_BIN", args.at(1).toLocal8Bit());
    const int perClient = args.size() > 2 ? args.at(2).toInt() : 400;
    const int seconds = args.size() > 3 ? args.at(3).toInt() : 20;

    ServiceProcess service;
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(error));
        return 1;
    }
    protocolConfig().serviceUrl = service.baseUrl();
    const TLoginInfo login = GetVelstorService()->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
    if (!login.State || !addCustomers(login.Token, kCustomers)) {
        std::fprintf(stderr, "cannot prepare the data\n");
        return 1;
    }
    std::printf("listCustomer, %d-row pages over %d companies, at most %d requests per client or %d s\n",
                kPageSize, kCustomers, perClient, seconds);
    std::printf("%8s %9s %9s %12s %10s %10s %9s %14s %14s\n", "clients", "requests", "failures", "pages/s", "p50 ms",
                "p99 ms", "rows/req", "service p50", "service p99");
    double singleClientP50 = 0;
    for (int clients : {1, 8}) {
        const qsizetype logStart = service.log().size();
        const RunResult r = run(login.Token, clients, perClient, seconds);
        // The service's own time per page during this run, from its request log.
        std::vector<double> serverMs;
        for (const QByteArray &line : service.log().mid(logStart).split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() >= 5 && words.at(0) == "listCustomer" && words.at(2) == "status=200")
                serverMs.push_back(words.at(3).toDouble());
        }
        std::sort(serverMs.begin(), serverMs.end());
        const auto at = [&](double q) {
            return serverMs.empty() ? 0.0 : serverMs[std::min(serverMs.size() - 1, size_t(q * serverMs.size()))];
        };
        std::printf("%8d %9lld %9lld %12.1f %10.2f %10.2f %9.1f %11.2f ms %11.2f ms\n", r.clients, r.requests,
                    r.failures, r.requests / r.seconds, r.p50Ms, r.p99Ms,
                    r.requests ? double(r.rows) / r.requests : 0.0, at(0.5), at(0.99));
        std::fflush(stdout);
        if (clients == 1)
            singleClientP50 = r.p50Ms;
    }

    // The codec's own share: encode and decode of one such page, no network, no service.
    const OperationInfo *op = findOperation(u"listCustomer");
    const QVariant pageValue = QVariant::fromValue(GetVelstorService()->listCustomer(login.Token, page(0, 1)));
    std::vector<bench::Variant> codec{{"codec encode+decode of the page", [&] {
                                           const QByteArray xml = soap::encodeResponse(*op, pageValue);
                                           (void)soap::decodeResponse(xml, *op);
                                       }}};
    bench::runRounds(codec, 200, 20);
    std::printf("codec encode+decode of a %d-row page: min %.3f ms, median %.3f ms\n", kPageSize, codec[0].min(),
                codec[0].median());
    std::printf("ratio round trip (1 client, p50) / codec encode+decode (median): %.2f\n",
                singleClientP50 / codec[0].median());
    return 0;
}
