#include "ServiceServer.h"

#include "RestEnvelope.h"
#include "SoapCodec.h"
#include "VelstorError.h"
#include "VelstorOperations.h"
#include "Sessions.h"
#include "VelstorRecords.h"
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
#include <QScopeGuard>
#include <QTimer>
#include <QThread>
#include <QUrl>
#include <memory>
#include <cstdio>

namespace {

const QString kRestPrefix = QStringLiteral("/Tarnvik.dll/datasnap/rest/TServerMethods/");
const QString kSessionInvalid = QStringLiteral("Oturum geçersiz, lütfen yeniden giriş yapınız.");
const QString kNotAvailable = QStringLiteral("Bu işlem yerel serviste henüz kullanılamıyor.");

const QString kBusy = QStringLiteral("Servis şu anda çok yoğun, lütfen biraz sonra tekrar deneyiniz.");

// Heads longer than this are not read for the request's size cap; the
// connection then keeps the general cap.
constexpr qsizetype kMaxHeadBytes = 32 * 1024;
// Requests of one session that may wait for a worker before it is told to
// come back later; requests without a session share their address's queue,
// which an office behind one address fills with its logins.
constexpr int kMaxQueuedPerSession = 16;
constexpr int kMaxQueuedPerAddress = 64;
// Requests waiting for a worker, all shares together.
constexpr int kMaxQueued = 2048;
// Logins waiting for a password-hash thread.
constexpr int kMaxWaitingLogins = 256;
// A connection that has not sent a whole request head this long after it
// connected or was last answered is the first to go when slots run short.
constexpr qint64 kHeadGraceMs = 3000;
// Connections an ordinary client holds at most (one per thread that calls).
constexpr int kFewConnections = 8;
// How long a refused connection still drains what its client sends, so that
// the client reads the refusal instead of a reset.
constexpr int kLingerMs = 3000;

// Hands every accepted socket to a watcher before the HTTP layer sees it; a
// socket the watcher does not admit is closed at once.
class WatchedTcpServer : public QTcpServer
{
public:
    std::function<bool(QTcpSocket *)> onSocket;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        if (onSocket && !onSocket(socket)) {
            socket->abort();
            socket->deleteLater();
            return;
        }
        addPendingConnection(socket);
    }
};

// Control characters written raw would let a client forge lines of the log.
QString printable(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else
            out += c;
    }
    return out;
}

void logRequest(const ServiceServer::Reply &reply, const QElapsedTimer &timer)
{
    const QString line = QStringLiteral("%1 user=%2 status=%3 %4 ms\n")
                             .arg(reply.operation.isEmpty() ? QStringLiteral("-") : printable(reply.operation),
                                  reply.user.isEmpty() ? QStringLiteral("-") : printable(reply.user))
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

// The codec words what it cannot read as a server's answer; here it read a
// client's request, and the fault says so (faultcode Client, as SOAP has it).
ServiceServer::Reply badRequestFault(const QString &codecMessage)
{
    QString message = codecMessage;
    static const std::pair<const char *, const char *> wording[] = {
        {"Sunucu cevabında ", "İstekte "}, {"Sunucu cevabının ", "İsteğin "}, {"Sunucu cevabı ", "İstek "},
        {"cevap reddedildi", "istek reddedildi"}};
    for (const auto &[from, to] : wording)
        message.replace(QString::fromUtf8(from), QString::fromUtf8(to));
    ServiceServer::Reply reply;
    reply.status = 500;
    reply.contentType = "text/xml; charset=utf-8";
    reply.body = soap::encodeFault(QStringLiteral("SOAP-ENV:Client"), message);
    reply.operation = QStringLiteral("SOAP (bad request)");
    return reply;
}

// A reference to character 0 ("&#0;", "&#x00;"): not a character of XML, and
// the parser would cut the text there without a word.
bool hasNulReference(const QByteArray &xml)
{
    for (qsizetype at = xml.indexOf("&#"); at >= 0; at = xml.indexOf("&#", at + 2)) {
        qsizetype i = at + 2;
        if (i < xml.size() && (xml[i] == 'x' || xml[i] == 'X'))
            ++i;
        const qsizetype digits = i;
        while (i < xml.size() && xml[i] == '0')
            ++i;
        if (i > digits && i < xml.size() && xml[i] == ';')
            return true;
    }
    return false;
}

// Whether bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values past U+10FFFF). A decoder would put U+FFFD in place of a broken
// sequence and the service would store a value nobody sent.
bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length = 0;
        unsigned char low = 0x80, high = 0xBF; // the second byte's range
        if (c >= 0xC2 && c <= 0xDF)
            length = 2;
        else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (end - p < length || p[1] < low || p[1] > high)
            return false;
        for (int i = 2; i < length; ++i) {
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        }
        p += length;
    }
    return true;
}

