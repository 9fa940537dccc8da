#pragma once

// Posting a saved summary to the accounting ERP and taking it back.
//
// Tax-free summary: one payment voucher per refund, one expense voucher per
// refund with a cost, then the summary voucher (VAT, refund, commission and
// its VAT, rounding difference). VAT-off summary: one service invoice to the
// customer with a line per customs gate. The ERP's references go back into
// the service's database so that a removal deletes exactly those documents;
// a reference is written only for a document the ERP stored.

#include "CompendiumData.h"

#include <QStringList>
#include <functional>

class IErpApplication;
class IErpDataObject;
class ServiceDatabase;

// The amounts of one payment in the summary voucher, each rounded half up.
struct TaxfreeVoucherAmounts
{
    Decimal vat;           // debit of the customer
    Decimal refund;        // credit of the refunds account
    Decimal commissionVat; // credit of the gate's VAT account
    Decimal net;           // credit of the gate's income account: commission ÷ 1.2
    Decimal fraction;      // credit of the rounding account; zero: no line
};
TaxfreeVoucherAmounts taxfreeVoucherAmounts(Decimal vat, Decimal refund, Decimal commission);

// "003" for March, "010" for October.
QString GetMonthAsERPStandart(const QDate &date);

// What happened, in the order the user is told.
struct ErpOutcome
{
    bool done = false;     // the summary document was posted / deleted
    QStringList messages;  // error texts, one box each, then the closing message
};

class ErpTransfer
{
public:
    // password: the ERP password (keychain or QELT_ERP_PASSWORD), never from the database.
    ErpTransfer(ServiceDatabase &db, IErpApplication &erp, QString password);

    // Shown while the transfer works ("... muhasebeleştiriliyor...").
    std::function<void(const QString &)> onBusyText;

    // customerAccount: the customer's tax-free account (type 2) or its
    // current account (type 1).
    ErpOutcome send(const CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &customerAccount);
    ErpOutcome cancel(const CompendiumHeader &header, const QList<CompendiumRow> &rows);

    // A value of dbo.PARAMETERS; empty when there is none.
    QString PM(const QString &parameter);
    // The summary's ERP reference; -1 for none.
    int GetCompendiumReference(const QString &compendiumId);

private:
    bool login(int period, ErpOutcome &outcome);
    void busy(const QString &text);
    void reportFailure(const IErpDataObject &object, ErpOutcome &outcome);
    int paymentReference(const QString &paymentId, const char *column);
    ErpOutcome sendTaxfree(const CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &customerAccount);
    ErpOutcome sendVatoff(const CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &customerAccount);
    ErpOutcome cancelTaxfree(const CompendiumHeader &header, const QList<CompendiumRow> &rows);
    ErpOutcome cancelVatoff(const CompendiumHeader &header, const QList<CompendiumRow> &rows);
    void markPosted(const CompendiumHeader &header, const QList<CompendiumRow> &rows, qint64 reference);
    void markRemoved(const CompendiumHeader &header, const QList<CompendiumRow> &rows);
    ErpOutcome postCompendium(IErpDataObject &object, const CompendiumHeader &header,
                              const QList<CompendiumRow> &rows, ErpOutcome outcome);
    ErpOutcome removeCompendium(IErpDataObject &object, const CompendiumHeader &header,
                                const QList<CompendiumRow> &rows, ErpOutcome outcome);

    ServiceDatabase &m_db;
    IErpApplication &m_erp;
    QString m_password;
};
