/*
 * Calls server methods over REST. commandUrl turns a connection and a command into a URL, send
 * adds fixed headers and runs one http::exchange, and interpretAnswer maps the JSON answer to its
 * "result" array or to a VelstorError. TServerMethodsClient packs each method's parameters with
 * rest::splitParameters: scalar methods go through callGet as a GET and read the last result
 * element, while GetDataSet POSTs and reads data sets. The client keeps only a pointer to its
 * connection, so that connection must outlive it.
 */
#include "RestClient.h"

#include "HttpExchange.h"
#include "ProtocolConfig.h"
#include "VelstorError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace {

using rest::readScalar;
using rest::throwBadAnswer;

// The last element of the array is taken as the method's return value; an empty array is reported
// as a bad answer instead of yielding a default.
QJsonValue lastResult(const QJsonArray &result)
{
    if (result.isEmpty())
        throwBadAnswer(QStringLiteral("sonuç boş"));
    return result.last();
}

QString resultText(const QJsonArray &result)
{
    return readScalar(lastResult(result), QMetaType::fromType<QString>(), QStringLiteral("result")).toString();
}

double resultReal(const QJsonArray &result)
{
    return readScalar(lastResult(result), QMetaType::fromType<double>(), QStringLiteral("result")).toDouble();
}

int resultInt(const QJsonArray &result)
{
    return readScalar(lastResult(result), QMetaType::fromType<int>(), QStringLiteral("result")).toInt();
}

// Renders a JSON value as text for an error message: strings as they are, objects and arrays as
// compact JSON, and other values through QVariant.
QString jsonText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isObject())
        return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return v.toVariant().toString();
}

// Turns a finished call into its "result" array or the matching error.
QJsonArray interpretAnswer(int status, const QByteArray &answer, const QString &reason)
{
    using K = VelstorError::Kind;
    // A parse failure leaves doc null and obj empty, so the key checks below simply miss, and the
    // status check or the later doc checks report the failure.
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &parseError);
    const QJsonObject obj = doc.object();

    // Checked before the status, so an error body sent with any HTTP status is reported as its own
    // kind instead of as a bare HTTP failure.
    if (obj.contains(QLatin1String("SessionExpired"))) {
        const QString detail = jsonText(obj.value(QLatin1String("SessionExpired")));
        // For example {"SessionExpired":"x"} gives the fixed message followed by " (x)"; an empty
        // detail adds nothing.
        throw VelstorError(K::SessionExpired,
                           QStringLiteral("Oturumunuzun süresi doldu, lütfen yeniden giriş yapın.%1")
                               .arg(detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail)));
    }
    if (obj.contains(QLatin1String("error")))
        throw VelstorError(K::Fault, QStringLiteral("Sunucu hatası: %1").arg(jsonText(obj.value(QLatin1String("error")))));
    // Only a non-2xx status without either key becomes a Transport error built from the status and
    // reason phrase, for example "HTTP 404 Not Found".
    if (status < 200 || status > 299) {
        throw VelstorError(K::Transport, QStringLiteral("Sunucu hatası: HTTP %1 %2").arg(status).arg(reason));
    }
    // A 2xx body that is not a JSON object is malformed; doc.isNull separates a parse failure,
    // reported with the parser's message, from valid JSON of another shape such as an array.
    if (!doc.isObject())
        throwBadAnswer(doc.isNull() ? QStringLiteral("JSON değil (%1)").arg(parseError.errorString())
                               : QStringLiteral("JSON nesnesi değil"));
    const QJsonValue result = obj.value(QLatin1String("result"));
    if (!result.isArray())
        throwBadAnswer(QStringLiteral("\"result\" listesi yok"));
    return result.toArray();
}

} // namespace