const QString kBadUtf8 = QStringLiteral("İstek okunamadı: geçersiz UTF-8 karakter dizisi içeriyor.");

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

// The operation a SOAPAction header names ("urn:…#login" → login).
QByteArray soapOperationName(const QByteArray &soapAction)
{
    QByteArray action = soapAction.trimmed();
    if (action.size() >= 2 && action.startsWith('"') && action.endsWith('"'))
        action = action.mid(1, action.size() - 2);
    return action.mid(action.lastIndexOf('#') + 1);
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
    // A slow hash takes a core and 64 MiB: two at a time at most, apart from
    // the workers, so a flood of logins cannot stop the signed-in users; a
    // third is kept for addresses without failed logins (loginMayStart).
    m_loginWorkers.setMaxThreadCount(3);
    m_loginWorkers.setExpiryTimeout(-1);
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
        connect(ssl, &QSslServer::startedEncryptionHandshake, this, [this](QSslSocket *socket) {
            if (!admitConnection(socket))
                socket->abort();
        });
        tcp = ssl;
    } else {
        auto *plain = new WatchedTcpServer;
        plain->setParent(this);
        plain->onSocket = [this](QTcpSocket *socket) { return admitConnection(socket); };
        tcp = plain;
    }
    // A burst of connections (most of them refused at once) must not fill the
    // kernel's queue, or a client's connect waits a second for its retry.
    tcp->setListenBacklogSize(1024);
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

qint64 ServiceServer::bodyCap(QHttpServerRequest::Method method, const QString &path,
                              const QByteArray &soapAction) const
{
    constexpr qint64 small = 64 * 1024;        // logins, look-ups, lists, session checks
    constexpr qint64 record = 1024 * 1024;     // a record to store
    constexpr qint64 layout = 8 * 1024 * 1024; // a print layout (its text is capped lower)
    qint64 cap = small;
    if (path == QLatin1String(kVelstorSoapPath) && method == QHttpServerRequest::Method::Post) {
        const QByteArray name = soapOperationName(soapAction);
        if (name == "setFile")
            cap = m_settings.maxFileBytes * 3 / 2 + small; // base64 with room for line breaks
        else if (name == "setPrintForm")
            cap = layout;
        else if (name.startsWith("set") || name.startsWith("approve") || name.startsWith("flightPlan"))
            cap = record;
    }
    return qMin(cap, m_settings.maxBodyBytes);
}

