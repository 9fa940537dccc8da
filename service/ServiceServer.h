#pragma once

// The HTTP front of the service: SOAP endpoint, WSDL, REST methods and the
// static files of the update host, all on one loopback listener. Requests are
// handled one at a time on the thread that owns the server.

#include "Handlers.h"
#include "ServiceSettings.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>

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
    Reply dispatch(const QHttpServerRequest &request);
    Reply handleSoap(const QHttpServerRequest &request);
    Reply handleRest(const QHttpServerRequest &request, const QString &encodedTail);
    Reply handleStaticFile(const QString &encodedPath);
    RequestContext newContext();
    void watchBodySize(QTcpSocket *socket);

    Store *m_store;
    HandlerRegistry m_registry;
    ServiceSettings m_settings;
    QByteArray m_wsdl;
    QHash<QTcpSocket *, qint64> m_pendingBytes; // bytes received since the last complete request
};
