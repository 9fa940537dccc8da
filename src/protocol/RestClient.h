#pragma once

// Client of the REST data-set service ("TServerMethods") and the JSON codec it
// shares with the local service. Calls are synchronous: each one runs a local
// event loop that excludes user input, on the connection its thread keeps
// open (see HttpExchange.h). Failures of every kind throw VelstorError.

#include "FdbsTable.h"
#include "VelstorRecords.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

struct DSRestConnection
{
    QString Protocol = QStringLiteral("https"); // "https", or "http" to a service on this computer only
    QString Host;
    int Port = 0; // 0: the protocol's default port
    QString UrlPath = QStringLiteral("Tarnvik.dll");
    bool LoginPrompt = false;
    bool PreserveSessionID = false;
};

// Connection for a service URL of the form scheme://host[:port][/...].
DSRestConnection restConnectionFor(const QString &serviceUrl);
// Connection for protocolConfig().serviceUrl.
DSRestConnection defaultRestConnection();

namespace rest {

enum class Verb { Get, Post };

// "scheme://host[:port]/UrlPath/datasnap/rest/" + command ("." → "/", '"' → %22)
// + "/" + each URL parameter percent-encoded, followed by "/".
QString commandUrl(const DSRestConnection &connection, const QString &command, const QStringList &urlParams);
// A path segment: everything but unreserved characters percent-encoded (UTF-8).
QString encodeSegment(const QString &text);
// Numbers in the URL: "." as decimal point, no exponent, no grouping.
QString formatNumber(double value);

// Marshals a value the way the framework does: records (Q_GADGETs) as
// {"type":"ClientClassesUnit.<Class>","id":n,"fields":{...}} with their
// properties in declaration order, lists as arrays, an invalid QVariant as null.
QByteArray toJson(const QVariant &value);
// Inverse of toJson() for the given type. Record fields are found with or
// without an "F" prefix; a bare object of fields is accepted too; missing
// fields keep their defaults. Throws VelstorError(BadAnswer) on a type mismatch.
QVariant fromJson(const QJsonValue &json, QMetaType type);
template <typename T> T fromJson(const QJsonValue &json)
{
    return fromJson(json, QMetaType::fromType<T>()).template value<T>();
}

// Splits the input parameters by the framework's rule: leading simple values
// (text, numbers) go into the URL, everything from the first object on into the
// body. Returns the body; *urlParams receives the URL texts.
QByteArray splitParameters(const QVariantList &params, QStringList *urlParams);
// Body of the given body parameters: one as its JSON value, several as
// {"_parameters":[...]}, none as an empty body.
QByteArray bodyFor(const QVariantList &bodyParams);

// Service side: the body parameters of a request that expects `count` of them.
// Throws VelstorError(BadAnswer) when the body cannot be read.
QJsonArray bodyParameters(const QByteArray &body, int count);
// Service side: the answer forms.
QByteArray resultAnswer(const QJsonArray &values);
QByteArray errorAnswer(const QString &message);

// One call; returns the "result" array of the answer.
QJsonArray invoke(const DSRestConnection &connection, Verb verb, const QString &command,
                  const QStringList &urlParams, const QByteArray &body = {});
// One call whose last result is data sets, read straight from the answer text.
QList<TMemTableData> invokeDataSets(const DSRestConnection &connection, Verb verb, const QString &command,
                                    const QStringList &urlParams, const QByteArray &body = {});

} // namespace rest

class TServerMethodsClient
{
public:
    // The connection must outlive the client (the session holds it for the run).
    explicit TServerMethodsClient(DSRestConnection *connection);

    // Params is taken by value: the client owns it and it is gone once encoded.
    // The first data set of the answer is the one callers show.
    QList<TMemTableData> GetDataSet(const QString &Token, int DataType, TListParams Params);
    QString GetTaxfreeInvoice(const QString &Token, const QString &InvoiceId);
    double GetTaxfreeCommisionValue(const QString &Token, const QString &CustomerId, double LineTotal8,
                                    double LineTotal10, double LineTotal18, double LineTotal20);
    QString GetTaxfreeInvoiceDeliveryStatus(const QString &Token, const QString &CustomerId,
                                            const QString &InvoiceSerial, const QString &InvoiceNo);
    double GetTaxfreeSafeBalance(const QString &Token, const QString &AccountsPayableId);
    QString GetTaxfreeInvoiceUserInfo(const QString &Token, const QString &TaxfreePaymentID);
    int SetPaymentAgencyAuthorisedSafeList(const QString &Token, const QString &xCode, const QString &xName,
                                           int xSeniorOwner);
    int SetUserPassword(const QString &Token, const QString &xOldPassword, const QString &xNewPassword);

private:
    QJsonArray callGet(const char *method, const QVariantList &params);

    DSRestConnection *m_connection;
};