DSRestConnection restConnectionFor(const QString &serviceUrl)
{
    const QUrl url(serviceUrl);
    DSRestConnection c;
    if (!url.scheme().isEmpty())
        c.Protocol = url.scheme();
    c.Host = url.host();
    c.Port = qMax(0, url.port(0));
    QString base = url.path();
    while (base.startsWith(QLatin1Char('/')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!base.isEmpty())
        c.UrlPath = base + QLatin1Char('/') + c.UrlPath;
    return c;
}

// Reads serviceUrl on every call, so it reflects the settings as they are at that moment.
DSRestConnection defaultRestConnection()
{
    return restConnectionFor(protocolConfig().serviceUrl);
}

namespace rest {


QString commandUrl(const DSRestConnection &connection, const QString &command, const QStringList &urlParams)
{
    QString host = connection.Host;
    // A bare IPv6 address such as ::1 is bracketed so that its colons are not read as the port
    // separator.
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    QString url = connection.Protocol + QLatin1String("://") + host;
    if (connection.Port > 0)
        url += QLatin1Char(':') + QString::number(connection.Port);
    url += QLatin1Char('/') + connection.UrlPath + QLatin1String("/datasnap/rest/");
    QString path = command;
    path.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('"'), QLatin1String("%22"));
    url += path + QLatin1Char('/');
    for (const QString &p : urlParams)
        url += encodeSegment(p) + QLatin1Char('/');
    return url;
}


namespace {

http::Answer send(const DSRestConnection &connection, Verb verb, const QString &command, const QStringList &urlParams,
                  const QByteArray &body)
{
    // StrictMode makes a malformed URL invalid instead of silently repaired; an empty host, as
    // from an empty serviceUrl, is refused before anything is sent.
    const QUrl url(commandUrl(connection, command, urlParams), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw VelstorError(VelstorError::Kind::Transport, QStringLiteral("Servis adresi geçersiz: %1").arg(url.toString()));

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/JSON");
    request.setRawHeader("Content-Type", "text/plain;charset=UTF-8");
    // A date far in the past asks for a full answer instead of a not-modified one.
    request.setRawHeader("If-Modified-Since", "Mon, 1 Oct 1990 05:00:00 GMT");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    return http::exchange(verb == Verb::Post ? http::Verb::Post : http::Verb::Get, request, body);
}

} // namespace

// Every failure, from the transport through an error body to a malformed answer, arrives as a
// VelstorError; otherwise the whole result array is returned.
QJsonArray invoke(const DSRestConnection &connection, Verb verb, const QString &command, const QStringList &urlParams,
                  const QByteArray &body)
{
    const http::Answer answer = send(connection, verb, command, urlParams, body);
    return interpretAnswer(answer.status, answer.body, answer.reason);
}

QList<TMemTableData> invokeDataSets(const DSRestConnection &connection, Verb verb, const QString &command,
                                    const QStringList &urlParams, const QByteArray &body)
{
    const http::Answer answer = send(connection, verb, command, urlParams, body);
    // The usual answer is read straight from its text; errors the general way.
    if (answer.status >= 200 && answer.status <= 299)
        if (auto sets = readFdbsResultAnswer(answer.body))
            return std::move(*sets);
    // Non-2xx answers, and 2xx ones the direct reader declines, go through interpretAnswer, so
    // error bodies are reported as for other calls; the data sets are read from the last result
    // element.
    return readFdbsDataSets(lastResult(interpretAnswer(answer.status, answer.body, answer.reason)));
}

} // namespace rest

// ---------------------------------------------------------------------------

TServerMethodsClient::TServerMethodsClient(DSRestConnection *connection) : m_connection(connection) {}

// splitParameters fills urlParams and returns the body, so the three values are spread over the
// URL and the POST body.
QList<TMemTableData> TServerMethodsClient::GetDataSet(const QString &Token, int DataType, TListParams Params)
{
    QStringList urlParams;
    // The method name in quotes makes the server call exactly this method for a POST.
    const QByteArray body =
        rest::splitParameters({Token, DataType, QVariant::fromValue(std::move(Params))}, &urlParams);
    return rest::invokeDataSets(*m_connection, rest::Verb::Post, QStringLiteral("TServerMethods.\"GetDataSet\""),
                                urlParams, body);
}

// Shared by the scalar methods. Only the URL segments that splitParameters produces are used; its
// returned body is dropped because a GET sends none.
QJsonArray TServerMethodsClient::callGet(const char *method, const QVariantList &params)
{
    QStringList urlParams;
    rest::splitParameters(params, &urlParams);
    const QJsonArray result = rest::invoke(*m_connection, rest::Verb::Get,
                                           QLatin1String("TServerMethods.") + QLatin1String(method), urlParams);
    return result;
}

// The typed helpers take the last result element, so each of these methods returns one value of
// the stated type or throws.
QString TServerMethodsClient::GetTaxfreeInvoice(const QString &Token, const QString &InvoiceId)
{
    return resultText(callGet("GetTaxfreeInvoice", {Token, InvoiceId}));
}

double TServerMethodsClient::GetTaxfreeCommisionValue(const QString &Token, const QString &CustomerId, double LineTotal8,
                                                      double LineTotal10, double LineTotal18, double LineTotal20)
{
    return resultReal(
        callGet("GetTaxfreeCommisionValue", {Token, CustomerId, LineTotal8, LineTotal10, LineTotal18, LineTotal20}));
}

QString TServerMethodsClient::GetTaxfreeInvoiceDeliveryStatus(const QString &Token, const QString &CustomerId,
                                                              const QString &InvoiceSerial, const QString &InvoiceNo)
{
    return resultText(
        callGet("GetTaxfreeInvoiceDeliveryStatus", {Token, CustomerId, InvoiceSerial, InvoiceNo}));
}

double TServerMethodsClient::GetTaxfreeSafeBalance(const QString &Token, const QString &AccountsPayableId)
{
    return resultReal(callGet("GetTaxfreeSafeBalance", {Token, AccountsPayableId}));
}

QString TServerMethodsClient::GetTaxfreeInvoiceUserInfo(const QString &Token, const QString &TaxfreePaymentID)
{
    return resultText(callGet("GetTaxfreeInvoiceUserInfo", {Token, TaxfreePaymentID}));
}

int TServerMethodsClient::SetPaymentAgencyAuthorisedSafeList(const QString &Token, const QString &xCode,
                                                             const QString &xName, int xSeniorOwner)
{
    return resultInt(callGet("SetPaymentAgencyAuthorisedSafeList", {Token, xCode, xName, xSeniorOwner}));
}

int TServerMethodsClient::SetUserPassword(const QString &Token, const QString &xOldPassword,
                                          const QString &xNewPassword)
{
    return resultInt(callGet("SetUserPassword", {Token, xOldPassword, xNewPassword}));
}
