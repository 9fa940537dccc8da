/*
 * Tests the workbook writer and the lookup-list export against pages served from memory, then
 * reads each file back to check cells, formats, widths and file modes. Records are built with
 * fixed values, so every row shows which record it came from. Each test drives writeListWorkbook,
 * exportLookUpList or the window's GenerateXLS, then checks three things: the requests the stub
 * saw, the dialogs Dialogs recorded in test mode, and the workbook contents. initTestCase fixes
 * the locale and test mode before any test, and init clears the recorded dialogs so each test
 * counts only its own. Every file goes into one temporary directory owned by the test object.
 */
#include "BusyWindow.h"
#include "ListExport.h"
#include "SheetExport.h"
#include "StubPageSource.h"
#include "TLookUpForm.h"
#include "XlsxWriter.h"
#include "../common/WorkbookReader.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <sys/stat.h>

namespace {

// Builds one invoice whose id is n and whose number is 1000 + n, with every other field fixed; for
// example n = 73 gives number "1073", so a row's number cell shows its record and its order.
TVatoffInvoiceList invoice(int n)
{
    TVatoffInvoiceList i;
    i.InvoiceId = QString::number(n);
    i.InvoiceSerial = QStringLiteral("A");
    i.InvoiceNo = QString::number(1000 + n);
    i.InvoiceDate = QDate(2024, 3, 5);
    i.InvoiceTotal = 12345.678;
    i.InvoiceApproved = QStringLiteral("E");
    i.InvoicePrinted = QStringLiteral("H");
    return i;
}

// Returns records numbered 1..count in order; a count of 0 gives an empty list, which the stub
// serves as an empty first page.
QList<TVatoffInvoiceList> invoices(int count)
{
    QList<TVatoffInvoiceList> list;
    for (int n = 1; n <= count; ++n)
        list.append(invoice(n));
    return list;
}

// The sheet as stored, for what a reader would smooth over.
QByteArray sheetXml(const QString &path)
{
    // Runs the configured Python interpreter to print the first worksheet's XML straight from the
    // zip. It waits at most 60 seconds and returns whatever reached stdout, so a failed start
    // gives an empty array.
    QProcess python;
    python.start(QStringLiteral(QELT_PYTHON),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read("
                                 "'xl/worksheets/sheet1.xml').decode())"),
                  path});
    python.waitForFinished(60000);
    return python.readAllStandardOutput();
}

// Only the lookup type is set; every other field keeps its default, so the export's own paging
// decides the record range.
LookUpPageRequest requestOf(int kind)
{
    LookUpPageRequest request;
    request.LookUpType = kind;
    return request;
}

} // namespace

