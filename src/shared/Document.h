#pragma once

// Document objects: where a record window's rules live.
//
// A document window (an invoice, a refund, an instruction, a delivery, a
// summary) is two classes:
//
//   the document  - a plain class, no widget anywhere in it, that owns
//                   * the record and its lines: one copy, the only one;
//                   * the new/update state (isUpdate) and the copy as it was
//                     loaded, so "changed since load" is one comparison;
//                   * the totals, in exact Decimal, recomputed from the lines;
//                   * the checks: check() returns the first problem as the
//                     field's caption and the Turkish message, never a box;
//                   * the service calls: load by id, store with "S" (new),
//                     "U" (update) and "D" (delete), and any look-up the
//                     rules need (a product by code, a rate by date);
//                   * the meaning of each result code as the Turkish text
//                     the clerk reads (resultText).
//   the window    - the MdiChildWindow subclass, which keeps
//                   * the layout, the objectNames and the Parts' public names;
//                   * the binding: RecordForm::toForm(document.record(), this)
//                     shows the document, RecordForm::fromForm(this, ...)
//                     writes the controls back into it; the grid edits the
//                     document's lines through a RecordTableModel;
//                   * keys, rights, focus and message boxes (Dialogs);
//                   * callService() around every document call that reaches
//                     the service, so a failure is reported once, the same way.
//
// The window reads and writes the document; the document never reads a
// widget. Reading the form therefore never changes what the form shows, and a
// test drives every rule of the document without opening a window.
//
// Worked example: VatoffInvoiceDocument (src/documents/) under
// TVatoffInvoiceForm. Its window calls, on F2:
//
//     RecordForm::fromForm(this, doc.record());          // controls -> record
//     if (const DocumentCheck problem = doc.check(); !problem.ok())
//         return showProblem(problem);                   // focus + Dialogs
//     DocumentResult result;
//     if (!callService(this, [&] { result = doc.save(); }))
//         return;                                        // already reported
//     if (!result.ok())
//         Dialogs::error(this, "Hata!!!", result.text);  // entries kept
//
// RefundDocument (src/taxfree/) under the cash and agency refund windows is
// the same pattern for a record without lines. Lines: the document owns them
// and the grid edits them in place through DocumentLineModel. Binding: a
// control whose text does not read as a number is never saved as 0
// (RecordForm::fromForm lists it; the window refuses the save naming it), and
// each window lists the record fields it leaves unbound on purpose, which a
// test compares with RecordForm::boundFields.
//
// A new document class derives from Document<TItsRecord> and fills in the
// hooks below: blankRecord() (what "Yeni" shows), fetch() and store() (the
// service calls), check() and resultText(). Keep the rules there, and keep
// the window to what a user sees.

#include <QString>

#include <optional>

// What the service is asked to do with a document.
enum class DocumentOperation { Save, Update, Delete };

// The operation's letter on the wire: "S", "U" or "D".
QString documentOperationCode(DocumentOperation operation);

// The first problem a check found: the field's caption as the clerk knows it
// ("Fatura Tarihi") and the message to show. An empty message means none.
struct DocumentCheck
{
    QString field;
    QString message;
    int line = -1; // the line the problem is on, for a rule of the lines

    bool ok() const { return message.isEmpty(); }
    static DocumentCheck passed() { return {}; }
    static DocumentCheck failed(const QString &field, const QString &message, int line = -1)
    {
        return {field, message, line};
    }
};

// What the service said to a save, update or delete: its code (0 is done)
// and, for a refusal, the text to show.
struct DocumentResult
{
    int code = 0;
    QString text;

    bool ok() const { return code == 0; }
};

template <typename Record> class Document
{
public:
    virtual ~Document() = default;

    const Record &record() const { return m_record; }
    Record &record() { return m_record; }

    // True once a stored document was loaded. A saved new document stays new
    // (the service gives it its id), so windows start afresh after saving one.
    // (A reference, so a window can keep the public isUpdate field its
    // openers read as a view of this one.)
    const bool &isUpdate() const { return m_isUpdate; }
    // The record as it was loaded or last stored.
    const Record &loaded() const { return m_loaded; }
    bool changedSinceLoad() const { return !(m_record == m_loaded); }

    // The record as it stands counts as the loaded one: for a window that
    // shows a loaded record and reads it back in its own forms (a time as
    // "hh:mm", a choice it does not offer as none), so that only the clerk's
    // changes count as changes.
    void keepAsLoaded() { m_loaded = m_record; }

    // A new, empty document.
    void clear()
    {
        m_record = blankRecord();
        m_loaded = m_record;
        m_isUpdate = false;
        cleared();
    }

    // Reads the stored document; false (and the document as it was) when the
    // service has none of that id. Service failures throw, for callService.
    bool load(const QString &id)
    {
        std::optional<Record> found = fetch(id);
        if (!found)
            return false;
        m_record = *found;
        loadedRecord();
        m_loaded = m_record;
        m_isUpdate = true;
        return true;
    }

    // Stores the document as new ("S") or as a change ("U"), whichever it is.
    DocumentResult save() { return storeWith(m_isUpdate ? DocumentOperation::Update : DocumentOperation::Save); }

    // Deletes the stored document ("D"); a new one has nothing to delete.
    DocumentResult remove()
    {
        if (!m_isUpdate)
            return {-1, QString()};
        return storeWith(DocumentOperation::Delete);
    }

    // The first rule the document breaks, or passed(). Windows call it before
    // save(); save() itself does not, so a window may add its own checks.
    virtual DocumentCheck check() const { return DocumentCheck::passed(); }

    // The clerk's text for a result code of an operation; empty for 0.
    virtual QString resultText(int code, DocumentOperation operation) const
    {
        Q_UNUSED(operation);
        return code == 0 ? QString() : QStringLiteral("İşlem yapılamadı! (Sonuç: %1)").arg(code);
    }

protected:
    // What a new document holds.
    virtual Record blankRecord() const = 0;
    // The stored record of that id, or nothing.
    virtual std::optional<Record> fetch(const QString &id) = 0;
    // Sends the record with the operation; the service's result code.
    virtual int store(const Record &record, DocumentOperation operation) = 0;
    // Called after clear() and after a load put a record in place (before it
    // is kept as the loaded copy): rebuild lines, recompute totals.
    virtual void cleared() {}
    virtual void loadedRecord() {}

    // Sets the record as stored without asking the service (an opener that
    // already holds it).
    void adoptStored(const Record &record)
    {
        m_record = record;
        m_loaded = record;
        m_isUpdate = true;
    }

private:
    DocumentResult storeWith(DocumentOperation operation)
    {
        DocumentResult result;
        result.code = store(m_record, operation);
        result.text = resultText(result.code, operation);
        if (result.ok() && operation != DocumentOperation::Delete)
            m_loaded = m_record;
        return result;
    }

    Record m_record{};
    Record m_loaded{};
    bool m_isUpdate = false;
};
