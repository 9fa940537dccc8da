#include "ServiceServer.h"

#include "RestClient.h"
#include "SoapCodec.h"
#include "VelstorError.h"
#include "VelstorOperations.h"
#include "Sessions.h"
#include "Wsdl.h"
#include "store/Store.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPointer>
#include <QThread>
#include <QtConcurrent>
#include <QUrl>
#include <memory>
#include <cstdio>

namespace {

const QString kRestPrefix = QStringLiteral("/Tarnvik.dll/datasnap/rest/TServerMethods/");
const QString kSessionInvalid = QStringLiteral("Oturum geçersiz, lütfen yeniden giriş yapınız.");
const QString kNotAvailable = QStringLiteral("Bu işlem yerel serviste henüz kullanılamıyor.");

// Hands every accepted socket to a watcher before the HTTP layer sees it.
class WatchedTcpServer : public QTcpServer
{
public:
    std::function<void(QTcpSocket *)> onSocket;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (onSocket)
            onSocket(socket);
        addPendingConnection(socket);
    }
};

void logRequest(const ServiceServer::Reply &reply, const QElapsedTimer &timer)
{
    const QString line = QStringLiteral("%1 user=%2 status=%3 %4 ms\n")
                             .arg(reply.operation.isEmpty() ? QStringLiteral("-") : reply.operation,
                                  reply.user.isEmpty() ? QStringLiteral("-") : reply.user)
                             .arg(reply.status)
                             .arg(timer.nsecsElapsed() / 1e6, 0, 'f', 2); // sub-millisecond pages show
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

ServiceServer::Reply soapFault(int status, const QString &message)
{
    ServiceServer::Reply reply;
    reply.status = status;
    reply.contentType = "text/xml; charset=utf-8";
    reply.body = soap::encodeFault(QStringLiteral("SOAP-ENV:Server"), message);
    return reply;
}

ServiceServer::Reply restAnswer(int status, const QByteArray &body)
{
    ServiceServer::Reply reply;
    reply.status = status;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = body;
    return reply;
}

QByteArray contentTypeFor(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("xsl") || suffix == QLatin1String("xml"))
        return "text/xml; charset=utf-8";
    if (suffix == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

// A relative file name under the files folder: no parent steps, no absolute
// path, no backslash, no drive or empty segment.
bool isSafeRelativePath(const QString &path)
{
    if (path.isEmpty() || path.contains(QLatin1Char('\\')) || path.contains(QLatin1Char(':'))
        || path.contains(QChar(0)) || path.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = path.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return true;
}

} // namespace

ServiceServer::ServiceServer(Store *store, HandlerRegistry registry, ServiceSettings settings,
                             QObject *parent)
    : QAbstractHttpServer(parent), m_store(store), m_registry(std::move(registry)),
      m_settings(std::move(settings))
{
    // A few workers even on two cores: most of a request's time is waiting on
    // the database file. They never expire, so each keeps its connection.
    m_workers.setMaxThreadCount(qMax(4, QThread::idealThreadCount()));
    m_workers.setExpiryTimeout(-1);
}

quint16 ServiceServer::start(const QHostAddress &address, quint16 port, const QString &certFile,
                             const QString &keyFile, QString *error)
{
    QTcpServer *tcp = nullptr;
    const bool tls = !certFile.isEmpty() || !keyFile.isEmpty();
    if (tls) {
        QFile certIn(certFile), keyIn(keyFile);
        if (!certIn.open(QIODevice::ReadOnly) || !keyIn.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("TLS certificate or key cannot be read");
            return 0;
        }
        QSslCertificate cert(&certIn, QSsl::Pem);
        QSslKey key(&keyIn, QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            key = QSslKey(keyIn.seek(0) ? keyIn.readAll() : QByteArray(), QSsl::Ec, QSsl::Pem);
        if (cert.isNull() || key.isNull()) {
            *error = QStringLiteral("TLS certificate or key is not valid PEM");
            return 0;
        }
        auto *ssl = new QSslServer(this);
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setLocalCertificate(cert);
        config.setPrivateKey(key);
        config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients are not asked for certificates
        ssl->setSslConfiguration(config);
        connect(ssl, &QSslServer::startedEncryptionHandshake, this,
                [this](QSslSocket *socket) { watchBodySize(socket); });
        tcp = ssl;
    } else {
        auto *plain = new WatchedTcpServer;
        plain->setParent(this);
        plain->onSocket = [this](QTcpSocket *socket) { watchBodySize(socket); };
        tcp = plain;
    }
    if (!tcp->listen(address, port)) {
        *error = tcp->errorString();
        delete tcp;
        return 0;
    }
    bind(tcp);
    const quint16 bound = tcp->serverPort();
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
                             ? QStringLiteral("[%1]").arg(address.toString())
                             : address.toString();
    const QString base = QStringLiteral("%1://%2:%3").arg(tls ? u"https" : u"http", host).arg(bound);
    m_wsdl = buildWsdl(base + QString::fromLatin1(kVelstorSoapPath));
    return bound;
}

// Counts the bytes of the request in flight and cuts the connection with 413
// once they pass the cap, before the HTTP layer buffers a huge body.
void ServiceServer::watchBodySize(QTcpSocket *socket)
{
    m_pendingBytes.insert(socket, 0);
    connect(socket, &QObject::destroyed, this, [this, socket] {
        m_pendingBytes.remove(socket);
        m_answers.remove(socket);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        auto it = m_pendingBytes.find(socket);
        if (it == m_pendingBytes.end())
            return;
        if (*it < 0) { // already refused: drop whatever still arrives
            socket->readAll();
            return;
        }
        *it += socket->bytesAvailable();
        if (*it <= m_settings.maxBodyBytes + 64 * 1024)
            return;
        *it = -1;
        socket->readAll();
        socket->write("HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        QElapsedTimer timer;
        timer.start();
        Reply reply;
        reply.status = 413;
        reply.operation = QStringLiteral("(body too large)");
        logRequest(reply, timer);
    });
}

bool ServiceServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    if (auto it = m_pendingBytes.find(socket); it != m_pendingBytes.end()) {
        if (*it < 0)
            return true;
        *it = 0;
    }
    Incoming in;
    in.url = request.url();
    in.method = request.method();
    in.body = request.body();
    in.soapAction = request.value("SOAPAction");
    in.keepAlive = request.value("Connection").trimmed().toLower() != "close";
    const bool keepAlive = in.keepAlive;
    const quint64 sequence = m_answers[socket].nextIssued++;
    QPointer<QTcpSocket> guard(socket);
    QtConcurrent::run(&m_workers, [this, in = std::move(in)] { return dispatchSafely(in); })
        .then(this, [this, guard, sequence, keepAlive, timer](const Reply &reply) {
            if (guard) // the client may have gone while we worked
                sendInOrder(guard, sequence, httpAnswer(reply, keepAlive), !keepAlive);
            logRequest(reply, *timer);
        });
    return true;
}

// Answers leave in the order their requests came, even when a client sends
// the next request before the previous answer and a later one finishes first.
void ServiceServer::sendInOrder(QTcpSocket *socket, quint64 sequence, const QByteArray &answer,
                                bool closeAfter)
{
    AnswerQueue &queue = m_answers[socket];
    queue.ready.insert(sequence, {answer, closeAfter});
    while (!queue.ready.isEmpty() && queue.ready.firstKey() == queue.nextToSend) {
        const auto [bytes, close] = queue.ready.take(queue.nextToSend++);
        socket->write(bytes);
        if (close) {
            socket->disconnectFromHost();
            break;
        }
    }
}

ServiceServer::Reply ServiceServer::dispatchSafely(const Incoming &request)
{
    try {
        return dispatch(request);
    } catch (const std::exception &e) {
        // Anything a handler did not expect: answer, keep running.
        std::fprintf(stderr, "internal error: %s\n", e.what());
        Reply reply;
        reply.operation = QStringLiteral("(internal error)");
        reply.status = 500;
        reply.body = "Internal error";
        return reply;
    }
}

QByteArray ServiceServer::httpAnswer(const Reply &reply, bool keepAlive)
{
    static const QHash<int, QByteArray> reasons = {
        {200, "OK"}, {400, "Bad Request"}, {403, "Forbidden"}, {404, "Not Found"},
        {405, "Method Not Allowed"}, {413, "Payload Too Large"}, {500, "Internal Server Error"}};
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' +
                      reasons.value(reply.status, "Status") + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    return head + reply.body;
}

void ServiceServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

ServiceServer::Reply ServiceServer::dispatch(const Incoming &request)
{
    if (request.body.size() > m_settings.maxBodyBytes) {
        Reply reply;
        reply.status = 413;
        reply.operation = QStringLiteral("(body too large)");
        return reply;
    }
    const QString encodedPath = request.url.path(QUrl::FullyEncoded);
    const QString path = request.url.path();
    const auto method = request.method;
    const bool isGet = method == QHttpServerRequest::Method::Get;
    const bool isPost = method == QHttpServerRequest::Method::Post;

    if (path == QLatin1String(kVelstorSoapPath)) {
        if (!isPost) {
            Reply reply;
            reply.status = 405;
            reply.operation = QStringLiteral("SOAP");
            return reply;
        }
        return handleSoap(request);
    }
    if (path == QLatin1String(kVelstorWsdlPath) && isGet) {
        Reply reply;
        reply.contentType = "text/xml; charset=utf-8";
        reply.body = m_wsdl;
        reply.operation = QStringLiteral("WSDL");
        return reply;
    }
    if (path == QLatin1String(kSoapEncodingSchemaPath) && isGet) {
        Reply reply;
        reply.contentType = "text/xml; charset=utf-8";
        reply.body = soapEncodingSchema();
        reply.operation = QStringLiteral("WSDL");
        return reply;
    }
    if (encodedPath.startsWith(kRestPrefix) && (isGet || isPost))
        return handleRest(request, encodedPath.mid(kRestPrefix.size()));
    if (isGet)
        return handleStaticFile(encodedPath);
    Reply reply;
    reply.status = 404;
    return reply;
}

RequestContext ServiceServer::newContext()
{
    RequestContext ctx;
    ctx.store = m_store;
    ctx.db = m_store->connection();
    ctx.settings = &m_settings;
    return ctx;
}

ServiceServer::Reply ServiceServer::handleSoap(const Incoming &request)
{
    soap::DecodedRequest decoded;
    try {
        soap::Limits limits;
        limits.maxBytes = m_settings.maxBodyBytes;
        decoded = soap::decodeRequest(request.body, QString::fromUtf8(request.soapAction),
                                      limits);
    } catch (const VelstorError &e) {
        Reply reply = soapFault(500, e.message());
        reply.operation = QStringLiteral("SOAP (bad request)");
        return reply;
    }
    const QString name = QString::fromLatin1(decoded.op->name);
    RequestContext ctx = newContext();
    if (!m_registry.isAnonymous(name)) {
        const QString token = decoded.args.value(0).toString();
        if (!resolveCaller(ctx, token)) {
            Reply reply = soapFault(500, kSessionInvalid);
            reply.operation = name;
            return reply;
        }
    }
    const SoapHandler *handler = m_registry.soapHandler(name);
    if (!handler) {
        Reply reply = soapFault(500, kNotAvailable);
        reply.operation = name;
        reply.user = ctx.caller.userId;
        return reply;
    }
    Reply reply;
    reply.operation = name;
    reply.user = ctx.caller.userId;
    try {
        const QVariant result = (*handler)(ctx, OperationArgs(*decoded.op, decoded.args));
        reply.contentType = "text/xml; charset=utf-8";
        reply.body = soap::encodeResponse(*decoded.op, result);
    } catch (const ServiceFault &fault) {
        Reply faultReply = soapFault(500, fault.message());
        faultReply.operation = name;
        faultReply.user = ctx.caller.userId;
        return faultReply;
    } catch (const VelstorError &e) {
        Reply faultReply = soapFault(500, e.message());
        faultReply.operation = name;
        faultReply.user = ctx.caller.userId;
        return faultReply;
    }
    if (ctx.caller.userId.isEmpty() && name == QLatin1String("login"))
        reply.user = decoded.args.value(0).toString();
    return reply;
}

ServiceServer::Reply ServiceServer::handleRest(const Incoming &request,
                                               const QString &encodedTail)
{
    QStringList segments = encodedTail.split(QLatin1Char('/'));
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast(); // the framework ends every URL with "/"
    for (QString &segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toLatin1());
    QString methodName = segments.isEmpty() ? QString() : segments.takeFirst();
    if (methodName.size() >= 2 && methodName.startsWith(QLatin1Char('"'))
        && methodName.endsWith(QLatin1Char('"')))
        methodName = methodName.mid(1, methodName.size() - 2);

    Reply reply;
    reply.operation = QStringLiteral("REST ") + methodName.left(64);
    const RestHandler *handler = m_registry.restHandler(methodName);
    if (!handler) {
        reply = restAnswer(500, rest::errorAnswer(QStringLiteral("Bilinmeyen metod.")));
        reply.operation = QStringLiteral("REST (unknown)");
        return reply;
    }
    RequestContext ctx = newContext();
    if (!resolveCaller(ctx, segments.value(0))) {
        const QJsonObject expired{{QStringLiteral("SessionExpired"), kSessionInvalid}};
        Reply expiredReply = restAnswer(403, QJsonDocument(expired).toJson(QJsonDocument::Compact));
        expiredReply.operation = reply.operation;
        return expiredReply;
    }
    reply.user = ctx.caller.userId;
    QJsonValue body;
    const QByteArray raw = request.body.trimmed();
    if (!raw.isEmpty()) {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + raw + "]", &parseError);
        if (parseError.error != QJsonParseError::NoError || !doc.isArray()) {
            Reply bad = restAnswer(400, rest::errorAnswer(QStringLiteral("İstek okunamadı.")));
            bad.operation = reply.operation;
            bad.user = reply.user;
            return bad;
        }
        body = doc.array().at(0);
    }
    try {
        const QJsonValue result = (*handler)(ctx, segments, body);
        Reply ok = restAnswer(200, rest::resultAnswer(QJsonArray{result}));
        ok.operation = reply.operation;
        ok.user = reply.user;
        return ok;
    } catch (const ServiceFault &fault) {
        Reply err = restAnswer(500, rest::errorAnswer(fault.message()));
        err.operation = reply.operation;
        err.user = reply.user;
        return err;
    } catch (const VelstorError &e) {
        Reply err = restAnswer(500, rest::errorAnswer(e.message()));
        err.operation = reply.operation;
        err.user = reply.user;
        return err;
    }
}

ServiceServer::Reply ServiceServer::handleStaticFile(const QString &encodedPath)
{
    Reply reply;
    reply.operation = QStringLiteral("FILE");
    const QByteArray decoded = QByteArray::fromPercentEncoding(encodedPath.toLatin1());
    const QString relative = QString::fromUtf8(decoded).mid(1); // drop the leading "/"
    if (!isSafeRelativePath(relative) || m_settings.filesDir.isEmpty()) {
        reply.status = relative.isEmpty() ? 404 : 400;
        return reply;
    }
    const QString root = QFileInfo(m_settings.filesDir).canonicalFilePath();
    const QFileInfo info(QDir(root).filePath(relative));
    const QString canonical = info.canonicalFilePath();
    if (root.isEmpty() || canonical.isEmpty() || !info.isFile()
        || !canonical.startsWith(root + QLatin1Char('/'))) {
        reply.status = 404;
        return reply;
    }
    QFile file(canonical);
    if (!file.open(QIODevice::ReadOnly)) {
        reply.status = 404;
        return reply;
    }
    reply.body = file.readAll();
    reply.contentType = contentTypeFor(canonical);
    reply.operation = QStringLiteral("FILE ") + relative.left(100);
    return reply;
}