// At most this many connections, and a share of them per peer address. The
// last slots are kept for addresses that hold none yet; when slots run short,
// a connection that has sent no whole request head for a while makes room.
bool ServiceServer::admitConnection(QTcpSocket *socket)
{
    const QString peer = socket->peerAddress().toString();
    const int held = m_connectionsPerPeer.value(peer);
    const int reserve = qMax(1, m_settings.maxConnections / 8);
    const bool short_ = m_connections.size() >= m_settings.maxConnections
        || (held > 0 && m_connections.size() >= m_settings.maxConnections - reserve);
    // When short, room is made only for an address that holds few
    // connections (a client keeps one or two), not for one hoarding them.
    if (held >= m_settings.maxConnectionsPerPeer || (short_ && (held >= kFewConnections || !evictQuietConnection()))) {
        QElapsedTimer timer;
        timer.start();
        Reply reply;
        reply.status = 503;
        reply.operation = QStringLiteral("(too many connections)");
        logRequest(reply, timer);
        return false;
    }
    ++m_connectionsPerPeer[peer];
    Connection &connection = m_connections[socket];
    connection.peer = peer;
    connection.quietSince.start();
    connection.timer = new QTimer(socket);
    connection.timer->setSingleShot(true);
    connect(connection.timer, &QTimer::timeout, this, [this, socket] { onTimeout(socket); });
    restartTimer(connection, m_settings.idleSeconds);
    connect(socket, &QObject::destroyed, this, [this, socket] { forget(socket); });
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    // Connected before the HTTP layer's reader, so this sees each byte first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onBytes(socket); });
    return true;
}

void ServiceServer::forget(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    m_pendingBytes -= it->received;
    if (--m_connectionsPerPeer[it->peer] <= 0)
        m_connectionsPerPeer.remove(it->peer);
    m_connections.erase(it);
    m_answers.remove(socket);
}

// Closes one connection that has nothing asked and no whole request head
// since its grace time, of the address that holds the most; false when none.
bool ServiceServer::evictQuietConnection()
{
    QTcpSocket *victim = nullptr;
    int victimHeld = 0;
    for (auto it = m_connections.cbegin(); it != m_connections.cend(); ++it) {
        const Connection &c = it.value();
        if (c.waiting > 0 || c.limit >= 0 || c.refused || c.quietSince.elapsed() < kHeadGraceMs)
            continue;
        const int held = m_connectionsPerPeer.value(c.peer);
        if (held > victimHeld) {
            victim = it.key();
            victimHeld = held;
        }
    }
    if (!victim)
        return false;
    forget(victim);
    victim->abort();
    victim->deleteLater();
    return true;
}

void ServiceServer::restartTimer(Connection &connection, int seconds)
{
    connection.timer->start(qMax(1, seconds) * 1000);
}

// Counts the bytes of the request that is arriving and refuses it as soon as
// it outgrows what it asks for, before the HTTP layer buffers a huge body.
void ServiceServer::onBytes(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    Connection &c = *it;
    if (c.refused) { // drop whatever still arrives
        socket->readAll();
        return;
    }
    const QByteArray bytes = socket->peek(socket->bytesAvailable());
    if (bytes.isEmpty())
        return;
    if (c.received == 0)
        restartTimer(c, m_settings.requestSeconds); // the whole request must come within this time
    c.received += bytes.size();
    m_pendingBytes += bytes.size();
    if (c.limit < 0 && c.head.size() < kMaxHeadBytes) {
        c.head += bytes.left(kMaxHeadBytes - c.head.size());
        const qsizetype end = c.head.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QList<QByteArray> lines = c.head.left(end).split('\n');
            const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
            QByteArray soapAction;
            qint64 declared = -1;
            for (const QByteArray &line : lines.mid(1)) {
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                if (name == "soapaction")
                    soapAction = line.mid(colon + 1).trimmed();
                else if (name == "content-length")
                    declared = line.mid(colon + 1).trimmed().toLongLong();
            }
            const auto method = requestLine.value(0) == "POST" ? QHttpServerRequest::Method::Post
                                                                : QHttpServerRequest::Method::Get;
            const QString path = QUrl(QString::fromLatin1(requestLine.value(1))).path();
            const qint64 cap = bodyCap(method, path, soapAction);
            if (declared > cap) {
                refuse(socket, 413, QStringLiteral("(body too large)"));
                return;
            }
            c.limit = end + 4 + cap;
        } else if (c.head.size() >= kMaxHeadBytes) {
            c.limit = kMaxHeadBytes + m_settings.maxBodyBytes; // read by the general cap
        }
    }
    const qint64 limit = c.limit >= 0 ? c.limit : kMaxHeadBytes + m_settings.maxBodyBytes;
    if (c.received > limit)
        refuse(socket, 413, QStringLiteral("(body too large)"));
    else if (m_pendingBytes > m_settings.maxPendingBytes)
        refuse(socket, 503, QStringLiteral("(too much arriving)"));
}

