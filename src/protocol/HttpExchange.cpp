#include "HttpExchange.h"

#include "ProtocolConfig.h"
#include "VelstorError.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkRequest>
#include <QPointer>
#include <QScopeGuard>
#include <QSslSocket>
#include <QThread>
#include <QTimer>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <zlib.h>

namespace http {

namespace {

constexpr int kMaxRedirects = 5;
constexpr int kMaxResends = 2;
// "100 Continue" and its kin before the answer; an endless stream of them is
// a server that will never answer.
constexpr int kMaxInformational = 5;
constexpr qsizetype kMaxHeadBytes = 64 * 1024; // status line and headers of one answer

int g_activeCalls = 0; // GUI thread only

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

[[noreturn]] void transportError(const QString &message)
{
    throw VelstorError(VelstorError::Kind::Transport, message);
}

[[noreturn]] void badHttp(const QString &what)
{
    transportError(QStringLiteral("Sunucu geçersiz bir HTTP cevabı gönderdi: %1").arg(what));
}

[[noreturn]] void tooLarge()
{
    throw VelstorError(VelstorError::Kind::BadAnswer,
                       QStringLiteral("Sunucu cevabı izin verilen boyutu (%1 MB) aşıyor.")
                           .arg(double(protocolConfig().maxAnswerBytes) / (1024 * 1024), 0, 'g', 3));
}

// Where a connection goes; a kept-alive connection serves only the same place.
struct Endpoint
{
    QString host;
    quint16 port = 0;
    bool tls = false;
    bool operator==(const Endpoint &) const = default;
};

Endpoint endpointOf(const QUrl &url)
{
    const bool tls = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return {url.host(), quint16(url.port(tls ? 443 : 80)), tls};
}

// The connection this thread keeps open between calls, so a call costs one
// write and one read instead of a new connection (and TLS handshake) each
// time. Nothing else is kept: no cookies, no cache.
struct KeptConnection
{
    QPointer<QTcpSocket> socket;
    std::unique_ptr<QTcpSocket> owned; // threads other than the application's
    Endpoint endpoint;
    bool busy = false; // a call is waiting on it; a call made from inside that wait takes another

    KeptConnection() = default;
    KeptConnection(const KeptConnection &) = delete;
    KeptConnection &operator=(const KeptConnection &) = delete;
    ~KeptConnection() { drop(); }

    void drop()
    {
        if (socket) {
            socket->abort();
            if (!owned)
                delete socket.data();
        }
        owned.reset();
        socket = nullptr;
    }

    // The open connection to `to`, or a new unconnected socket; *reused says which.
    QTcpSocket *take(const Endpoint &to, bool *reused)
    {
        *reused = socket && endpoint == to && socket->state() == QAbstractSocket::ConnectedState
                  && socket->bytesAvailable() == 0;
        if (*reused)
            return socket;
        drop();
        QTcpSocket *created = to.tls ? new QSslSocket : new QTcpSocket;
        if (onGuiThread())
            created->setParent(QCoreApplication::instance()); // gone with the application
        else
            owned.reset(created);
        socket = created;
        endpoint = to;
        return created;
    }
};

KeptConnection &keptConnection()
{
    thread_local KeptConnection kept;
    return kept;
}

QByteArray requestBytes(Verb verb, const QNetworkRequest &request, const QByteArray &body)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    const Endpoint to = endpointOf(url);
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    if (host.contains(':'))
        host = '[' + host + ']';
    if (to.port != (to.tls ? 443 : 80))
        host += ':' + QByteArray::number(to.port);

