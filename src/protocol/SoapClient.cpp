#include "SoapClient.h"

#include "ProtocolConfig.h"
#include "SoapCodec.h"
#include "VelstorError.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

namespace {

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Shows the wait cursor for the length of a call made on the GUI thread.
class BusyScope
{
public:
    BusyScope() : m_active(onGuiThread() && protocolConfig().busyBegin)
    {
        if (m_active)
            protocolConfig().busyBegin();
    }
    ~BusyScope()
    {
        if (m_active && protocolConfig().busyEnd)
            protocolConfig().busyEnd();
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool m_active;
};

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
    const ProtocolConfig &cfg = protocolConfig();
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=\"utf-8\""));
    request.setRawHeader("SOAPAction", soapAction);
    request.setTransferTimeout(cfg.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply *reply = nam.post(request, body);
    QByteArray answer;
    bool tooLarge = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [&] {
        const qlonglong declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (declared > cfg.maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        answer += reply->readAll();
        if (answer.size() > cfg.maxAnswerBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!tooLarge && reply->isOpen())
        answer += reply->readAll();

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    const QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    reply->deleteLater();

    if (tooLarge)
        throw VelstorError(VelstorError::Kind::BadAnswer,
                           QStringLiteral("Sunucu cevabı izin verilen boyutu (%1 MB) aşıyor.")
                               .arg(cfg.maxAnswerBytes / (1024 * 1024)));
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        transportError(QStringLiteral("Sunucu zamanında cevap vermedi (%1 sn). Bağlantınızı kontrol edip tekrar deneyin.")
                           .arg(cfg.timeoutMs / 1000));
    if (status == 0)
        transportError(QStringLiteral("Sunucuya bağlanılamadı: %1").arg(errorText));
    // Network-level errors after the status line mean the answer broke off.
    if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
        transportError(QStringLiteral("Sunucu cevabı yarım kaldı: %1").arg(errorText));
    if (contentType)
        *contentType = type;
    if (httpStatus)
        *httpStatus = status;
    return answer;
}

QVariant SoapClient::call(const char *operation, const QVariantList &args)
{
    const OperationInfo *op = findOperation(QString::fromLatin1(operation));
    if (!op)
        throw VelstorError(VelstorError::Kind::BadAnswer,
                           QStringLiteral("Bilinmeyen servis işlemi: %1").arg(QLatin1String(operation)));
    BusyScope busy;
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