// Answers with an error and closes, after draining a little of what the
// client is still sending so that it reads the answer rather than a reset.
void ServiceServer::refuse(QTcpSocket *socket, int status, const QString &why)
{
    Connection &c = m_connections[socket];
    c.refused = true;
    m_pendingBytes -= c.received;
    c.received = 0;
    socket->readAll();
    Reply reply;
    reply.status = status;
    reply.operation = why;
    socket->write(httpAnswer(reply, false));
    c.timer->start(kLingerMs);
    QElapsedTimer timer;
    timer.start();
    logRequest(reply, timer);
}

void ServiceServer::onTimeout(QTcpSocket *socket)
{
    const auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    if (it->refused) {
        socket->abort();
        return;
    }
    if (it->received > 0) // a request that does not finish arriving
        refuse(socket, 408, QStringLiteral("(request too slow)"));
    else if (it->waiting == 0) // nothing asked, nothing to answer
        socket->disconnectFromHost();
}

// Whom a request counts against: its session when it names one (a SOAP
// Token argument, the REST path's first segment), else its address.
QString ServiceServer::shareOf(const Incoming &request) const
{
    QByteArray token;
    const QByteArray path = request.url.path(QUrl::FullyEncoded).toLatin1();
    if (path.startsWith(kRestPrefix.toLatin1())) {
        const QList<QByteArray> segments = path.mid(kRestPrefix.size()).split('/');
        token = segments.value(1);
    } else {
        const QByteArray head = request.body.left(8192);
        const qsizetype open = head.indexOf("<Token");
        const qsizetype start = open < 0 ? -1 : head.indexOf('>', open);
        const qsizetype end = start < 0 ? -1 : head.indexOf('<', start);
        if (end > start + 1 && end - start <= 129)
            token = head.mid(start + 1, end - start - 1).trimmed();
    }
    if (token.isEmpty() || token.size() > 128)
        return QStringLiteral("a:") + request.peer;
    return QStringLiteral("t:") + QString::fromLatin1(token);
}

int ServiceServer::workersPerPeer() const
{
    return qMax(1, m_workers.maxThreadCount() / 4);
}

// Starts a peer's request when the peer has fewer than its share of the
// workers busy; otherwise it waits for one of them.
void ServiceServer::runForPeer(const QString &peer, std::function<void()> work)
{
    PeerWork &w = m_peerWork[peer];
    if (w.running < workersPerPeer()) {
        ++w.running;
        work();
    } else {
        w.queued.append(std::move(work));
    }
}

void ServiceServer::finishForPeer(const QString &peer)
{
    const auto it = m_peerWork.find(peer);
    if (it == m_peerWork.end())
        return;
    if (!it->queued.isEmpty()) {
        const std::function<void()> next = it->queued.takeFirst();
        --m_queued;
        next(); // the slot passes on, the running count stays
        return;
    }
    if (--it->running <= 0)
        m_peerWork.erase(it);
}

// One hash thread is kept for addresses without failed logins, so a flood of
// wrong passwords never makes a clean login wait behind the flood's hashes.
bool ServiceServer::loginMayStart(const QString &peer)
{
    const int threads = m_loginWorkers.maxThreadCount();
    return m_runningLogins < threads - 1 || (m_runningLogins < threads && m_loginLimiter.failures(peer) == 0);
}

// Starts a login on a hash thread when one is free for it; otherwise it
// waits, and the address with the fewest failed logins goes first.
void ServiceServer::runLogin(const QString &peer, std::function<void()> work)
{
    if (loginMayStart(peer)) {
        ++m_runningLogins;
        work();
    } else {
        m_waitingLogins.append({peer, std::move(work)});
    }
}

