// The VAT-off invoice document without its window: exact totals, the checks
// in the clerk's order, and save, update, refusals and delete against the
// local service.

#include "ChoiceLists.h"
#include "IVelstor.h"
#include "LoggedInService.h"
#include "VatoffInvoiceDocument.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <cmath>

namespace {

// Builds one grid line with only the fields the totals and checks read. Product id defaults to 1.
// The totals rows pass 0 for a code the lookup did not find, which keeps that line out of
// InvoiceProducts while its amounts still count.
R_Data line(const QString &code, double quantity, double price, int vat, int specialVat = 0, int productId = 1)
{
    R_Data l;
    l.ProductId = productId;
    l.ProductCode = code;
    l.ProductQuantity = quantity;
    l.ProductUnitPrice = price;
    l.ProductVatRate = vat;
    l.ProductSpecialVatRate = specialVat;
    return l;
}

// Formats the amount with two places and a dot, whatever the locale, so stored doubles are
// compared as their kuruş text; 130.0 gives "130.00" and 10.805292 gives "10.81".
QString kurus(double amount)
{
    return QString::number(amount, 'f', 2);
}

// A header the checks accept.
void fillHeader(TVatoffInvoice &invoice, const QString &number)
{
    // A leaving date one day after the invoice date keeps the date-order check passing.
    // Nationality and customs gate are set to 1 here; typeInvoice replaces them with the first
    // real choices.
    invoice.InvoiceDate = QDate::currentDate();
    invoice.LeavingDate = QDate::currentDate().addDays(1);
    invoice.InvoiceSerial = QStringLiteral("VD");
    invoice.InvoiceNo = number;
    invoice.TouristNameSurname = QStringLiteral("ANNA BERG");
    invoice.TouristNationalityId = 1;
    invoice.CustomId = 1;
}

} // namespace

class TestVatoffDocument : public QObject
{
    Q_OBJECT

    LoggedInService m_service;
    // Each saving test takes the next number, so the only reuse is the duplicate step, which
    // repeats a number on purpose.
    int m_nextNumber = 920001;

    // A first choice of a definition kind, as the window's combos offer it.
    int firstDefinition(int kind)
    {
        // An empty list gives -1. The nationality and gate rows of checks_data show that the
        // checks treat -1 as no choice.
        TRecordStringList list;
        FillDefinitionList(list, kind, -1);
        return list.records.isEmpty() ? -1 : list.records.first().value<TDefinition>().xID;
    }

    // An invoice the service accepts: header, one product looked up by code.
    bool typeInvoice(VatoffInvoiceDocument &doc, const QString &number)
    {
        // Starts from a cleared document, so a reused document carries no lines or header from
        // before.
        doc.clear();
        fillHeader(doc.record(), number);
        doc.record().TouristNationalityId = firstDefinition(tdUlke);
        doc.record().CustomId = firstDefinition(tdGumruk);
        // The code is set with spaces around it, as a clerk might type it. The lookup then gets
        // the code exactly as the document stored it on the line.
        doc.setLineCode(0, QStringLiteral(" DC001 "));
        // A failed lookup means there is no product line, and no valid invoice can be typed.
        if (!doc.fillLineWithProduct(0, -1, doc.lines().first().ProductCode, -1))
            return false;
        // The looked-up line is copied, changed and set back as a whole. Quantity 2 at 100.5 gives
        // the 201.00 subtotal that the read-back asserts later.
        R_Data typed = doc.lines().first();
        typed.ProductQuantity = 2;
        typed.ProductUnitPrice = 100.5;
        doc.setLine(0, typed);
        // True only when every check passes, so a later save failure must come from the service.
        return doc.check().ok();
    }

    // load() may throw for an id the service rejects. The exception becomes false, so the test can
    // assert the failure and then inspect the document.
    static bool loadsOrFaults(VatoffInvoiceDocument &doc, const QString &id)
    {
        try {
            return doc.load(id);
        } catch (const std::exception &) {
            return false;
        }
    }

