#pragma once

// What a print form prints: a header record and its line records, read by
// field name through the records' reflection, so no record needs code of its own.

#include "PrintLayout.h"
#include "VelstorDocumentRecords.h"

#include <QMetaProperty>
#include <QString>
#include <QVariant>

// The three document kinds a print form serves.
struct PrintFormTypeInfo
{
    int type;                  // 0 special invoice, 1 purchase instruction, 2 VAT-off invoice
    const char *listName;      // "ÖFT Fatura", "DAB", "Vatoff Fatura"
    const QMetaObject *header; // TOFTInvoice, TDABRecord, TVatoffInvoice
    const QMetaObject *line;   // TOFTInvoiceProduct, TDABDetail, TVatoffInvoiceProduct
    const char *linesProperty; // FaturaUrunler, DABDetails, InvoiceProducts
};

// nullptr for a number that is no print-form type.
const PrintFormTypeInfo *printFormTypeInfo(int type);
const QList<PrintFormTypeInfo> &printFormTypes();

// A field's value as printed: dates as dd.MM.yyyy (empty before 1900),
// doubles "#,##0.00" (the exchange rate FATURA_DOVIZ_KURU "#,##0.0000"),
// integers as plain digits, texts as they are.
QString formatPrintValue(const QMetaProperty &property, const QVariant &value);

class PrintDocument
{
public:
    // An empty document (the layout preview prints field names instead).
    PrintDocument() = default;
    // The header record, a Q_GADGET held by value, and the name of its list
    // property that holds the lines.
    PrintDocument(const QVariant &header, const char *linesProperty);

    static PrintDocument of(const TOFTInvoice &invoice);
    static PrintDocument of(const TDABRecord &instruction);
    static PrintDocument of(const TVatoffInvoice &invoice);

    int lineCount() const { return int(m_lines.size()); }

    // The printed text of a field of line `line`, or of the header when the
    // line record has no such field (line -1: the header only). Empty for a
    // field neither record has.
    QString fieldText(const QString &field, int line = -1) const;

private:
    static std::optional<QString> textOf(const QVariant &record, const QString &field);

    QVariant m_header;
    QVariantList m_lines;
};
