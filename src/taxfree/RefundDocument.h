#pragma once

// A cash or agency refund as a document (see Document.h): the TTaxfreePayment
// record, whether it was loaded, and the service calls that read, store and
// delete it with the texts of their answers. The refund windows show it; the
// amounts follow RefundAmounts, which the windows already share.

#include "Document.h"
#include "VelstorDocumentRecords.h"

class RefundDocument : public Document<TTaxfreePayment>
{
public:
    RefundDocument();

    // No choices (-1), a refund (record type 1), not in a summary, no e-invoice.
    static TTaxfreePayment blankPayment();

    QString resultText(int code, DocumentOperation operation) const override;
    // The key the service gave a refund stored as new.
    QString storedKey() const { return m_answer.ResultMessage; }
    // For a number not delivered to the shop (result 7): the shops that may
    // hold it, as the service lists them; empty when none.
    QString deliveryShops(int customerId, const QString &serial, const QString &number) const;

protected:
    TTaxfreePayment blankRecord() const override { return blankPayment(); }
    std::optional<TTaxfreePayment> fetch(const QString &id) override;
    int store(const TTaxfreePayment &record, DocumentOperation operation) override;

private:
    TVelstorResult m_answer;
};