    // Reads the stored id with plain SQL on the test's own connection, bypassing the document. An
    // empty string means no row has that number with RecStat 1.
    QString storedIdOf(const QString &number)
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("vatoff-doc"));
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT InvoiceId FROM INVOICE_VATOFF_MASTER WHERE InvoiceNo = ? AND RecStat = 1"));
        q.addBindValue(number);
        return q.exec() && q.next() ? q.value(0).toString() : QString();
    }

    void setState(const QString &number, const QString &assignment)
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("vatoff-doc")));
        // Makes this write wait up to 5000 ms for a lock the service holds, instead of failing at
        // once as busy.
        q.exec(QStringLiteral("PRAGMA busy_timeout = 5000"));
        // The assignment is pasted into the SQL text, so it must be a valid SET list such as
        // InvoiceApproved = 'E'. Only the number is bound.
        QVERIFY(q.prepare(QStringLiteral("UPDATE INVOICE_VATOFF_MASTER SET %1 WHERE InvoiceNo = ? AND RecStat = 1").arg(assignment)));
        q.addBindValue(number);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Exactly one active invoice must carry the number. Otherwise the state change missed, or
        // it hit more than the invoice under test.
        QCOMPARE(q.numRowsAffected(), 1);
    }

private slots:
    void initTestCase()
    {
        QString error;
        // The service must start first. Only then does databasePath() name the file that the
        // direct connection opens.
        QVERIFY2(m_service.start(&error, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")), qPrintable(error));
        // A named connection keeps these queries apart from whatever connection the service uses.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("vatoff-doc"));
        db.setDatabaseName(m_service.service.databasePath());
        QVERIFY(db.open());
    }

    void cleanupTestCase()
    {
        // Closes the connection before removing its name, so the named connection is dropped while
        // nothing still uses it.
        QSqlDatabase::database(QStringLiteral("vatoff-doc")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("vatoff-doc"));
    }

    // The record's totals are rounded once from the exact sums; binary
    // doubles rounded box by box would differ where marked.
    void totals_data()
    {
        QTest::addColumn<QList<R_Data>>("lines");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("vatTotal");
        QTest::addColumn<QString>("grandTotal");
        QTest::addColumn<int>("sent"); // products in the record
        QTest::addColumn<bool>("naiveDiffers");
        // Exact sum 10.0049 gives 10.00 and VAT at 8 % gives 0.800392, so 0.80. The grand total
        // 10.805292 gives 10.81, while the rounded boxes add up to 10.80.
        QTest::newRow("grand total from the unrounded sum")
            << QList<R_Data>{line("TK001", 1, 10.0049, 8)} << "10.00" << "0.80" << "10.81" << 1 << true;
        // Subtotal 2 × 50 = 100. VAT at 20 % is 20, and the 10 % special VAT adds 10 only to the
        // grand total: 130. The naive sum adds both rates into its taxes, so it also reaches 130.
        QTest::newRow("special VAT in the grand total only")
            << QList<R_Data>{line("DC001", 2, 50, 20, 10)} << "100.00" << "20.00" << "130.00" << 1 << false;
        // 0.07 + 0.14 + 0.03 = 0.24. VAT at 18 % is 0.0432, so 0.04. The grand total 0.2832 gives
        // 0.28.
        QTest::newRow("tenths in binary")
            << QList<R_Data>{line("TK001", 0.1, 0.7, 18), line("TK001", 0.2, 0.7, 18), line("DC001", 0.3, 0.1, 18)} << "0.24"
            << "0.04" << "0.28" << 3 << false;
        // A code the service did not find counts but is not sent; a line
        // without a code counts for nothing.
        QTest::newRow("unknown code and empty line")
            << QList<R_Data>{line("ZZ999", 1, 10, 20, 0, 0), line(QString(), 5, 5, 20, 0, 0), line("DC001", 1, 1.005, 0)} << "11.01"
            << "2.00" << "13.01" << 1 << false;
        // Exact 1.005 gives 1.01, and VAT 0.1005 gives 0.10. The grand total 1.1055 gives 1.11.
        // The double closest to 1.005 lies just under it, so the naive subtotal rounds to 1.00 and
        // the naive grand total to 1.10.
        QTest::newRow("half a kuruş") << QList<R_Data>{line("TK001", 1, 1.005, 10)} << "1.01" << "0.10" << "1.11" << 1 << true;
    }

    void totals()
    {
        QFETCH(QList<R_Data>, lines);
        QFETCH(QString, subTotal);
        QFETCH(QString, vatTotal);
        QFETCH(QString, grandTotal);
        QFETCH(int, sent);
        QFETCH(bool, naiveDiffers);
        VatoffInvoiceDocument doc;
        // setLines alone must refresh the record's totals and product list; nothing else is called
        // before they are read.
        doc.setLines(lines);
        const TVatoffInvoice &invoice = doc.record();
        QCOMPARE(kurus(invoice.InvoiceTotal), subTotal);
        QCOMPARE(kurus(invoice.InvoiceVatTotal), vatTotal);
        QCOMPARE(kurus(invoice.InvoiceGrandTotal), grandTotal);
        // Only lines with a product go into InvoiceProducts, so the unknown-code row sends one of
        // its three lines.
        QCOMPARE(invoice.InvoiceProducts.size(), sent);
        // The Decimal grand total, rounded at two places, must read the same as the record's
        // double.
        QCOMPARE(doc.totals().grandTotal().rounded(2).toText(), grandTotal);

        // Recomputes with plain doubles, skipping lines without a code. VAT and special VAT are
        // summed together, and the subtotal and taxes are rounded apart, which shows where
        // box-by-box rounding would differ.
        double naiveSub = 0;
        double naiveTaxes = 0;
        for (const R_Data &l : lines) {
            if (l.ProductCode.trimmed().isEmpty())
                continue;
            naiveSub += l.ProductQuantity * l.ProductUnitPrice;
            naiveTaxes += l.ProductQuantity * l.ProductUnitPrice * (l.ProductVatRate + l.ProductSpecialVatRate) / 100;
        }
        auto round = [](double v) { return std::floor(v * 100 + 0.5) / 100; };
        // The assertion also holds when naiveDiffers is false, so the rows where doubles happen to
        // agree are kept honest too.
        QCOMPARE(kurus(round(naiveSub) + round(naiveTaxes)) != grandTotal, naiveDiffers);
    }

    // Lines follow every change: deleting the only line leaves one empty line.
    void linesKeepOneToTypeInto()
    {
        // A new document already holds one empty line to type into.
        VatoffInvoiceDocument doc;
        QCOMPARE(doc.lines().size(), 1);
        doc.setLines({line("DC001", 1, 10, 20), line("TK001", 2, 5, 10)});
        QCOMPARE(kurus(doc.record().InvoiceGrandTotal), QStringLiteral("23.00"));
        doc.removeLine(0);
        QCOMPARE(doc.lines().size(), 1);
        QCOMPARE(kurus(doc.record().InvoiceGrandTotal), QStringLiteral("11.00"));
        doc.removeLine(0);
        QCOMPARE(doc.lines().size(), 1);
        // Removing the last line resets it to a default R_Data, not to the removed line's data.
        QCOMPARE(doc.lines().first(), R_Data{});
        QVERIFY(doc.record().InvoiceProducts.isEmpty());
        // A note only for a line with a product; the printed name carries it.
        R_Data jacket = line("DC001", 1, 10, 20);
        doc.setLines({jacket});
        // This line has a code and a product id but no ProductName, and the test expects the note
        // to be dropped. Once a name is set, the note is appended after a space.
        doc.setLineNote(0, QStringLiteral("MAVİ"));
        QVERIFY(doc.lines().first().ProductNote.isEmpty());
        jacket.ProductName = jacket.ProductNameOrginal = QStringLiteral("CEKET");
        doc.setLines({jacket});
        doc.setLineNote(0, QStringLiteral("MAVİ"));
        QCOMPARE(doc.lines().first().ProductName, QStringLiteral("CEKET MAVİ"));
        QCOMPARE(doc.record().InvoiceProducts.first().ProductNote, QStringLiteral("MAVİ"));
    }

    // The first broken rule wins, with the field the window focuses.
    void checks_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("line");
        // line is the 0-based grid row the window moves to, or -1 when the problem is not in a
        // line. An empty field and message mean the check passes.
        QTest::newRow("no lines") << "no lines" << "Fatura satırları" << "Alan boş olamaz: Fatura satırları" << 0;
        // 0.004 shows as 0,00 at two places, so it counts as a missing quantity.
        QTest::newRow("quantity on the second line") << "no quantity" << "Miktar" << "Alan boş olamaz: Miktar" << 1;
        QTest::newRow("price") << "no price" << "Birim Fiyat" << "Alan boş olamaz: Birim Fiyat" << 1;
        QTest::newRow("lines without product are not checked") << "productless line" << "" << "" << -1;
        QTest::newRow("date") << "no date" << "Fatura Tarihi" << "Alan boş olamaz: Fatura Tarihi" << -1;
        QTest::newRow("leaving before invoice")
            << "leaving early" << "Fatura Tarihi" << "Fatura Tarihi Çıkış Tarihinden sonra olamaz!" << -1;
        QTest::newRow("leaving the same day") << "leaving today" << "" << "" << -1;
        QTest::newRow("serial") << "no serial" << "Fatura Seri" << "Alan boş olamaz: Fatura Seri" << -1;
        QTest::newRow("number") << "no number" << "Fatura No" << "Alan boş olamaz: Fatura No" << -1;
        QTest::newRow("number 0 is a number") << "number 0" << "" << "" << -1;
        QTest::newRow("tourist") << "no tourist" << "Turist Adı Soyadı" << "Alan boş olamaz: Turist Adı Soyadı" << -1;
        QTest::newRow("nationality") << "no nationality" << "Uyruğu" << "Alan boş olamaz: Uyruğu" << -1;
        QTest::newRow("customs gate") << "no gate" << "Gümrük Kapısı" << "Alan boş olamaz: Gümrük Kapısı" << -1;
        QTest::newRow("shop") << "no shop" << "Şube" << "Lütfen şube seçimi yapınız!" << -1;
        QTest::newRow("company user needs no shop") << "no shop, company user" << "" << "" << -1;
        // The amount rule the service applies as well.
        QTest::newRow("line over the bound")
            << "1e8 x 1e9" << "Fatura satırları" << "2. satır: Satır tutarı 1.000.000.000.000,00 TL tutarını aşamaz!" << 1;
        // 1.005 needs three decimals, one more than quantities allow.
        QTest::newRow("quantity with three decimals") << "quantity 1.005" << "Fatura satırları"
            << "1. satır: Miktar sıfırdan büyük olmalı ve en fazla 2 ondalık basamak içerebilir!" << 0;
        // 5.00005 needs five decimals, one more than prices allow.
        QTest::newRow("price with five decimals") << "price 0.00005" << "Fatura satırları"
            << "2. satır: Birim fiyat sıfırdan büyük olmalı ve en fazla 4 ondalık basamak içerebilir!" << 1;
    }

    void checks()
    {
        QFETCH(QString, change);
        QFETCH(QString, field);
        QFETCH(QString, message);
        QFETCH(int, line);
        VatoffInvoiceDocument doc;
        TVatoffInvoice &invoice = doc.record();
        // Starts from a header and two lines that pass every check; each row breaks one thing.
        fillHeader(invoice, QStringLiteral("1"));
        // The shop is set, and a shop is required, so the shop rule fails only when a row clears
        // ShopId.
        invoice.ShopId = 5;
        QList<R_Data> lines{::line("DC001", 1, 10, 20), ::line("TK001", 2, 5, 10)};
        doc.setShopRequired(true);
        if (change == QLatin1String("no lines"))
            lines = {};
        else if (change == QLatin1String("no quantity"))
            lines[1].ProductQuantity = 0.004; // 0,00 with two places
        else if (change == QLatin1String("no price"))
            lines[1].ProductUnitPrice = -1;
        else if (change == QLatin1String("productless line"))
            lines.append(::line("ZZ999", 0, 0, 0, 0, 0));
        else if (change == QLatin1String("no date"))
            invoice.InvoiceDate = QDate();
        else if (change == QLatin1String("leaving early"))
            invoice.LeavingDate = invoice.InvoiceDate.addDays(-1);
        else if (change == QLatin1String("leaving today"))
            invoice.LeavingDate = invoice.InvoiceDate;
        else if (change == QLatin1String("no serial"))
            invoice.InvoiceSerial = QStringLiteral("  ");
        else if (change == QLatin1String("no number"))
            invoice.InvoiceNo.clear();
        else if (change == QLatin1String("number 0"))
            invoice.InvoiceNo = QStringLiteral("0");
        else if (change == QLatin1String("no tourist"))
            invoice.TouristNameSurname.clear();
        else if (change == QLatin1String("no nationality"))
            invoice.TouristNationalityId = -1;
        else if (change == QLatin1String("no gate"))
            invoice.CustomId = -1;
        else if (change.startsWith(QLatin1String("no shop")))
            invoice.ShopId = -1;
        // The second chain runs after the first. "no shop, company user" has its ShopId cleared by
        // the startsWith branch above, and its requirement is then turned off.
        if (change == QLatin1String("no shop, company user"))
            doc.setShopRequired(false);
        else if (change == QLatin1String("1e8 x 1e9")) {
            lines[1].ProductQuantity = 1e8;
            lines[1].ProductUnitPrice = 1e9;
        } else if (change == QLatin1String("quantity 1.005"))
            lines[0].ProductQuantity = 1.005;
        else if (change == QLatin1String("price 0.00005"))
            lines[1].ProductUnitPrice = 5.00005;
        // Lines are set after every header change, so the check sees the final header and lines
        // together.
        doc.setLines(lines);
        const DocumentCheck problem = doc.check();
        QCOMPARE(problem.field, field);
        QCOMPARE(problem.message, message);
        QCOMPARE(problem.line, line);
    }

    // New ("S"), read back, changed ("U"), refused with the service's codes
    // in their texts, and deleted ("D").
    void storesThroughTheService()
    {
        VatoffInvoiceDocument doc;
        const QString number = QString::number(m_nextNumber++);
        QVERIFY(typeInvoice(doc, number));
        // An invoice typed without a load is new, so save() creates it.
        QVERIFY(!doc.isUpdate());
        const DocumentResult saved = doc.save();
        QVERIFY2(saved.ok(), qPrintable(saved.text));
        // The id is read from the database, since the test needs it to load the invoice back.
        const QString id = storedIdOf(number);
        QVERIFY(!id.isEmpty());

        // The service faults for an id it does not know; the document stays new.
        VatoffInvoiceDocument loaded;
        QVERIFY(!loadsOrFaults(loaded, QStringLiteral("NO-SUCH-INVOICE")));
        QVERIFY(!loaded.isUpdate());
        // The failed load must leave the record equal to the blank invoice, not partly filled.
        QCOMPARE(loaded.record(), VatoffInvoiceDocument::blankInvoice());
        QVERIFY(loaded.load(id));
        QVERIFY(loaded.isUpdate());
        // Right after a load, nothing counts as changed.
        QVERIFY(!loaded.changedSinceLoad());
        QCOMPARE(loaded.lines().size(), 1);
        QCOMPARE(loaded.lines().first().ProductCode, QStringLiteral("DC001"));
        // 2 × 100.5 = 201.00, read back from the service.
        QCOMPARE(kurus(loaded.record().InvoiceTotal), QStringLiteral("201.00"));
        QCOMPARE(loaded.record().InvoiceGrandTotal, doc.record().InvoiceGrandTotal);

        loaded.record().TouristNameSurname = QStringLiteral("ANNA LIND");
        // A direct edit of the record counts as a change, and a successful save resets that state.
        QVERIFY(loaded.changedSinceLoad());
        QVERIFY(loaded.save().ok());
        QVERIFY(!loaded.changedSinceLoad());
        // A fresh document, so the new name must come from the service and not from memory.
        VatoffInvoiceDocument again;
        QVERIFY(again.load(id));
        QCOMPARE(again.record().TouristNameSurname, QStringLiteral("ANNA LIND"));

        // The same number once more: refused, the document keeps its entries.
        VatoffInvoiceDocument duplicate;
        // Types the same number again; this passes the local checks, so the refusal can only come
        // from the service.
        QVERIFY(typeInvoice(duplicate, number));
        const DocumentResult taken = duplicate.save();
        QCOMPARE(taken.code, 2);
        QCOMPARE(taken.text, QStringLiteral("Fatura numarası sistemde mevcut. Kayıt yapamazsınız!"));
        QCOMPARE(duplicate.record().InvoiceNo, number);

        // Marks the stored invoice approved behind the service's back. Both the update and the
        // delete must then be refused.
        setState(number, QStringLiteral("InvoiceApproved = 'E'"));
        QVERIFY(again.load(id));
        QCOMPARE(again.save().text, QStringLiteral("Fatura onaylanmıştır! Güncellenemez!"));
        QCOMPARE(again.remove().text, QStringLiteral("Fatura onaylanmıştır! Silinemez!"));
        // Setting the state back lets the delete go through.
        setState(number, QStringLiteral("InvoiceApproved = 'B'"));

        QVERIFY(again.remove().ok());
        QVERIFY(storedIdOf(number).isEmpty());
        // A failed load of the deleted id leaves the earlier loaded document untouched.
        QVERIFY(!loadsOrFaults(loaded, id));
        QCOMPARE(loaded.record().TouristNameSurname, QStringLiteral("ANNA LIND")); // as it was
    }

    // The service's date rule comes back as its text.
    void tooOldIsRefused()
    {
        VatoffInvoiceDocument doc;
        QVERIFY(typeInvoice(doc, QString::number(m_nextNumber++)));
        // 100 days back passes the document's own checks but exceeds the service's 90-day limit,
        // so code 12 comes from the service.
        doc.record().InvoiceDate = QDate::currentDate().addDays(-100);
        const DocumentResult result = doc.save();
        QCOMPARE(result.code, 12);
        QCOMPARE(result.text, QStringLiteral("Fatura tarihi bugunden max 90 gün önce olarak belirlenebilir!"));
    }
};

QTEST_GUILESS_MAIN(TestVatoffDocument)
#include "tst_vatoff_document.moc"