    QByteArray out;
    out.reserve(256 + body.size());
    out += verb == Verb::Post ? "POST " : "GET ";
    out += target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray &name : request.rawHeaderList()) {
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0 || name.compare("Host", Qt::CaseInsensitive) == 0
            || name.compare("Connection", Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray value = request.rawHeader(name);
        if (name.contains('\r') || name.contains('\n') || value.contains('\r') || value.contains('\n'))
            transportError(QStringLiteral("İstek başlığı geçersiz: %1").arg(QString::fromLatin1(name)));
        out += name + ": " + value + "\r\n";
    }
    if (!request.hasRawHeader("Accept-Encoding"))
        out += "Accept-Encoding: gzip, deflate\r\n";
    if (verb == Verb::Post)
        out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (verb == Verb::Post)
        out += body;
    return out;
}

// Reads one HTTP/1.1 answer as its bytes arrive: the head, then a body sized
// by Content-Length, sent in chunks, or running to the end of the connection.
class AnswerReader
{
public:
    enum class State { Head, Body, ChunkSize, ChunkData, Trailer, UntilClose, Done };

    // Takes the bytes that arrived; throws on a malformed or oversized answer.
    void feed(const QByteArray &bytes)
    {
        m_received += bytes.size();
        if (m_state == State::Body && m_pending.isEmpty()) { // the common case: straight into the body
            takeBody(bytes, 0);
            return;
        }
        m_pending += bytes;
        qsizetype at = 0;
        while (m_state != State::Done && step(at)) {
        }
        m_pending.remove(0, at);
        if (m_state == State::Done && !m_pending.isEmpty())
            m_keepAlive = false; // bytes nobody asked for: the connection is not to be trusted
    }

    // The connection ended; true when that completes the answer.
    bool closed()
    {
        if (m_state == State::UntilClose)
            m_state = State::Done;
        m_keepAlive = false;
        return m_state == State::Done;
    }

    bool done() const { return m_state == State::Done; }
    bool anyReceived() const { return m_received > 0; }
    bool keepAlive() const { return m_keepAlive; }
    Answer &answer() { return m_answer; }
    const QByteArray &location() const { return m_location; }
    const QByteArray &contentEncoding() const { return m_contentEncoding; }

private:
    // One step of the state machine from m_pending[at]; false when it needs more bytes.
    bool step(qsizetype &at)
    {
        switch (m_state) {
        case State::Head:
            return readHead(at);
        case State::Body:
            takeBody(m_pending, at);
            at = m_pending.size();
            return false;
        case State::ChunkSize: {
            const qsizetype end = m_pending.indexOf('\n', at);
            if (end < 0)
                return lineTooLong(at);
            QByteArray line = m_pending.mid(at, end - at).trimmed();
            if (const qsizetype semicolon = line.indexOf(';'); semicolon >= 0)
                line.truncate(semicolon); // chunk extensions
            bool ok = false;
            const qlonglong size = line.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                badHttp(QStringLiteral("parça boyu okunamadı"));
            at = end + 1;
            checkSize(m_answer.body.size() + size);
            m_chunkLeft = size;
            m_state = size == 0 ? State::Trailer : State::ChunkData;
            return true;
        }
        case State::ChunkData: {
            const qsizetype n = qMin<qsizetype>(m_chunkLeft, m_pending.size() - at);
            m_answer.body.append(m_pending.constData() + at, n);
            at += n;
            m_chunkLeft -= n;
            if (m_chunkLeft > 0)
                return false;
            if (m_pending.size() - at < 2)
                return false;
            if (m_pending.at(at) == '\r')
                ++at;
            if (m_pending.at(at) != '\n')
                badHttp(QStringLiteral("parça sonu eksik"));
            ++at;
            m_state = State::ChunkSize;
            return true;
        }
        case State::Trailer: {
            const qsizetype end = m_pending.indexOf('\n', at);
            if (end < 0)
                return lineTooLong(at);
            const bool blank = m_pending.mid(at, end - at).trimmed().isEmpty();
            at = end + 1;
            if (blank)
                m_state = State::Done;
            return true;
        }
        case State::UntilClose:
            checkSize(m_answer.body.size() + m_pending.size() - at);
            m_answer.body.append(m_pending.constData() + at, m_pending.size() - at);
            at = m_pending.size();
            return false;
        case State::Done:
            return false;
        }
        return false;
    }

