#pragma once

// The HTTP front of the service: SOAP endpoint, WSDL, REST methods and the
// static files of the update host, all on one loopback listener. The socket
// work stays on the server's thread; the operations run on a small thread pool
// (the store keeps one database connection per thread), and each answer is
// written back on the server's thread.

#include "Handlers.h"
#include "LoginLimiter.h"
#include "ServiceSettings.h"

#include <QAbstractHttpServer>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QHttpServerRequest>
#include <QThreadPool>
#include <QUrl>

class QTcpServer;
class QTimer;

class ServiceServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    ServiceServer(Store *store, HandlerRegistry registry, ServiceSettings settings,
                  QObject *parent = nullptr);

    // Listens on address:port (0 = any free port), with TLS when both files are
    // given. Returns the port, or 0 with *error set.
    quint16 start(const QHostAddress &address, quint16 port, const QString &certFile,
                  const QString &keyFile, QString *error);

    // What a worker needs of a request: a copy, since the request object
    // belongs to the socket's reader and is reused for the next request.
    struct Incoming
    {
        QUrl url;
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QByteArray body;
        QByteArray soapAction;
        bool keepAlive = true;
        QDeadlineTimer deadline = QDeadlineTimer::Forever; // the request's time budget
        QString peer; // the client's address; failed logins are counted by it
    };

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QString operation; // for the request log
        QString user;
    };

    // Answers one request as the HTTP front does, on the calling thread; the
    // socket work around it is left out (the request fuzz target calls it).
    Reply answer(const Incoming &request);
    // The largest body a request may carry, by what it asks for: a login or a
    // list request needs far less than a picture upload.
    qint64 bodyCap(QHttpServerRequest::Method method, const QString &path, const QByteArray &soapAction) const;

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // One client connection as the server watches it: the request that is
    // arriving, the answers it waits for, and the timer of whichever is due.
    struct Connection
    {
        QString peer;
        QByteArray head;      // the arriving request's head, until its blank line
        qint64 limit = -1;    // bytes the arriving request may have; -1 until its head is read
        qint64 received = 0;  // bytes of the arriving request so far
        int waiting = 0;      // requests handed to the workers and not answered yet
        bool refused = false; // answered with an error; what still comes is dropped
        QTimer *timer = nullptr;
        QElapsedTimer quietSince; // since it connected or was last answered
    };
    // Requests of one share (a session, or the address of requests without
    // one): at most a share of the workers at a time, the rest waiting.
    struct PeerWork
    {
        int running = 0;
        QList<std::function<void()>> queued;
    };
    // Logins waiting for a password-hash thread, the address's failures
    // deciding who goes first.
    struct WaitingLogin
    {
        QString peer;
        std::function<void()> work;
    };

    Reply dispatch(const Incoming &request);
    Reply handleSoap(const Incoming &request);
    Reply handleRest(const Incoming &request, const QString &encodedTail);
    static QByteArray httpAnswer(const Reply &reply, bool keepAlive);
    void sendInOrder(QTcpSocket *socket, quint64 sequence, const QByteArray &answer, bool closeAfter);
    Reply handleStaticFile(const QString &encodedPath);
    RequestContext newContext();
    bool admitConnection(QTcpSocket *socket);
    bool evictQuietConnection();
    void forget(QTcpSocket *socket);
    QString shareOf(const Incoming &request) const;
    void runLogin(const QString &peer, std::function<void()> work);
    void finishLogin();
    bool loginMayStart(const QString &peer);
    void onBytes(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, int status, const QString &why);
    void restartTimer(Connection &connection, int seconds);
    void onTimeout(QTcpSocket *socket);
    void runForPeer(const QString &peer, std::function<void()> work);
    void finishForPeer(const QString &peer);
    int workersPerPeer() const;

    Store *m_store;
    HandlerRegistry m_registry;
    ServiceSettings m_settings;
    QByteArray m_wsdl;
    QHash<QTcpSocket *, Connection> m_connections;
    QHash<QString, int> m_connectionsPerPeer;
    QHash<QString, PeerWork> m_peerWork; // by share
    int m_queued = 0;                    // requests waiting in m_peerWork, all shares
    QList<WaitingLogin> m_waitingLogins;
    int m_runningLogins = 0;
    LoginLimiter m_loginLimiter;
    qint64 m_pendingBytes = 0; // bytes of requests still arriving, all connections
    struct AnswerQueue
    {
        quint64 nextIssued = 0;
        quint64 nextToSend = 0;
        QMap<quint64, std::pair<QByteArray, bool>> ready; // answer, close after it
    };
    QHash<QTcpSocket *, AnswerQueue> m_answers;
    QThreadPool m_workers;
    QThreadPool m_loginWorkers; // password hashes: never the workers of signed-in users
};