void ServiceServer::finishLogin()
{
    --m_runningLogins;
    if (m_waitingLogins.isEmpty())
        return;
    qsizetype best = 0;
    int fewest = m_loginLimiter.failures(m_waitingLogins.first().peer);
    for (qsizetype i = 1; i < m_waitingLogins.size() && fewest > 0; ++i) {
        const int failures = m_loginLimiter.failures(m_waitingLogins.at(i).peer);
        if (failures < fewest) {
            fewest = failures;
            best = i;
        }
    }
    if (!loginMayStart(m_waitingLogins.at(best).peer))
        return;
    ++m_runningLogins;
    const std::function<void()> next = m_waitingLogins.takeAt(best).work;
    next();
}

bool ServiceServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    const auto found = m_connections.find(socket);
    if (found == m_connections.end() || found->refused)
        return true;
    Connection &c = *found;
    m_pendingBytes -= c.received;
    c.received = 0;
    c.head.clear();
    c.limit = -1;
    ++c.waiting;
    c.timer->stop();

    Incoming in;
    in.url = request.url();
    in.method = request.method();
    in.body = request.body();
    in.soapAction = request.value("SOAPAction");
    in.keepAlive = request.value("Connection").trimmed().toLower() != "close";
    in.deadline = QDeadlineTimer(qint64(m_settings.workSeconds) * 1000);
    in.peer = c.peer;
    const bool keepAlive = in.keepAlive;
    const quint64 sequence = m_answers[socket].nextIssued++;
    QPointer<QTcpSocket> guard(socket);
    const auto deliver = [this, guard, sequence, keepAlive, timer](const Reply &reply) {
        if (guard) // the client may have gone while we worked
            sendInOrder(guard, sequence, httpAnswer(reply, keepAlive), !keepAlive);
        logRequest(reply, *timer);
    };
    const QByteArray operation = soapOperationName(in.soapAction);
    if (in.url.path() == QLatin1String(kVelstorSoapPath) && operation == "login") {
        if (m_waitingLogins.size() >= kMaxWaitingLogins) {
            deliver(soapFault(503, kBusy));
            return true;
        }
        const QString loginPeer = in.peer;
        runLogin(loginPeer, [this, guard, deliver, in = std::move(in)] {
            if (!guard) {
                finishLogin();
                return;
            }
            m_loginWorkers.start([this, deliver, in] {
                Reply reply = answer(in);
                QMetaObject::invokeMethod(
                    this,
                    [this, deliver, reply = std::move(reply)] {
                        finishLogin();
                        deliver(reply);
                    },
                    Qt::QueuedConnection);
            });
        });
        return true;
    }
    const QString peer = shareOf(in);
    PeerWork &work = m_peerWork[peer];
    const int queueCap = peer.startsWith(QLatin1String("t:")) ? kMaxQueuedPerSession : kMaxQueuedPerAddress;
    if (work.queued.size() >= queueCap || m_queued >= kMaxQueued) {
        deliver(soapFault(503, kBusy)); // one client must not queue without end
        if (work.running == 0 && work.queued.isEmpty())
            m_peerWork.remove(peer);
        return true;
    }
    if (work.running >= workersPerPeer())
        ++m_queued; // runForPeer queues it
    runForPeer(peer, [this, guard, peer, deliver, in = std::move(in)] {
        if (!guard) { // gone before its turn: nothing to work for
            finishForPeer(peer);
            return;
        }
        // A worker answers; the answer goes back to this thread as a queued
        // call, the one hand-over each way a request needs.
        m_workers.start([this, peer, deliver, in] {
            Reply reply = answer(in);
            QMetaObject::invokeMethod(
                this,
                [this, peer, deliver, reply = std::move(reply)] {
                    finishForPeer(peer);
                    deliver(reply);
                },
                Qt::QueuedConnection);
        });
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
        if (const auto c = m_connections.find(socket); c != m_connections.end()) {
            if (--c->waiting == 0 && c->received == 0 && !c->refused) {
                restartTimer(*c, m_settings.idleSeconds);
                c->quietSince.start();
            }
        }
        if (close) {
            socket->disconnectFromHost();
            break;
        }
    }
}