    bool lineTooLong(qsizetype at) const
    {
        if (m_pending.size() - at > 1024)
            badHttp(QStringLiteral("satır çok uzun"));
        return false;
    }

    void takeBody(const QByteArray &bytes, qsizetype at)
    {
        const qsizetype n = qMin<qsizetype>(m_bodyLeft, bytes.size() - at);
        m_answer.body.append(bytes.constData() + at, n);
        m_bodyLeft -= n;
        if (bytes.size() - at > n)
            m_keepAlive = false;
        if (m_bodyLeft == 0)
            m_state = State::Done;
    }

    static void checkSize(qint64 size)
    {
        if (size > protocolConfig().maxAnswerBytes)
            tooLarge();
    }

    // Where the head that starts at `from` ends: the line break before its
    // first empty line, with *next just past that empty line; -1 while the
    // empty line has not arrived. Looks no further than the head itself.
    qsizetype headEnd(qsizetype from, qsizetype *next) const
    {
        const char *data = m_pending.constData();
        const qsizetype size = m_pending.size();
        for (qsizetype pos = from;;) {
            const void *found = std::memchr(data + pos, '\n', size_t(size - pos));
            if (!found)
                break;
            const qsizetype lf = static_cast<const char *>(found) - data;
            if (lf - from > kMaxHeadBytes)
                break;
            if (lf + 1 < size && data[lf + 1] == '\n') {
                *next = lf + 2;
                return lf;
            }
            if (lf + 2 < size && data[lf + 1] == '\r' && data[lf + 2] == '\n') {
                *next = lf + 3;
                return lf;
            }
            if (lf + 1 >= size || (data[lf + 1] == '\r' && lf + 2 >= size))
                break; // the next line has not arrived
            pos = lf + 1;
        }
        if (size - from > kMaxHeadBytes)
            badHttp(QStringLiteral("başlık çok uzun"));
        return -1;
    }

    bool readHead(qsizetype &at)
    {
        qsizetype next = 0;
        const qsizetype end = headEnd(at, &next);
        if (end < 0)
            return false;
        const QList<QByteArray> lines = m_pending.mid(at, end - at).split('\n');
        at = next;
        parseStatus(lines.first().trimmed());
        qint64 length = -1;
        bool chunked = false;
        m_location.clear();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray &line = lines.at(i);
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                badHttp(QStringLiteral("başlık satırı okunamadı"));
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-length") {
                bool ok = false;
                length = value.toLongLong(&ok);
                if (!ok || length < 0)
                    badHttp(QStringLiteral("Content-Length okunamadı"));
            } else if (name == "transfer-encoding") {
                chunked = value.toLower().contains("chunked");
            } else if (name == "connection") {
                const QByteArray v = value.toLower();
                if (v.contains("close"))
                    m_keepAlive = false;
                else if (v.contains("keep-alive"))
                    m_keepAlive = true;
            } else if (name == "content-type") {
                m_answer.contentType = value;
            } else if (name == "location") {
                m_location = value;
            } else if (name == "content-encoding") {
                m_contentEncoding = value.toLower();
            }
        }
        if (m_answer.status >= 100 && m_answer.status < 200) { // 100 Continue and the like: the answer follows
            if (++m_informational > kMaxInformational)
                badHttp(QStringLiteral("cevap yerine çok fazla ara cevap (1xx) geldi"));
            m_answer = {};
            m_contentEncoding.clear();
            return true;
        }
        if (m_answer.status == 204 || m_answer.status == 304) {
            m_state = State::Done;
        } else if (chunked) {
            m_state = State::ChunkSize;
        } else if (length >= 0) {
            checkSize(length);
            m_answer.body.reserve(length);
            m_bodyLeft = length;
            m_state = length == 0 ? State::Done : State::Body;
        } else {
            m_keepAlive = false;
            m_state = State::UntilClose;
        }
        return true;
    }

    void parseStatus(const QByteArray &line)
    {
        // HTTP/1.x SSS Reason phrase
        if (!line.startsWith("HTTP/1.") || line.size() < 12 || line.at(8) != ' ')
            badHttp(QStringLiteral("durum satırı okunamadı"));
        bool ok = false;
        m_answer.status = line.mid(9, 3).toInt(&ok);
        if (!ok || m_answer.status < 100 || m_answer.status > 999 || (line.size() > 12 && line.at(12) != ' '))
            badHttp(QStringLiteral("durum kodu okunamadı"));
        m_answer.reason = QString::fromLatin1(line.mid(13));
        m_keepAlive = line.at(7) != '0'; // HTTP/1.0 closes unless it says otherwise
    }

    State m_state = State::Head;
    QByteArray m_pending;
    qint64 m_received = 0;
    qint64 m_bodyLeft = 0;
    qint64 m_chunkLeft = 0;
    int m_informational = 0;
    bool m_keepAlive = true;
    QByteArray m_location;
    QByteArray m_contentEncoding;
    Answer m_answer;
};

