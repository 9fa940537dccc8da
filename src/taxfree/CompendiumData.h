#pragma once

// The monthly summaries ("İcmal") as they are kept in the service's database:
// the open documents of a customer, a summary's documents, and saving,
// deleting and numbering summaries. Every change is one transaction; the
// summary number is taken under the write lock, so two clerks saving at the
// same moment never share a number; a document that another summary took in
// the meantime stops the save (nothing changes) instead of being moved.

#include "Money.h"
#include "SharedError.h"

#include <QDate>
#include <QList>
#include <QString>

class ServiceDatabase;

enum class CompendiumType { Vatoff = 1, Taxfree = 2 };

// One document of a summary: a tax-free payment (type 2) or a VAT-off invoice (type 1).
struct CompendiumRow
{
    QString id; // TaxfreePaymentId / InvoiceId
    bool ticked = true;
    // Shared
    QString invoiceSerial, invoiceNo, customerName, shopName, gateName, touristName, nationality, passport, approveNo;
    QDate invoiceDate, approveDate;
    Decimal subTotal, vat, grandTotal;
    QString gateIncomeAccount;
    // Tax-free payments
    int operationNo = 0;
    QDate operationDate;
    Decimal refund; // "Tutar (TL)": the refund paid, negative for a refund
    QString currencyName;
    Decimal currencyRate, currencyTotal;
    QString pointName, operationKind, taxfreeInvoiceId, payableAccount, gateVatAccount;
    Decimal cost, commission, commissionNet;
    // VAT-off invoices
    QDate leavingDate;
    Decimal specialSubTotal, vatoffCommission, commissionRate;
    int gateId = -1;
};

struct CompendiumFilter
{
    QDate invoiceFrom, invoiceTo, leavingFrom, leavingTo, approveFrom, approveTo;
    int gateId = -1;
    int shopId = -1;
    QString serial, number, tourist;
};

struct CompendiumHeader
{
    QString id; // empty for a new summary
    int number = 0;
    CompendiumType type = CompendiumType::Taxfree;
    int customerId = -1;
    QDate issueDate, finalPaymentDate;
    Decimal commissionRate;
    QString accountancyConnected = QStringLiteral("H");
};

// A document that another summary holds now.
class CompendiumConflict : public SharedError
{
public:
    using SharedError::SharedError;
};

class CompendiumData
{
public:
    explicit CompendiumData(ServiceDatabase &db) : m_db(db) {}

    // Open (unsummarised) documents of a customer that pass the filter.
    QList<CompendiumRow> openDocuments(CompendiumType type, int customerId, const CompendiumFilter &filter);
    // The documents of a saved summary.
    QList<CompendiumRow> summaryDocuments(CompendiumType type, const QString &compendiumId);
    // The stored header; nullopt-like empty id when there is none.
    CompendiumHeader header(const QString &compendiumId);

    // Saves a new summary (number and id given here) or a loaded one with the
    // ticked rows as its documents. Throws CompendiumConflict when a document
    // belongs to another summary by now; nothing is written then.
    void save(CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &userId);
    // Marks the summary deleted and frees its documents.
    void remove(const CompendiumHeader &header, const QString &userId);

    // The user id of a session token; empty when none.
    QString userIdOfSession(const QString &token);
    // A new summary id: 32 upper-case hexadecimal digits.
    static QString generateId();
    // The VAT-off commission of one invoice: (Matrah − Özel Matrah) × rate %
    // when there is a special base, else Matrah × rate %, half up to kuruş.
    static Decimal vatoffCommission(Decimal subTotal, Decimal specialSubTotal, Decimal ratePercent);

private:
    void attach(const CompendiumHeader &header, const CompendiumRow &row);
    void detachAll(CompendiumType type, const QString &compendiumId);

    ServiceDatabase &m_db;
};

// commission ÷ 1.2 (the commission holds 20 % VAT), half up to kuruş.
Decimal netOfCommission(Decimal commission);
// The same before rounding to kuruş (six places).
Decimal commissionNetExact(Decimal commission);

// Dates as the service's columns hold them.
QString storedDateTime(const QDateTime &time);
QString storedDate(const QDate &date); // "yyyy-mm-dd 00:00:00.000"
