#pragma once

// One synchronous SOAP call: encode, POST, wait in a local event loop that
// excludes user input, decode. Every call uses a fresh network access manager
// (one client per call, as the callers expect), so it is safe from any thread
// that runs an event loop.

#include "VelstorOperations.h"

#include <QString>
#include <QVariant>

class SoapClient
{
public:
    // endpoint: full URL of the SOAP endpoint; empty → protocolConfig().serviceUrl + kVelstorSoapPath
    explicit SoapClient(QString endpoint = {});

    QVariant call(const char *operation, const QVariantList &args);

    template <typename R> R callAs(const char *operation, const QVariantList &args)
    {
        return call(operation, args).template value<R>();
    }

    QString endpoint() const { return m_endpoint; }

    // Low-level POST used by call(); exposed for the transport tests.
    static QByteArray post(const QString &url, const QByteArray &soapAction, const QByteArray &body,
                           QByteArray *contentType = nullptr, int *httpStatus = nullptr);

private:
    QString m_endpoint;
};