// A body packed with zlib (windowBits as inflateInit2 takes them), unpacked;
// null when it is not such a body. The answer cap holds for the unpacked size.
std::optional<QByteArray> inflated(const QByteArray &packed, int windowBits)
{
    z_stream zs{};
    if (inflateInit2(&zs, windowBits) != Z_OK)
        return std::nullopt;
    const auto end = qScopeGuard([&zs] { inflateEnd(&zs); });
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    zs.avail_in = uInt(packed.size());
    QByteArray out;
    char chunk[64 * 1024];
    for (;;) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            return std::nullopt; // corrupt, or cut short
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        if (out.size() > protocolConfig().maxAnswerBytes)
            tooLarge();
        if (rc == Z_STREAM_END)
            return out;
    }
}

// The body as the server meant it, when it came packed (we offer gzip and deflate).
void unpackBody(Answer &answer, const QByteArray &encoding)
{
    if (encoding.isEmpty() || encoding == "identity")
        return;
    std::optional<QByteArray> body;
    if (encoding == "gzip" || encoding == "x-gzip")
        body = inflated(answer.body, MAX_WBITS + 16);
    else if (encoding == "deflate") { // zlib-wrapped as the standard says, raw as some servers send it
        body = inflated(answer.body, MAX_WBITS);
        if (!body)
            body = inflated(answer.body, -MAX_WBITS);
    }
    if (!body)
        throw VelstorError(VelstorError::Kind::BadAnswer,
                           QStringLiteral("Sunucu cevabı açılamadı (%1 sıkıştırması bozuk ya da bilinmiyor).")
                               .arg(QString::fromLatin1(encoding)));
    answer.body = std::move(*body);
}

struct Failure
{
    QAbstractSocket::SocketError error = QAbstractSocket::UnknownSocketError;
    QString detail;
};

