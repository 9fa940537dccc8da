/*
 * Runs one SOAP call from end to end: call() looks up the operation, encodes it with
 * soap::encodeRequest, POSTs it through http::exchange with a SOAPAction of interface namespace,
 * '#' and operation name, then decodes it under size and depth limits from protocolConfig. Answers
 * that are not XML, or that carry an unexpected status, become Transport errors built from the
 * server's own text, while SOAP faults keep their Fault kind. AnswerWatch objects form a
 * per-thread stack through t_answerWatch, and the innermost one sees each raw answer with status
 * 200.
 */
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

// The text of a plain or HTML error page, markup dropped, cut to a readable length.
QString readableText(const QByteArray &body, bool html)
{
    // Only the first 64 KiB are decoded, so a huge error page costs little.
    QString text = QString::fromUtf8(body.left(64 * 1024));
    if (html) {
        QString plain;
        plain.reserve(text.size());
        bool inTag = false;
        for (const QChar c : std::as_const(text)) {
            if (c == QLatin1Char('<'))
                inTag = true;
            else if (c == QLatin1Char('>'))
                inTag = false, plain.append(QLatin1Char(' '));
            else if (!inTag)
                plain.append(c);
        }
        // &amp; is replaced last, so "&amp;lt;" ends as "&lt;" and not as "<".
        plain.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&nbsp;"), QLatin1String(" "))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        text = plain;
    }
    text = text.simplified();
    // simplified() collapses all whitespace, and anything longer than 300 characters is cut with
    // an ellipsis.
    return text.size() > 300 ? text.left(300) + QStringLiteral("…") : text;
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
    // Both outputs are optional; null pointers are skipped.
    if (contentType)
        *contentType = answer.contentType;
    if (httpStatus)
        *httpStatus = answer.status;
    return answer.body;
}

namespace {
// The innermost live watch on this thread, or null; each watch keeps the one it replaced.
thread_local SoapClient::AnswerWatch *t_answerWatch = nullptr;
}

SoapClient::AnswerWatch::AnswerWatch(std::function<void(const QByteArray &)> seen)
    : m_seen(std::move(seen)), m_outer(t_answerWatch)
{
    // The destructor restores the remembered outer watch, which assumes the watches on a thread
    // end in reverse order of creation, as scoped objects do.
    t_answerWatch = this;
}

SoapClient::AnswerWatch::~AnswerWatch()
{
    t_answerWatch = m_outer;
}

QVariant SoapClient::call(const char *operation, const QVariantList &args)
{
    const OperationInfo *op = findOperation(QString::fromLatin1(operation));
    // An unknown operation throws before any request is sent.
    if (!op)
        throw VelstorError(VelstorError::Kind::BadAnswer,
                           QStringLiteral("Bilinmeyen servis işlemi: %1").arg(QLatin1String(operation)));
    const QByteArray request = soap::encodeRequest(*op, args);
    const QByteArray action = QByteArray("\"") + kVelstorInterfaceNs + '#' + operation + '"';
    QByteArray contentType;
    int status = 0;
    const QByteArray answer = post(m_endpoint, action, request, &contentType, &status);
    // Only the innermost watch sees the answer, and it sees it before decoding, so it also sees
    // answers that later fail to decode.
    if (t_answerWatch && status == 200)
        t_answerWatch->m_seen(answer);

    soap::Limits limits;
    limits.maxBytes = protocolConfig().maxAnswerBytes;
    limits.maxDepth = protocolConfig().maxXmlDepth;
    // A missing content type is taken as XML.
    const bool xmlType = contentType.isEmpty() || contentType.contains("xml");
    if (!xmlType) {
        // A fault is a fault whatever the label on it; other text from the
        // server says more than any message of ours.
        if (answer.contains("Envelope")) {
            // Decoding here only brings out a SOAP fault; any other decode error is dropped in
            // favour of the messages below.
            try {
                (void)soap::decodeResponse(answer, *op, limits);
            } catch (const VelstorError &e) {
                if (e.kind() == VelstorError::Kind::Fault)
                    throw;
            }
        }
        const QString text = readableText(answer, contentType.contains("html"));
        // Server text on an error status comes first, then the HTML page message, then the generic
        // one naming the content type.
        if (status >= 400 && !text.isEmpty())
            transportError(QStringLiteral("Sunucu hatası (HTTP %1): %2").arg(status).arg(text));
        if (contentType.contains("html"))
            transportError(QStringLiteral("Sunucu SOAP cevabı yerine bir web sayfası gönderdi (HTTP %1). Servis adresini kontrol edin.")
                               .arg(status));
        transportError(QStringLiteral("Sunucu beklenmeyen türde bir cevap gönderdi (%1, HTTP %2).")
                           .arg(QString::fromLatin1(contentType.left(60)))
                           .arg(status));
    }
    // Status 500 is let through because SOAP faults arrive with it.
    if (status != 200 && status != 500)
        transportError(QStringLiteral("Sunucu isteği reddetti (HTTP %1).").arg(status));
    try {
        return soap::decodeResponse(answer, *op, limits);
    } catch (const VelstorError &e) {
        // An undecodable 500 answer becomes a Transport error carrying the decode message; faults,
        // and failures on a 200 answer, are rethrown unchanged.
        if (status == 500 && e.kind() != VelstorError::Kind::Fault)
            transportError(QStringLiteral("Sunucu hatası (HTTP 500): %1").arg(e.message()));
        throw;
    }
}
