#pragma once

// Electronic invoices as the service hands them out: UBL-TR invoice documents
// (written here for the demo's approved e-invoices, some with a stylesheet of
// their own embedded), packed as the first entry of a ZIP archive and sent as
// Base64 text by REST GetTaxfreeInvoice.

#include "Handlers.h"
#include "Money.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

struct EInvoiceLine
{
    QString name;
    int quantity = 1;
    Decimal unitPrice; // in the document's currency, 2 places
    int vatRate = 20;
};

struct EInvoiceContent
{
    int invoiceType = 1;            // 1 tax-free, 2 VAT-off
    QString invoiceNo;              // e-invoice series (3 letters) and 13 digits
    QString ettn;                   // the document's UUID
    QDate issueDate;
    QTime issueTime;
    QString currency = QStringLiteral("TRY");
    Decimal exchangeRate;           // to TRY, 4 places; for other currencies
    QString sellerName, sellerTaxNo, sellerTaxOffice, sellerAddress, sellerCity;
    QString touristName, touristSurname, passportNo, nationalityCode, touristCountry;
    QList<EInvoiceLine> lines;
    bool embedStylesheet = false;
};

// Per VAT rate: the taxable amount and the tax of the lines at that rate.
struct EInvoiceTaxSubtotal
{
    int percent = 0;
    Decimal taxable;
    Decimal tax;
};

// The arithmetic of a document: each line's amount is quantity × unit price
// and its tax that amount's VAT rounded half-up to the cent; a rate's subtotal
// adds its lines, the totals add the subtotals.
struct EInvoiceTotals
{
    QList<EInvoiceTaxSubtotal> subtotals; // in rising rate order
    Decimal lineExtension;
    Decimal taxTotal;
    Decimal payable() const { return lineExtension + taxTotal; }
};
EInvoiceTotals eInvoiceTotals(const QList<EInvoiceLine> &lines);
Decimal eInvoiceLineAmount(const EInvoiceLine &line);
Decimal eInvoiceLineTax(const EInvoiceLine &line);

// The UBL-TR invoice document (UTF-8).
QByteArray ublInvoiceXml(const EInvoiceContent &invoice);

// A ZIP archive of one deflated entry.
QByteArray zipOneEntry(const QString &entryName, const QByteArray &data);

// REST GetTaxfreeInvoice.
void registerEInvoiceHandlers(HandlerRegistry &registry);