// One request and its answer over `socket`, in a local event loop on this
// thread. Returns the failure of the transport instead of the answer.
// The call ends at `deadline` however the bytes arrive: a server that drips
// one byte now and then does not keep it waiting.
std::optional<Failure> talk(QTcpSocket *socket, bool connected, const Endpoint &to, const QByteArray &bytes,
                            AnswerReader &reader, const QDeadlineTimer &deadline)
{
    if (deadline.hasExpired())
        return Failure{QAbstractSocket::SocketTimeoutError, {}};
    QEventLoop loop;
    QObject context; // the connections below end with this call
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(int(qMin<qint64>(deadline.remainingTime(), std::numeric_limits<int>::max())));
    std::optional<Failure> failure;
    bool timedOut = false;
    std::exception_ptr thrown;

    const auto fail = [&](QAbstractSocket::SocketError error) {
        if (failure || reader.done() || thrown)
            return;
        failure = Failure{error, socket->errorString()};
        if (auto *ssl = qobject_cast<QSslSocket *>(socket); ssl && error == QAbstractSocket::SslHandshakeFailedError) {
            QStringList errors;
            for (const QSslError &e : ssl->sslHandshakeErrors())
                errors << e.errorString();
            if (!errors.isEmpty())
                failure->detail = errors.join(QLatin1String("; "));
        }
        loop.quit();
    };
    const auto send = [&] {
        socket->write(bytes);
        socket->flush(); // out now, not on the next turn of the loop
    };
    const auto read = [&] {
        try {
            reader.feed(socket->readAll());
        } catch (...) {
            thrown = std::current_exception();
            loop.quit();
            return;
        }
        if (reader.done())
            loop.quit();
    };
    // The server ended the connection: that may be the end of an answer
    // that runs until the connection closes.
    const auto closedByPeer = [&] {
        if (socket->bytesAvailable() > 0)
            read();
        if (reader.done() || thrown || failure)
            return;
        if (reader.closed())
            loop.quit();
        else
            fail(QAbstractSocket::RemoteHostClosedError);
    };
    QObject::connect(&idle, &QTimer::timeout, &context, [&] {
        timedOut = true;
        loop.quit();
    });
    QObject::connect(socket, &QIODevice::readyRead, &context, read);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, &context, [&](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            closedByPeer();
        else
            fail(error);
    });
    QObject::connect(socket, &QAbstractSocket::disconnected, &context, closedByPeer);

    if (connected) {
        send();
    } else if (auto *ssl = qobject_cast<QSslSocket *>(socket)) {
        QObject::connect(ssl, &QSslSocket::encrypted, &context, send);
        ssl->connectToHostEncrypted(to.host, to.port);
    } else {
        QObject::connect(socket, &QAbstractSocket::connected, &context, send);
        socket->connectToHost(to.host, to.port);
    }
    idle.start();
    if (!reader.done() && !failure && !thrown)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (thrown)
        std::rethrow_exception(thrown);
    if (reader.done())
        return std::nullopt;
    if (timedOut)
        return Failure{QAbstractSocket::SocketTimeoutError, {}};
    return failure ? failure : Failure{QAbstractSocket::UnknownSocketError, socket->errorString()};
}

[[noreturn]] void throwFailure(const Failure &failure, const AnswerReader &reader)
{
    switch (failure.error) {
    case QAbstractSocket::SocketTimeoutError:
        transportError(QStringLiteral("Sunucu zamanında cevap vermedi (%1 sn). Bağlantınızı kontrol edip tekrar deneyin.")
                           .arg(protocolConfig().timeoutMs / 1000.0, 0, 'g', 3));
    case QAbstractSocket::SslHandshakeFailedError:
        transportError(QStringLiteral("Güvenli bağlantı kurulamadı: %1").arg(failure.detail));
    default:
        break;
    }
    if (reader.anyReceived()) {
        if (failure.error == QAbstractSocket::RemoteHostClosedError)
            transportError(QStringLiteral("Sunucuyla bağlantı kesildi, cevap eksik kaldı: %1").arg(failure.detail));
        transportError(QStringLiteral("Sunucu cevabı yarım kaldı, bağlantı kesildi: %1").arg(failure.detail));
    }
    transportError(QStringLiteral("Sunucuya bağlanılamadı: %1").arg(failure.detail));
}

void refuseUnsafeUrl(const QUrl &url)
{
    // Passwords and tokens travel in every call: in the clear only to a
    // service on this computer.
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && isLoopbackHost(url.host())))
        transportError(QStringLiteral("Güvensiz bağlantı reddedildi: %1 adresine şifrelenmemiş (http) bağlanılamaz; "
                                      "yalnızca bu bilgisayardaki servise http ile bağlanılabilir. Adresi https:// ile girin.")
                           .arg(url.host()));
    if (url.host().isEmpty())
        transportError(QStringLiteral("Servis adresi geçersiz: %1").arg(url.toString()));
}

