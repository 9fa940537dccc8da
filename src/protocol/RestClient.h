#pragma once

// Client of the REST data-set service ("TServerMethods"); the JSON envelope it
// shares with the local service is in RestEnvelope.h. Calls are synchronous:
// each one runs a local event loop that excludes user input, on the connection
// its thread keeps open (see HttpExchange.h). Failures of every kind throw
// VelstorError.

#include "FdbsTable.h"
#include "RestEnvelope.h"
#include "VelstorRecords.h"

#include <QByteArray>
#include <QJsonArray>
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