// The workbook writer and the list export, with pages served from memory and
// the files read back by openpyxl.
class TestExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set once, before any export runs, so every test writes under the same Turkish default
        // locale.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // In test mode a file dialog returns the name queued by queueFileName, or nothing if none
        // is queued, and message boxes are recorded in shown() instead of being displayed.
        Dialogs::setTestMode(true);
        QVERIFY(m_dir.isValid());
    }
    // Runs before each test so the dialog counts below see only that test's messages.
    void init() { Dialogs::clearShown(); }

    void writerKeepsValuesAndLook()
    {
        // With umask 027 a file created with mode 0666 ends up 0640, which the check below
        // expects; the guard puts the old mask back even when a check returns early.
        const mode_t umaskBefore = ::umask(027);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        const QString path = m_dir.filePath(QStringLiteral("writer.xlsx"));
        {
            // The writer lives in this block, so it is closed and destroyed before the file is
            // checked on disk.
            XlsxWriter writer(path, QStringLiteral("Sayfa1"));
            QVERIFY(writer.isOpen());
            writer.writeText(0, 0, QStringLiteral("Firma Adı"), XlsxWriter::Style::Header);
            writer.writeText(0, 1, QStringLiteral("Tutar"), XlsxWriter::Style::Header);
            writer.writeText(1, 0, QStringLiteral("ÇİĞDEM ŞAHİN İÇ VE DIŞ TİCARET LTD. ŞTİ."));
            writer.writeNumber(1, 1, 1234.5678, XlsxWriter::Style::Amount);
            // Written with no style, to check a whole number comes back as a number.
            writer.writeInteger(2, 1, 42);
            writer.writeNumber(3, 1, 32.12345, XlsxWriter::Style::Rate);
            // Sizes columns A and B from their longest content, which the width checks at the end
            // rely on.
            writer.fitColumns(0, 1);
            QString error;
            QVERIFY2(writer.close(&error), qPrintable(error));
        }
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0640)); // the user's umask, not a private part file's 0600
        const QJsonObject book = readWorkbook(path);
        QCOMPARE(book.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Sayfa1"));
        QCOMPARE(rowOf(book, 1).at(0).toString(), QStringLiteral("ÇİĞDEM ŞAHİN İÇ VE DIŞ TİCARET LTD. ŞTİ."));
        QCOMPARE(rowOf(book, 1).at(1).toDouble(), 1234.5678); // the number, not its text
        QCOMPARE(rowOf(book, 2).at(1).toInt(), 42);
        const QJsonArray formats = book.value(QStringLiteral("formats")).toArray();
        // Formats are indexed by row, then column: row 1, column B has the Amount style, with two
        // decimals.
        QCOMPARE(formats.at(1).toArray().at(1).toString(), QStringLiteral("#,##0.00"));
        // Row 3, column B has the Rate style, with four decimals.
        QCOMPARE(formats.at(3).toArray().at(1).toString(), QStringLiteral("#,##0.0000"));
        const QJsonObject header = book.value(QStringLiteral("header")).toObject();
        QVERIFY(header.value(QStringLiteral("bold")).toBool());
        QCOMPARE(header.value(QStringLiteral("fill")).toString(), QStringLiteral("FFFFFF00"));
        QCOMPARE(header.value(QStringLiteral("border")).toString(), QStringLiteral("thin"));
        QCOMPARE(header.value(QStringLiteral("align")).toString(), QStringLiteral("center"));
        QCOMPARE(header.value(QStringLiteral("valign")).toString(), QStringLiteral("center"));
        // The long name gets a wide column, the short header a narrow one.
        const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
        QVERIFY(widths.value(QStringLiteral("A")).toDouble() > 40);
        QVERIFY(widths.value(QStringLiteral("B")).toDouble() < 15);
    }

    void pagesUntilAnEmptyOne_data()
    {
        // The page size is 50, as the 101..150 window below shows. The export asks until a page
        // comes back empty, so requests are the full pages, plus any short page, plus one empty
        // page: 73 records give 50, 23, then empty, which is 3 requests.
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("requests");
        QTest::newRow("none: header alone") << 0 << 1;
        QTest::newRow("exactly one page") << 50 << 2;
        QTest::newRow("a short last page") << 73 << 3;
    }
    void pagesUntilAnEmptyOne()
    {
        QFETCH(int, records);
        QFETCH(int, requests);
        StubPageSource<TVatoffInvoiceList> source(invoices(records));
        LookUpPageRequest request = requestOf(lkVatoffInvoices);
        // The window's own range is set on purpose; the check that the first request starts at 1
        // shows the export pages from the start regardless.
        request.SearchParams.RecordFrom = 101; // where the window happens to be
        request.SearchParams.RecordTo = 150;
        const QString path = m_dir.filePath(QStringLiteral("pages.xlsx"));
        QList<int> progress;
        ExportControl control;
        // Called once per page that held records, so the empty closing page adds no entry.
        control.progress = [&](int count) { progress.append(count); };
        const ExportOutcome outcome = writeListWorkbook(source, request, path, control);
        QVERIFY2(outcome.written, qPrintable(outcome.error));
        QCOMPARE(outcome.records, records);
        QCOMPARE(source.requests.size(), requests);
        QCOMPARE(source.requests.first().SearchParams.RecordFrom, 1);
        QCOMPARE(progress.size(), requests - 1); // once per page with records
        const QJsonArray rows = readWorkbook(path).value(QStringLiteral("rows")).toArray();
        // One header row, then one row per record.
        QCOMPARE(rows.size(), records + 1);
        if (records > 0)
            QCOMPARE(rows.last().toArray().at(1).toString(), QString::number(1000 + records));
    }

    void invoiceSheetLayout()
    {
        StubPageSource<TVatoffInvoiceList> source({invoice(1)});
        const QString path = m_dir.filePath(QStringLiteral("invoices.xlsx"));
        QVERIFY(writeListWorkbook(source, requestOf(lkVatoffInvoices), path).written);
        const QJsonObject book = readWorkbook(path);
        const QJsonArray header = rowOf(book, 0);
        const QJsonArray row = rowOf(book, 1);
        // The invoice layout has 33 columns: the date is column 4, the base amount column 13 and
        // the printed flag column 32.
        QCOMPARE(header.size(), 33);
        QCOMPARE(header.at(0).toString(), QStringLiteral("Fatura Seri"));
        QCOMPARE(header.at(13).toString(), QStringLiteral("Matrah"));
        QCOMPARE(header.at(32).toString(), QStringLiteral("Basıldı"));
        // A real date cell, shown day first.
        QCOMPARE(row.at(4).toString(), QStringLiteral("2024-03-05 00:00:00"));
        QCOMPARE(book.value(QStringLiteral("formats")).toArray().at(1).toArray().at(4).toString(),
                 QStringLiteral("dd.mm.yyyy"));
        QCOMPARE(row.at(13).toDouble(), 12345.678);
        QCOMPARE(book.value(QStringLiteral("formats")).toArray().at(1).toArray().at(13).toString(),
                 QStringLiteral("#,##0.00"));
        // The stored approval "E" appears as a caption, while the printed flag "H" in column 32 is
        // written as stored.
        QCOMPARE(row.at(24).toString(), QStringLiteral("Onaylı"));
        QCOMPARE(row.at(32).toString(), QStringLiteral("H"));
    }

    void headersOfTheSpecialInvoiceLists_data()
    {
        // Lookup kinds are plain ints here; each row gives the first two captions expected for
        // that kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("special invoices") << 2 << QStringList{"BASIM_YAPILDI", "IMALATCI_UNVANI"};
        QTest::newRow("instructions") << 5 << QStringList{"DABBasildi", "DABTalimatNo"};
        QTest::newRow("open invoices") << 6 << QStringList{"OFTTarihi", "OFTSeri"};
        QTest::newRow("payments") << 11 << QStringList{"İşlem No", "İşlem Tarihi"};
        QTest::newRow("deliveries") << 12 << QStringList{"İşlem Tarihi", "Firma"};
    }
    void headersOfTheSpecialInvoiceLists()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, first);
        const QList<RecordColumn> layout = lookUpExportLayout(kind);
        QCOMPARE(layout.at(0).caption, first.at(0));
        QCOMPARE(layout.at(1).caption, first.at(1));
        // Column counts keyed by the same kinds as the data rows; a kind missing from the hash
        // would expect 0.
        const QHash<int, int> sizes = {{2, 30}, {5, 8}, {6, 8}, {11, 23}, {12, 9}};
        QCOMPARE(layout.size(), sizes.value(kind));
    }

    // The sheet's own signs: "Tutar (TL)" follows the record type, "Tutar
    // (Döviz)" is always negated, "Masraf" as stored; a zero is never "-0".
    void paymentSheetSigns_data()
    {
        QTest::addColumn<int>("recordType");
        QTest::addColumn<double>("storedCost");
        QTest::addColumn<QVariant>("lira");
        QTest::addColumn<double>("currency");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("type");
        // ReturnTotal is 100 and CurrencyTotal 3.5 in every row. Refund (type 1) gives -100 lira,
        // transfer (type 2) gives +100, and any other type leaves the lira and type cells empty.
        // The currency cell is -3.5 every time.
        QTest::newRow("refund") << 1 << 25.0 << QVariant(-100.0) << -3.5 << 25.0 << QStringLiteral("İade");
        QTest::newRow("transfer") << 2 << 25.0 << QVariant(100.0) << -3.5 << 25.0 << QStringLiteral("Transfer");
        // A zero cost is stored, so the raw XML check below covers a zero that must not be written
        // as "-0".
        QTest::newRow("refund without cost") << 1 << 0.0 << QVariant(-100.0) << -3.5 << 0.0 << QStringLiteral("İade");
        QTest::newRow("other type") << 3 << 25.0 << QVariant() << -3.5 << 25.0 << QString();
    }
    void paymentSheetSigns()
    {
        QFETCH(int, recordType);
        QFETCH(double, storedCost);
        QFETCH(QVariant, lira);
        QFETCH(double, currency);
        QFETCH(double, cost);
        QFETCH(QString, type);
        TTaxfreePayment payment;
        payment.OperationNo = 77;
        payment.ReturnTotal = 100;
        payment.CurrencyTotal = 3.5;
        payment.PaymentCost = storedCost;
        payment.RecordType = recordType;
        StubPageSource<TTaxfreePayment> source({payment});
        const QString path = m_dir.filePath(QStringLiteral("payments.xlsx"));
        QVERIFY(writeListWorkbook(source, requestOf(lkTaxfreePayments), path).written);
        const QJsonArray row = rowOf(readWorkbook(path), 1);
        QCOMPARE(row.at(0).toInt(), 77);
        // An invalid variant in the data marks a lira cell that must be empty.
        if (lira.isValid())
            QCOMPARE(row.at(4).toDouble(), lira.toDouble());
        else
            QVERIFY(row.at(4).isNull());
        QCOMPARE(row.at(7).toDouble(), currency);
        QCOMPARE(row.at(22).toDouble(), cost);
        QCOMPARE(row.at(9).toString(), type);
        QVERIFY(!sheetXml(path).contains("<v>-0</v>")); // openpyxl reads "-0" back as 0
    }

    void fileName_data()
    {
        // ".xlsx" is appended unless the chosen name already ends with it, in any letter case;
        // ".xlsx" inside the name does not count.
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        QTest::newRow("no extension") << "liste" << "liste.xlsx";
        QTest::newRow("any letter case") << "Liste.XLSX" << "Liste.XLSX";
        QTest::newRow("only inside the name") << "liste.xlsx.yedek" << "liste.xlsx.yedek.xlsx";
    }
    void fileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        QCOMPARE(SheetExport::xlsxFileName(chosen), written);
    }

    void exportFromTheWindow()
    {
        // 120 records make pages of 50, 50 and 20, then an empty one, so a whole export makes 4
        // requests.
        StubPageSource<TVatoffInvoiceList> source(invoices(120));
        TLookUpForm form;
        form.LookUpType = lkVatoffInvoices;
        form.setPageSource(&source);
        // The window loads page one, moves to page two and loads it. The requests are then
        // cleared, so only the export's own requests are counted.
        form.getLookUpData();
        form.PageNext();
        form.getLookUpData();
        source.requests.clear();

        // Cancelled: nothing asked, nothing said.
        form.GenerateXLS();
        QVERIFY(source.requests.isEmpty());
        QVERIFY(Dialogs::shown().isEmpty());

        const QString base = m_dir.filePath(QStringLiteral("pencere"));
        // Queued without an extension; the file is written with ".xlsx" appended.
        Dialogs::queueFileName(base);
        form.GenerateXLS();
        QCOMPARE(source.requests.size(), 4);
        QVERIFY(QFile::exists(base + QStringLiteral(".xlsx")));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text,
                 QStringLiteral("120 Adet kayıt ") + QDir::toNativeSeparators(base + QStringLiteral(".xlsx"))
                     + QStringLiteral(" dosyasına aktarıldı."));
        // The busy window must be hidden again once the export has ended.
        QVERIFY(!TLoadingForm::instance()->isVisible());
        // The window's page is where it was: the next one is the third.
        form.PageNext();
        // Before the export the window showed records 51..100, so 101 shows the export left the
        // window's paging alone.
        QCOMPARE(form.SearchParams.RecordFrom, 101);
    }

    void failedRequestKeepsTheOlderFile()
    {
        // An older file with known bytes, which must be untouched after the failed export.
        const QString path = m_dir.filePath(QStringLiteral("eski.xlsx"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("eski dosya");
        }
        StubPageSource<TVatoffInvoiceList> source(invoices(120));
        // The second request fails, after the first page has already been written out.
        source.failAtRequest = 2;
        Dialogs::queueFileName(path);
        QWidget window;
        exportLookUpList(&window, source, requestOf(lkVatoffInvoices));
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Hata!!!"));
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Sunucuya ulaşılamadı"));
        QVERIFY(!TLoadingForm::instance()->isVisible());
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("eski dosya"));
        // No ".part" file is left in the folder, so the unfinished output was removed.
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    // "Vazgeç" in the busy window while the pages come: the export stops at
    // the next page, says so, and the older file of that name stays as it was.
    void cancelKeepsTheOlderFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("vazgec.xlsx"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("eski dosya");
        }
        // 500 records make 10 full pages plus the empty one: the 11 requests a whole export would
        // make.
        StubPageSource<TVatoffInvoiceList> source(invoices(500));
        QPushButton *cancel = TLoadingForm::instance()->cancelButton();
        bool visibleWhileRunning = false;
        // Called with each request's number; it acts only on the second request, while that page
        // is still outstanding.
        source.onRequest = [&](int request) {
            if (request != 2)
                return;
            // The user's click, on the GUI thread, before this page comes back.
            QMetaObject::invokeMethod(cancel, [&] {
                visibleWhileRunning = cancel->isVisible() && TLoadingForm::instance()->isVisible();
                // Saves an image of the busy window while it shows progress and its cancel button.
                saveScreenshot(TLoadingForm::instance(), QStringLiteral("export-progress"));
                cancel->click();
            }, Qt::BlockingQueuedConnection);
        };
        Dialogs::queueFileName(path);
        QWidget window;
        exportLookUpList(&window, source, requestOf(lkVatoffInvoices));
        // Shows the cancel button and the busy window were on screen during the export.
        QVERIFY(visibleWhileRunning);
        QCOMPARE(source.requests.size(), 2); // none after the click, of the 11 a whole export asks
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Aktarım durduruldu; dosya yazılmadı."));
        QVERIFY(!TLoadingForm::instance()->isVisible());
        // The cancel button is hidden again with the busy window.
        QVERIFY(!cancel->isVisible());
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("eski dosya"));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    // Fetching ahead and fetching in turn write the same workbook.
    void pageAheadWritesWhatSequentialWrites()
    {
        // 237 records make four full pages, one of 37 and an empty one. Both sources hold the same
        // data; the first export uses the default control, which fetches ahead.
        StubPageSource<TVatoffInvoiceList> ahead(invoices(237));
        StubPageSource<TVatoffInvoiceList> inTurn(invoices(237));
        const QString aheadPath = m_dir.filePath(QStringLiteral("ahead.xlsx"));
        const QString inTurnPath = m_dir.filePath(QStringLiteral("inturn.xlsx"));
        QVERIFY(writeListWorkbook(ahead, requestOf(lkVatoffInvoices), aheadPath).written);
        ExportControl sequential;
        sequential.pageAhead = false;
        QVERIFY(writeListWorkbook(inTurn, requestOf(lkVatoffInvoices), inTurnPath, sequential).written);
        // Fetching ahead asks for no pages beyond what the sequential export asks for.
        QCOMPARE(ahead.requests.size(), inTurn.requests.size());
        const QJsonArray rows = readWorkbook(aheadPath).value(QStringLiteral("rows")).toArray();
        // 237 records plus the header row.
        QCOMPARE(rows.size(), 238);
        // The rows must match cell by cell, header and order included.
        QCOMPARE(rows, readWorkbook(inTurnPath).value(QStringLiteral("rows")).toArray());
    }

    void unwritableFolderAsksNothing()
    {
        StubPageSource<TVatoffInvoiceList> source(invoices(3));
        // The "yok" folder does not exist, so the file cannot be created and the export stops
        // before any page is requested.
        Dialogs::queueFileName(m_dir.filePath(QStringLiteral("yok/liste.xlsx")));
        QWidget window;
        exportLookUpList(&window, source, requestOf(lkVatoffInvoices));
        QVERIFY(source.requests.isEmpty());
        QCOMPARE(Dialogs::shown().size(), 1);
        // The failure is shown as a single warning box, not the error box a failed request gives.
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Warning);
        QVERIFY(Dialogs::shown().first().text.startsWith(QStringLiteral("Kayıtlar aktarılamadı!")));
    }

private:
    // One temporary directory for the whole run; data rows that reuse a file name overwrite the
    // earlier file.
    QTemporaryDir m_dir;
};

// The test class is declared in this .cpp file, so its moc output is included at the end.
QTEST_MAIN(TestExport)
#include "tst_export.moc"
