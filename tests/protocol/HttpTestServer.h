/*
 * Serves canned HTTP answers on a loopback port that the system picks, for tests of an HTTP client
 * running in the same process. Each accepted socket gets its own parse state. readFrom gathers
 * bytes until the head and the Content-Length body are in, records the Request, and takes the next
 * queued Response, or a 500 when the queue is empty. It hands that response to answer, which
 * writes it, holds it back, drips it or stays silent as its Behaviour says. Responses must be
 * queued before the client sends, because one is taken the moment a request completes. Sockets are
 * children of the server, so destroying the server also destroys every connection it still holds.
 */
#pragma once

// Loopback HTTP/1.1 test double. Records every request and answers each with
// the next queued response, or misbehaves on purpose (cuts the body short,
// answers late, never answers, sends raw bytes of its own). One request per
// connection, the answer closes it, unless the response keeps it alive.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QQueue>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

class HttpTestServer : public QTcpServer
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray path; // as sent, still percent-encoded
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Returns the first header whose name matches, ignoring case. A missing header gives an
        // empty array, so a test comparing against a value cannot tell an absent header from an
        // empty one.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &h : headers)
                if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                    return h.second;
            return {};
        }
    };

    // Normal writes the whole answer. CloseMidBody announces the full Content-Length, sends half
    // the body and closes. Delay writes the answer delayMs later, if the socket is still
    // connected. NeverAnswer writes nothing and leaves the socket open. Drip writes one byte per
    // delayMs tick.
    enum class Behaviour { Normal, CloseMidBody, Delay, NeverAnswer, Drip };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        // Extra header lines, added after the built Content-Type, Content-Length and Connection
        // lines; they are ignored when raw is set.
        QList<QPair<QByteArray, QByteArray>> headers;
        Behaviour behaviour = Behaviour::Normal;
        int delayMs = 0;        // Behaviour::Delay; Behaviour::Drip: the pause before each byte
        QByteArray raw;         // when set, sent as it stands instead of an answer built from the above
        bool keepAlive = false; // the connection stays open for the next request
        bool closeAnyway = false; // with keepAlive: says keep-alive, yet closes right after answering
    };

    // Listening on port 0 lets the system choose a free port, which serverPort() reads back. A
    // failed listen leaves isListening() false, which the tests check before using the server.
    explicit HttpTestServer(QObject *parent = nullptr) : QTcpServer(parent)
    {
        connect(this, &QTcpServer::newConnection, this, &HttpTestServer::acceptAll);
        listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }

    // Responses are used first in, first out, one per completed request, whichever connection it
    // came on.
    void enqueue(const Response &response) { m_responses.enqueue(response); }
    void enqueue(int status, const QByteArray &body, const QByteArray &contentType = "application/json")
    {
        Response r;
        r.status = status;
        r.body = body;
        r.contentType = contentType;
        enqueue(r);
    }

    const QList<Request> &requests() const { return m_requests; }
    int connections() const { return m_connections; }
    // Gives an empty Request when nothing was recorded, so callers need not check the list first.
    Request lastRequest() const { return m_requests.isEmpty() ? Request{} : m_requests.last(); }
    // Clears only the record; the response queue and the connection count stay as they are.
    void clearRequests() { m_requests.clear(); }

