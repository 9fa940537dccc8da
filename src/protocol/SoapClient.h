#pragma once

// One synchronous SOAP call: encode, POST, wait in a local event loop that
// excludes user input, decode. Each thread keeps its own open connection
// (see HttpExchange.h), so calls are safe from any thread.

#include "VelstorOperations.h"

#include <QString>
#include <QVariant>

#include <functional>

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

    // While one lives, every answer this thread receives is shown to `seen`
    // as it arrived, before it is decoded (a list export starts the next
    // page's request from it).
    class AnswerWatch
    {
    public:
        explicit AnswerWatch(std::function<void(const QByteArray &)> seen);
        ~AnswerWatch();
        AnswerWatch(const AnswerWatch &) = delete;
        AnswerWatch &operator=(const AnswerWatch &) = delete;

    private:
        std::function<void(const QByteArray &)> m_seen;
        AnswerWatch *m_outer;
        friend class SoapClient;
    };

private:
    QString m_endpoint;
};