ServiceServer::Reply ServiceServer::answer(const Incoming &request)
{
    if (request.deadline.hasExpired()) { // waited past its budget: the client has given up by now
        Reply reply = soapFault(503, kBusy);
        reply.operation = QStringLiteral("(waited too long)");
        return reply;
    }
    Store::setDeadline(request.deadline);
    const auto clear = qScopeGuard([] { Store::setDeadline(QDeadlineTimer::Forever); });
    // Anything a handler did not expect: answer, keep running.
    const auto internalError = [](const char *what) {
        std::fprintf(stderr, "internal error: %s\n", what);
        Reply reply;
        reply.operation = QStringLiteral("(internal error)");
        reply.status = 500;
        reply.body = "Internal error";
        return reply;
    };
    try {
        return dispatch(request);
    } catch (const std::exception &e) {
        return internalError(e.what());
    } catch (...) {
        return internalError("unknown exception");
    }
}

QByteArray ServiceServer::httpAnswer(const Reply &reply, bool keepAlive)
{
    static const QHash<int, QByteArray> reasons = {
        {200, "OK"}, {400, "Bad Request"}, {403, "Forbidden"}, {404, "Not Found"},
        {405, "Method Not Allowed"}, {408, "Request Timeout"}, {413, "Payload Too Large"},
        {500, "Internal Server Error"}, {503, "Service Unavailable"}};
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
    if (request.body.size() > bodyCap(request.method, request.url.path(), request.soapAction)) {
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
    if (!isValidUtf8(request.body))
        return badRequestFault(kBadUtf8);
    if (hasNulReference(request.body))
        return badRequestFault(QStringLiteral("İstek okunamadı: XML'de bulunamayan bir karakter (&#0;) içeriyor."));
    soap::DecodedRequest decoded;
    try {
        soap::Limits limits;
        limits.maxBytes = bodyCap(request.method, request.url.path(), request.soapAction);
        decoded = soap::decodeRequest(request.body, QString::fromUtf8(request.soapAction),
                                      limits);
    } catch (const VelstorError &e) {
        return badRequestFault(e.message());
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
    const bool isLogin = name == QLatin1String("login");
    const QString loginName = isLogin ? decoded.args.value(0).toString() : QString();
    if (isLogin) {
        // Too many failures lately: answered before any hash is computed.
        if (const qint64 waitMs = m_loginLimiter.waitMs(request.peer, loginName); waitMs > 0) {
            TLoginInfo info;
            info.State = false;
            info.UserGroupType = -1;
            info.StateMessage = QStringLiteral("Çok sayıda hatalı giriş denemesi yapıldı. Lütfen %1 saniye sonra tekrar deneyiniz.")
                                    .arg((waitMs + 999) / 1000);
            reply.contentType = "text/xml; charset=utf-8";
            reply.body = soap::encodeResponse(*decoded.op, QVariant::fromValue(info));
            reply.operation = QStringLiteral("login (held back)");
            reply.user = loginName.left(64);
            return reply;
        }
    }
    try {
        const QVariant result = (*handler)(ctx, OperationArgs(*decoded.op, decoded.args));
        if (isLogin) {
            const TLoginInfo info = result.value<TLoginInfo>();
            if (info.State)
                m_loginLimiter.recordSuccess(loginName);
            else if (info.StateMessage == wrongCredentialsMessage()) // a locked or disabled account is no guess
                m_loginLimiter.recordFailure(request.peer, loginName);
        }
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
    bool wellFormed = isValidUtf8(request.body);
    for (QString &segment : segments) {
        const QByteArray bytes = QByteArray::fromPercentEncoding(segment.toLatin1());
        wellFormed = wellFormed && isValidUtf8(bytes);
        segment = QString::fromUtf8(bytes);
    }
    if (!wellFormed) {
        Reply bad = restAnswer(400, rest::errorAnswer(kBadUtf8));
        bad.operation = QStringLiteral("REST (bad request)");
        return bad;
    }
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