private:
    // Parse state of one connection. It is shared through a shared_ptr held by the readyRead
    // lambda, so it lives exactly as long as that connection's handler.
    struct Pending
    {
        QByteArray buffer;
        bool headersDone = false;
        qsizetype bodyStart = 0;
        // Stays 0 when no Content-Length header came, so such a request is complete as soon as its
        // head ends.
        qsizetype contentLength = 0;
        Request request;
    };

    // Takes every pending connection in one go, because one newConnection signal can stand for
    // several. Parenting each socket to the server ties it to the server's lifetime, and
    // deleteLater frees it earlier if the client hangs up.
    void acceptAll()
    {
        while (QTcpSocket *socket = nextPendingConnection()) {
            socket->setParent(this);
            ++m_connections;
            auto pending = std::make_shared<Pending>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] { readFrom(socket, *pending); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Bytes may arrive split anywhere, so they pile up in the buffer and the method returns until
    // enough is there. Example: for "POST /x HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc" the blank
    // line is found at 35, bodyStart becomes 39, and the request completes once the buffer holds
    // 42 bytes.
    void readFrom(QTcpSocket *socket, Pending &p)
    {
        p.buffer += socket->readAll();
        if (!p.headersDone) {
            const qsizetype end = p.buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            // The head is passed without the blank line, so its last header line has no empty line
            // after it.
            parseHead(p.buffer.left(end), p);
            p.headersDone = true;
            p.bodyStart = end + 4;
        }
        if (p.buffer.size() - p.bodyStart < p.contentLength)
            return;
        p.request.body = p.buffer.mid(p.bodyStart, p.contentLength);
        // The request is recorded before any response is chosen, so even unanswered or misbehaving
        // exchanges show up in requests().
        m_requests.append(p.request);
        const Response r = m_responses.isEmpty() ? fallback() : m_responses.dequeue();
        // Resetting the state before answering lets a keep-alive connection parse its next request
        // from scratch. On a closing connection readyRead is cut instead, so later bytes are
        // ignored.
        if (r.keepAlive && !r.closeAnyway)
            p = Pending{}; // ready for the next request on this connection
        else
            disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        answer(socket, r);
    }

    // Splits on \n only; trimmed() then removes the \r left at the end of each CRLF line. The
    // request line is split on single spaces, and missing parts stay empty. Lines without a colon,
    // or starting with one, are skipped. Duplicate headers are all kept in order, the last
    // Content-Length wins, and a non-numeric one reads as 0.
    static void parseHead(const QByteArray &head, Pending &p)
    {
        const QList<QByteArray> lines = head.split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        p.request.method = first.value(0);
        p.request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines.at(i).left(colon).trimmed();
            const QByteArray value = lines.at(i).mid(colon + 1).trimmed();
            p.request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                p.contentLength = value.toLongLong();
        }
    }

    // Used when a request finds the queue empty: a 500 with a JSON error body, so a test that
    // queued too few responses sees a server error.
    static Response fallback()
    {
        Response r;
        r.status = 500;
        r.body = R"({"error":"no canned response"})";
        return r;
    }

    void answer(QTcpSocket *socket, const Response &r)
    {
        switch (r.behaviour) {
        case Behaviour::NeverAnswer:
            return; // keep the connection open and silent
        case Behaviour::Delay: {
            // QPointer is needed because the socket may be deleted through deleteLater if the
            // client hangs up during the delay. The timer's context is the server, so the callback
            // never runs after the server is gone.
            QPointer<QTcpSocket> guard(socket);
            Response now = r;
            // The copy is switched to Normal so that the second call writes the answer instead of
            // scheduling another delay.
            now.behaviour = Behaviour::Normal;
            QTimer::singleShot(r.delayMs, this, [this, guard, now] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    answer(guard, now);
            });
            return;
        }
        case Behaviour::Drip: { // the answer (or raw, repeated without end) one byte at a time
            // The timer is a child of the socket and dies with it. The shared counter grows each
            // tick and the modulo wraps it, so 3 bytes are sent as indexes 0, 1, 2, 0 and so on.
            auto *timer = new QTimer(socket);
            auto sent = std::make_shared<qsizetype>(0);
            const QByteArray bytes = r.raw.isEmpty() ? r.body : r.raw;
            connect(timer, &QTimer::timeout, socket, [socket, sent, bytes] {
                if (socket->state() == QAbstractSocket::ConnectedState && !bytes.isEmpty())
                    socket->write(bytes.mid((*sent)++ % bytes.size(), 1));
            });
            timer->start(r.delayMs);
            return;
        }
        case Behaviour::Normal:
        case Behaviour::CloseMidBody:
            break;
        }
        // A non-empty raw skips all building, including the CloseMidBody halving. Example for
        // CloseMidBody with a 10-byte body: "Content-Length: 10" is announced, but only 5 body
        // bytes follow before the close.
        QByteArray out = r.raw;
        if (out.isEmpty()) {
            out = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reason(r.status) + "\r\n";
            out += "Content-Type: " + r.contentType + "\r\n";
            out += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
            out += r.keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
            for (const auto &h : r.headers)
                out += h.first + ": " + h.second + "\r\n";
            out += "\r\n";
            out += r.behaviour == Behaviour::CloseMidBody ? r.body.left(r.body.size() / 2) : r.body;
        }
        socket->write(out);
        // closeAnyway closes here even though the header already said keep-alive.
        if (!r.keepAlive || r.closeAnyway)
            socket->disconnectFromHost(); // flushes first
    }

    // Only the statuses these tests use get their standard phrase; every other status gets the
    // same generic word.
    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    QQueue<Response> m_responses;
    QList<Request> m_requests;
    // Counts accepted connections, including ones that never completed a request.
    int m_connections = 0;
};