// A connection that ends before the first byte of the answer has most
// likely not been worked on: a kept connection the server closed while it
// was idle, or one the server took and let go at once because it was busy.
bool worthResending(const Failure &failure, bool reused, const AnswerReader &reader)
{
    if (reader.anyReceived() || failure.error == QAbstractSocket::SocketTimeoutError)
        return false;
    return reused || failure.error == QAbstractSocket::RemoteHostClosedError;
}

// One request and its answer, on this thread's kept connection when it is
// still open, sent again on a new connection when worthResending().
Answer exchangeOnce(Verb verb, const QNetworkRequest &request, const QByteArray &body, QByteArray *location,
                    const QDeadlineTimer &deadline)
{
    const Endpoint to = endpointOf(request.url());
    const QByteArray bytes = requestBytes(verb, request, body);
    // A timer or posted event handled while this thread waits may make a
    // call of its own; it must not write into the connection of the waiting one.
    KeptConnection nested;
    KeptConnection &kept = keptConnection().busy ? nested : keptConnection();
    kept.busy = true;
    const auto release = qScopeGuard([&kept] { kept.busy = false; });
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        QTcpSocket *socket = kept.take(to, &reused);
        AnswerReader reader;
        std::optional<Failure> failure;
        try {
            failure = talk(socket, reused, to, bytes, reader, deadline);
        } catch (...) {
            kept.drop();
            throw;
        }
        if (!failure) {
            if (!reader.keepAlive())
                kept.drop();
            *location = reader.location();
            unpackBody(reader.answer(), reader.contentEncoding());
            return std::move(reader.answer());
        }
        kept.drop();
        if (attempt == kMaxResends || !worthResending(*failure, reused, reader))
            throwFailure(*failure, reader);
    }
}

bool sameOrigin(const QUrl &from, const QUrl &to)
{
    return from.scheme().compare(to.scheme(), Qt::CaseInsensitive) == 0
        && from.host().compare(to.host(), Qt::CaseInsensitive) == 0 && endpointOf(from).port == endpointOf(to).port;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

BusyScope::BusyScope() : m_active(onGuiThread())
{
    if (!m_active)
        return;
    if (g_activeCalls++ == 0 && protocolConfig().busyBegin)
        protocolConfig().busyBegin();
}

BusyScope::~BusyScope()
{
    if (!m_active)
        return;
    if (--g_activeCalls == 0 && protocolConfig().busyEnd)
        protocolConfig().busyEnd();
}

int activeCalls()
{
    return g_activeCalls;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

Answer exchange(Verb verb, QNetworkRequest request, const QByteArray &body)
{
    refuseUnsafeUrl(request.url());
    BusyScope busy;
    // One time budget for the whole call, resends and redirects included.
    const QDeadlineTimer deadline(qMax(1, protocolConfig().timeoutMs));
    QByteArray payload = body;
    for (int redirects = 0;; ++redirects) {
        QByteArray location;
        Answer answer = exchangeOnce(verb, request, payload, &location, deadline);
        if (!isRedirect(answer.status) || location.isEmpty())
            return answer;
        // Followed only on the same scheme, host and port: the request carries
        // the password or the session token, which no other place may read.
        const QUrl next = request.url().resolved(QUrl::fromEncoded(location));
        if (!sameOrigin(request.url(), next))
            transportError(QStringLiteral("Sunucu isteği başka bir adrese yönlendirdi (%1); güvenlik nedeniyle yönlendirme "
                                          "izlenmedi. Servis adresini kontrol edin.")
                               .arg(next.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        if (redirects == kMaxRedirects)
            transportError(QStringLiteral("Sunucu çok fazla yönlendirme yaptı: %1").arg(next.toString()));
        refuseUnsafeUrl(next);
        request.setUrl(next);
        if (answer.status == 303 || (verb == Verb::Post && (answer.status == 301 || answer.status == 302))) {
            verb = Verb::Get;
            payload.clear();
        }
    }
}

} // namespace http
