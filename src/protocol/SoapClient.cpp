#include "SoapClient.h"

#include "ProtocolConfig.h"
#include "SoapCodec.h"
#include "VelstorError.h"

#include "HttpExchange.h"

#include <QNetworkRequest>
#include <QUrl>

namespace {

[[noreturn]] void transportError(const QString &message)
{
    throw VelstorError(VelstorError::Kind::Transport, message);
}

} // namespace

SoapClient::SoapClient(QString endpoint) : m_endpoint(std::move(endpoint))
{
    if (m_endpoint.isEmpty())
        m_endpoint = protocolConfig().serviceUrl + QLatin1String(kVelstorSoapPath);
}

QByteArray SoapClient::post(const QString &url, const QByteArray &soapAction, const QByteArray &body,
                            QByteArray *contentType, int *httpStatus)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=\"utf-8\""));
    request.setRawHeader("SOAPAction", soapAction);
    const http::Answer answer = http::exchange(http::Verb::Post, request, body);
    if (contentType)
        *contentType = answer.contentType;
    if (httpStatus)
        *httpStatus = answer.status;
    return answer.body;
}

QVariant SoapClient::call(const char *operation, const QVariantList &args)
{
    const OperationInfo *op = findOperation(QString::fromLatin1(operation));
    if (!op)
        throw VelstorError(VelstorError::Kind::BadAnswer,
                           QStringLiteral("Bilinmeyen servis işlemi: %1").arg(QLatin1String(operation)));
    const QByteArray request = soap::encodeRequest(*op, args);
    const QByteArray action = QByteArray("\"") + kVelstorInterfaceNs + '#' + operation + '"';
    QByteArray contentType;
    int status = 0;
    const QByteArray answer = post(m_endpoint, action, request, &contentType, &status);

    const bool xmlType = contentType.isEmpty() || contentType.contains("xml");
    if (!xmlType) {
        if (contentType.contains("html"))
            transportError(QStringLiteral("Sunucu SOAP cevabı yerine bir web sayfası gönderdi (HTTP %1). Servis adresini kontrol edin.")
                               .arg(status));
        transportError(QStringLiteral("Sunucu beklenmeyen türde bir cevap gönderdi (%1, HTTP %2).")
                           .arg(QString::fromLatin1(contentType.left(60)))
                           .arg(status));
    }
    if (status != 200 && status != 500)
        transportError(QStringLiteral("Sunucu isteği reddetti (HTTP %1).").arg(status));
    soap::Limits limits;
    limits.maxBytes = protocolConfig().maxAnswerBytes;
    limits.maxDepth = protocolConfig().maxXmlDepth;
    try {
        return soap::decodeResponse(answer, *op, limits);
    } catch (const VelstorError &e) {
        if (status == 500 && e.kind() != VelstorError::Kind::Fault)
            transportError(QStringLiteral("Sunucu hatası (HTTP 500): %1").arg(e.message()));
        throw;
    }
}
