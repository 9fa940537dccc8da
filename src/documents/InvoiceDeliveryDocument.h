#pragma once

// An invoice-book delivery: a block of pre-printed invoice forms (series,
// first and last number) handed to one shop of one company. Refunds for
// invoices of a block are stored only once the block is recorded here.

#include "Document.h"
#include "VelstorDocumentRecords.h"

class InvoiceDeliveryDocument : public Document<TInvoiceDelivery>
{
public:
    // The first missing field in the order the clerk fills them, then the
    // order of the numbers (a block of one invoice passes).
    DocumentCheck check() const override;
    QString resultText(int code, DocumentOperation operation) const override;

    // The record fields a new delivery starts with: "none" keys, no date.
    static void clearInvoiceRecord(TInvoiceDelivery &record);

protected:
    TInvoiceDelivery blankRecord() const override;
    std::optional<TInvoiceDelivery> fetch(const QString &id) override;
    int store(const TInvoiceDelivery &record, DocumentOperation operation) override;
};
