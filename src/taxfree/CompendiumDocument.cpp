/*
 * Edits one summary as a document. fetch loads a header of the matching type with its documents;
 * fetchOpenDocuments, calculateVatoffCommissions and setAllTicked change the loaded rows in place;
 * store passes the record to CompendiumData to save or remove. store catches a CompendiumConflict
 * and turns it into the result code kConflict, whose message resultText returns until the next
 * store.
 */
#include "CompendiumDocument.h"

#include "ServiceDatabase.h"

#include <QSet>

CompendiumDocument::CompendiumDocument(ServiceDatabase &db, CompendiumType type, QString userId)
    : m_db(db), m_type(type), m_userId(std::move(userId))
{
    clear();
}

CompendiumRecord CompendiumDocument::blankRecord() const
{
    CompendiumRecord r;
    r.header.type = m_type;
    return r;
}

std::optional<CompendiumRecord> CompendiumDocument::fetch(const QString &id)
{
    CompendiumData data(m_db);
    CompendiumRecord r;
    r.header = data.header(id);
    // A missing summary and a summary of the other type both give no record.
    if (r.header.id.isEmpty() || r.header.type != m_type)
        return std::nullopt;
    r.rows = data.summaryDocuments(m_type, id);
    return r;
}

int CompendiumDocument::store(const CompendiumRecord &stored, DocumentOperation operation)
{
    // Cleared first, so a message from an earlier conflict is never shown for this result.
    m_conflict.clear();
    CompendiumData data(m_db);
    try {
        if (operation == DocumentOperation::Delete) {
            data.remove(stored.header, m_userId);
            return 0;
        }
        CompendiumHeader header = stored.header;
        data.save(header, stored.rows, m_userId);
        // The number and id the save gave go back into the document.
        record().header = header;
        return 0;
    } catch (const CompendiumConflict &conflict) {
        m_conflict = conflict.message();
        return kConflict;
    }
}

QString CompendiumDocument::resultText(int code, DocumentOperation operation) const
{
    if (code == kConflict)
        return m_conflict;
    return Document::resultText(code, operation);
}

int CompendiumDocument::fetchOpenDocuments(const CompendiumFilter &filter)
{
    CompendiumRecord &r = record();
    // A new summary starts from the query alone; a loaded one keeps its rows and has the open
    // documents added to them. Ids already present are skipped, so repeating the same fetch adds
    // nothing: 3 rows plus 5 results, 2 of them present, give 6 rows and return 3.
    if (!isUpdate())
        r.rows.clear();
    QSet<QString> present;
    for (const CompendiumRow &row : std::as_const(r.rows))
        present.insert(row.id);
    int added = 0;
    for (CompendiumRow &row : CompendiumData(m_db).openDocuments(m_type, r.header.customerId, filter)) {
        if (present.contains(row.id))
            continue;
        row.ticked = true;
        // VAT-off rows get the header's rate and the commission it gives straight away.
        if (m_type == CompendiumType::Vatoff) {
            row.commissionRate = r.header.commissionRate;
            row.vatoffCommission = CompendiumData::vatoffCommission(row.subTotal, row.specialSubTotal, r.header.commissionRate);
        }
        r.rows.append(row);
        ++added;
    }
    return added;
}

void CompendiumDocument::calculateVatoffCommissions()
{
    if (m_type != CompendiumType::Vatoff)
        return;
    CompendiumRecord &r = record();
    // Recomputes every row, ticked or not, e.g. after the header's rate has changed.
    for (CompendiumRow &row : r.rows) {
        row.commissionRate = r.header.commissionRate;
        row.vatoffCommission = CompendiumData::vatoffCommission(row.subTotal, row.specialSubTotal, r.header.commissionRate);
    }
}

void CompendiumDocument::setAllTicked(bool ticked)
{
    for (CompendiumRow &row : record().rows)
        row.ticked = ticked;
}

CompendiumTotals CompendiumDocument::totals() const
{
    CompendiumTotals t;
    for (const CompendiumRow &row : record().rows) {
        // Only ticked rows count; the special base and the commission are summed for VAT-off only.
        if (!row.ticked)
            continue;
        ++t.count;
        t.subTotal += row.subTotal;
        t.vat += row.vat;
        t.grandTotal += row.grandTotal;
        if (m_type == CompendiumType::Vatoff) {
            t.specialSubTotal += row.specialSubTotal;
            t.commission += row.vatoffCommission;
        }
    }
    return t;
}

DocumentCheck CompendiumDocument::check() const
{
    const CompendiumHeader &h = record().header;
    // The checks run in this order and the first failure is returned; the row check counts
    // unticked rows too.
    if (h.customerId < 0)
        return DocumentCheck::failed(QStringLiteral("CustomerId"), QStringLiteral("Firma seçimi yapınız!"));
    if (!h.issueDate.isValid())
        return DocumentCheck::failed(QStringLiteral("IssueDate"), QStringLiteral("Düzenlenme tarihi boş olamaz!"));
    if (!h.finalPaymentDate.isValid())
        return DocumentCheck::failed(QStringLiteral("FinalPaymentDate"), QStringLiteral("Son ödeme tarihi boş olamaz!"));
    if (record().rows.isEmpty())
        return DocumentCheck::failed(QStringLiteral("Table"), QStringLiteral("İcmale bağlanacak fatura bulunamadı!"));
    if (m_type == CompendiumType::Vatoff && h.commissionRate.isZero())
        return DocumentCheck::failed(QStringLiteral("CommissionRate"), QStringLiteral("Komisyon Oranı belirtilmemiş!"));
    return DocumentCheck::passed();
}
