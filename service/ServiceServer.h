#pragma once

// The HTTP front of the service: SOAP endpoint, WSDL, REST methods and the
// static files of the update host, all on one loopback listener. The socket
// work stays on the server's thread; the operations run on a small thread pool
// (the store keeps one database connection per thread), and each answer is
// written back on the server's thread.

#include "Handlers.h"
#include "ServiceSettings.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QMap>
#include <QHttpServerRequest>
#include <QThreadPool>
#include <QUrl>

class QTcpServer;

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

    struct Reply
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "text/plain; charset=utf-8";
        QString operation; // for the request log
        QString user;
    };

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // What a worker needs of a request: a copy, since the request object
    // belongs to the socket's reader and is reused for the next request.
    struct Incoming
    {
        QUrl url;
        QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
        QByteArray body;
        QByteArray soapAction;
        bool keepAlive = true;
    };

    Reply dispatch(const Incoming &request);
    Reply dispatchSafely(const Incoming &request);
    Reply handleSoap(const Incoming &request);
    Reply handleRest(const Incoming &request, const QString &encodedTail);
    static QByteArray httpAnswer(const Reply &reply, bool keepAlive);
    void sendInOrder(QTcpSocket *socket, quint64 sequence, const QByteArray &answer, bool closeAfter);
    Reply handleStaticFile(const QString &encodedPath);
    RequestContext newContext();
    void watchBodySize(QTcpSocket *socket);

    Store *m_store;
    HandlerRegistry m_registry;
    ServiceSettings m_settings;
    QByteArray m_wsdl;
    QHash<QTcpSocket *, qint64> m_pendingBytes; // bytes received since the last complete request
    struct AnswerQueue
    {
        quint64 nextIssued = 0;
        quint64 nextToSend = 0;
        QMap<quint64, std::pair<QByteArray, bool>> ready; // answer, close after it
    };
    QHash<QTcpSocket *, AnswerQueue> m_answers;
    QThreadPool m_workers;
};
