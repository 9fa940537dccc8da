// The document base: new/update state, the loaded copy and the operation
// letters, over a record kept by a store in memory.
#include "Document.h"

#include <QMap>
#include <QTest>

namespace {

struct Note
{
    QString id;
    QString text;
    bool operator==(const Note &) const = default;
};

// Keeps saved notes in a map keyed by id and records every operation letter passed to store.
// refuseWith, when non-zero, makes store return that code after the letter has been recorded.
class NoteDocument : public Document<Note>
{
public:
    QMap<QString, Note> stored;
    QStringList sent; // the operation letters, in order
    int refuseWith = 0;

    // An empty or whitespace-only text fails and names the field "Metin", which checkNamesTheField
    // reads back.
    DocumentCheck check() const override
    {
        if (record().text.trimmed().isEmpty())
            return DocumentCheck::failed(QStringLiteral("Metin"), QStringLiteral("Alan boş olamaz: Metin"));
        return DocumentCheck::passed();
    }
    QString resultText(int code, DocumentOperation operation) const override
    {
        // Code 9 gets its own text for each operation; any other code falls through to the base,
        // which for 4 gives the generic message checked in refusalKeepsTheRecordAndSaysWhy.
        if (code == 9)
            return operation == DocumentOperation::Delete ? QStringLiteral("silinemez") : QStringLiteral("değiştirilemez");
        return Document<Note>::resultText(code, operation);
    }

protected:
    // Supplies what clear() puts into the record; the test expects text "yeni" right after clear.
    Note blankRecord() const override { return {QString(), QStringLiteral("yeni")}; }
    std::optional<Note> fetch(const QString &id) override
    {
        if (!stored.contains(id))
            return std::nullopt;
        return stored.value(id);
    }
    int store(const Note &note, DocumentOperation operation) override
    {
        // The letter is appended before the refusal check, so a refused call still shows up in
        // sent.
        sent.append(documentOperationCode(operation));
        if (refuseWith)
            return refuseWith;
        if (operation == DocumentOperation::Delete)
            stored.remove(note.id);
        else
            stored.insert(note.id, note);
        return 0;
    }
};

} // namespace

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void newDocumentIsSavedWithSThenUpdatedAfterLoad()
    {
        NoteDocument doc;
        doc.clear();
        // A cleared document is not an update. Assigning a record marks it changed since load, and
        // a successful save clears that mark, so the saved record counts as the loaded copy.
        QVERIFY(!doc.isUpdate());
        QCOMPARE(doc.record().text, QStringLiteral("yeni"));
        QVERIFY(!doc.changedSinceLoad());
        doc.record() = {QStringLiteral("7"), QStringLiteral("ilk")};
        QVERIFY(doc.changedSinceLoad());
        QVERIFY(doc.save().ok());
        QVERIFY(!doc.changedSinceLoad());

        NoteDocument other;
        other.stored = doc.stored;
        // An id the store lacks makes load return false and leaves the document new.
        QVERIFY(!other.load(QStringLiteral("8")));
        QVERIFY(!other.isUpdate());
        QVERIFY(other.load(QStringLiteral("7")));
        QVERIFY(other.isUpdate());
        QCOMPARE(other.record().text, QStringLiteral("ilk"));
        other.record().text = QStringLiteral("ikinci");
        QVERIFY(other.save().ok());
        QVERIFY(other.remove().ok());
        // doc saved a record it never loaded, so the base sent S. other loaded first, so its save
        // went as U and its remove as D.
        QCOMPARE(doc.sent, QStringList{QStringLiteral("S")});
        QCOMPARE(other.sent, (QStringList{QStringLiteral("U"), QStringLiteral("D")}));
        QVERIFY(other.stored.isEmpty());
    }

    void refusalKeepsTheRecordAndSaysWhy()
    {
        NoteDocument doc;
        doc.stored.insert(QStringLiteral("1"), {QStringLiteral("1"), QStringLiteral("eski")});
        QVERIFY(doc.load(QStringLiteral("1")));
        doc.record().text = QStringLiteral("değişti");
        doc.refuseWith = 9;
        const DocumentResult refused = doc.save();
        QCOMPARE(refused.code, 9);
        QCOMPARE(refused.text, QStringLiteral("değiştirilemez"));
        QCOMPARE(doc.record().text, QStringLiteral("değişti"));
        // A refused save keeps the edited text and the changed-since-load mark, so nothing the
        // user typed is lost.
        QVERIFY(doc.changedSinceLoad());
        QCOMPARE(doc.remove().text, QStringLiteral("silinemez"));
        doc.refuseWith = 4;
        QCOMPARE(doc.save().text, QStringLiteral("İşlem yapılamadı! (Sonuç: 4)"));
    }

    void newDocumentHasNothingToDelete()
    {
        NoteDocument doc;
        doc.clear();
        // Removing a document that was never loaded fails without calling store, which is why sent
        // stays empty.
        QVERIFY(!doc.remove().ok());
        QVERIFY(doc.sent.isEmpty());
    }

    void checkNamesTheField()
    {
        NoteDocument doc;
        doc.clear();
        QVERIFY(doc.check().ok());
        doc.record().text = QStringLiteral("  ");
        const DocumentCheck problem = doc.check();
        QVERIFY(!problem.ok());
        QCOMPARE(problem.field, QStringLiteral("Metin"));
    }
};

QTEST_GUILESS_MAIN(TestDocument)
#include "tst_document.moc"
