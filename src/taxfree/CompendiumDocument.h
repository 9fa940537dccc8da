#pragma once

// The document under the summary window: a summary's header and its rows,
// the checks before a save, the totals of the ticked rows and the database
// work (through CompendiumData). No widget in here; the window binds.

#include "CompendiumData.h"
#include "Document.h"

struct CompendiumRecord
{
    CompendiumHeader header;
    QList<CompendiumRow> rows;
};

inline bool operator==(const CompendiumHeader &a, const CompendiumHeader &b)
{
    return a.id == b.id && a.number == b.number && a.type == b.type && a.customerId == b.customerId && a.issueDate == b.issueDate
           && a.finalPaymentDate == b.finalPaymentDate && a.commissionRate == b.commissionRate
           && a.accountancyConnected == b.accountancyConnected;
}
inline bool operator==(const CompendiumRow &a, const CompendiumRow &b)
{
    return a.id == b.id && a.ticked == b.ticked && a.vatoffCommission == b.vatoffCommission;
}
inline bool operator==(const CompendiumRecord &a, const CompendiumRecord &b)
{
    return a.header == b.header && a.rows == b.rows;
}

// Sums of the ticked rows, as the status panels show them.
struct CompendiumTotals
{
    int count = 0;
    Decimal subTotal, specialSubTotal, vat, grandTotal, commission;
};

class CompendiumDocument : public Document<CompendiumRecord>
{
public:
    CompendiumDocument(ServiceDatabase &db, CompendiumType type, QString userId);

    CompendiumType type() const { return m_type; }
    bool isPosted() const { return record().header.accountancyConnected == QLatin1String("E"); }

    // "Faturaları Getir": a loaded summary keeps its rows and gains the new
    // ones; a new one starts from the fetched rows. Rows already present are
    // not added twice. Returns the number of rows added.
    int fetchOpenDocuments(const CompendiumFilter &filter);
    // Recomputes every row's VAT-off commission from the summary's rate.
    void calculateVatoffCommissions();
    CompendiumTotals totals() const;
    void setAllTicked(bool ticked);

    // Save checks in order: customer, issue date, final payment date, rows,
    // a VAT-off summary's rate.
    DocumentCheck check() const override;
    QString resultText(int code, DocumentOperation operation) const override;

    static constexpr int kConflict = 1;

protected:
    CompendiumRecord blankRecord() const override;
    std::optional<CompendiumRecord> fetch(const QString &id) override;
    int store(const CompendiumRecord &record, DocumentOperation operation) override;

private:
    ServiceDatabase &m_db;
    CompendiumType m_type;
    QString m_userId;
    QString m_conflict;
};
