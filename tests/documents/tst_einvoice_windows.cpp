/*
 * Exercises the electronic-invoice list window, the taxfree invoice viewer and the bare HTML view
 * through Qt Test, driving real widgets by object name. Each test gets a new HttpTestServer whose
 * base URL becomes protocolConfig().serviceUrl, and queues its answers on it before the click or
 * call that sends the request. The anonymous-namespace helpers build those answers:
 * electronicInvoices lays out a data set, and dataSetAnswer and textAnswer wrap data sets or plain
 * text with rest::resultAnswer. Dialogs runs in test mode, so modal windows are handled by
 * callbacks queued with onNextModal, and file dialogs take names queued with queueFileName.
 * Message boxes are recorded in Dialogs::shown, which init clears and cleanup checks for unused
 * modal callbacks.
 */
#include "DocumentWindows.h"
#include "EInvoiceFixture.h"
#include "FdbsTable.h"
#include "InvoiceHtmlView.h"
#include "ProtocolConfig.h"
#include "RestClient.h"
#include "ServiceProcess.h"
#include "TForm_ElectronicInvoiceList.h"
#include "TForm_TaxfreeElectronicInvoiceNotes.h"
#include "TForm_TaxfreeElectronicInvoiceViewer.h"
#include "WindowRegistry.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include "../common/WorkbookReader.h"
#include "../protocol/HttpTestServer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QWebEnginePage>
#include <sys/stat.h>
#include <unistd.h>

using namespace einvoicetest;

namespace {

// Finds a descendant of type W by object name, searching the whole subtree; when nothing matches
// it logs the wanted class and name and returns null, so a failed lookup shows up in the log next
// to the failure it causes.
template <typename W = QWidget> W *child(QObject *parent, const char *name)
{
    W *widget = parent->findChild<W *>(QLatin1String(name));
    if (!widget)
        qWarning("no %s named %s", W::staticMetaObject.className(), name);
    return widget;
}

// Reads a status label by its object name; the tests use it for the count, stylesheet, zoom and
// arithmetic panels.
QString statusText(QWidget *window, const char *panel) { return child<QLabel>(window, panel)->text(); }

// "name=value;…": edits take a text, date edits a yyyy-MM-dd date (empty clears them).
void apply(TForm_ElectronicInvoiceList &list, const QString &settings)
{
    // Empty pieces from a trailing ';' are skipped. The name is the text before the first '=' and
    // the value everything after it, so "edtOnayTarihi=" gives an empty value, QDate::fromString
    // returns a null date and the edit is cleared.
    for (const QString &setting : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        // "type" is not a control, so it is written straight into xeInvoiceType; any other name
        // must be a DateEditEx or a QLineEdit, otherwise QFAIL records a failure and leaves apply
        // at once.
        if (name == QLatin1String("type"))
            list.xeInvoiceType = value.toInt();
        else if (auto *date = list.findChild<DateEditEx *>(name))
            date->setDate(QDate::fromString(value, Qt::ISODate));
        else if (auto *edit = list.findChild<QLineEdit *>(name))
            edit->setText(value);
        else
            QFAIL(qPrintable(QStringLiteral("no control ") + name));
    }
}

// Joins each where item as "field|condition|value|type", so a whole where list compares as a
// QStringList and a mismatch prints readably.
QStringList texts(const QList<TWhereItem> &items)
{
    QStringList result;
    for (const TWhereItem &item : items)
        result.append(QStringList{item.WhereFieldName, item.WhereCondition, item.WhereFieldValue,
                                  item.WhereFieldDataType}
                          .join(QLatin1Char('|')));
    return result;
}

// Formats a date the way the expected where items carry it: yyyy-MM-dd followed by a midnight
// time.
QString day(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000"); }

// Data set 4 as the service lays it out: five hidden columns, then the ten shown.
TMemTableData electronicInvoices(int rows)
{
    // Column order matters: the grid test expects columns 0 to 4 hidden and the export expects
    // exactly the ten named columns after them.
    TMemTableData data;
    data.tableName = QStringLiteral("DataSet4");
    // Each column gets its name, its FdbsFieldType and 0 as the third member.
    auto column = [&](const char *name, FdbsFieldType type) { data.columns.append({QString::fromUtf8(name), type, 0}); };
    column("eInvoiceId", FdbsFieldType::Int32);
    column("CustomerId", FdbsFieldType::Int32);
    column("InvoiceType", FdbsFieldType::Int32);
    column("RecordStatus", FdbsFieldType::Int32);
    column("ApproveNotes", FdbsFieldType::WideString);
    // Only "Fatura Tarihi" and "Onay Tarihi" contain "Tarihi", so those two become Date columns
    // and the other eight WideString.
    for (const char *name : {"Fatura No", "Fatura Tarihi", "Turist Adı", "Turist Soyadı", "Pasaport No",
                             "Onay Tarihi", "Onay No", "Firma VKN", "Firma Ünvanı", "ETTN"})
        column(name, QByteArray(name).contains("Tarihi") ? FdbsFieldType::Date : FdbsFieldType::WideString);
    // Row i has eInvoiceId 17 + i, customer 3, type 2 and status 0; its invoice number ends in 3 +
    // i and its invoice date is i days after the first row's, so row 0 is the one fetched as id 17
    // and row 1's notes end in " 1".
    for (int i = 0; i < rows; ++i) {
        data.rows.append({17 + i, 3, 2, 0, QStringLiteral("GÜMRÜK ÇIKIŞI ONAYLANDI, KAPIKULE %1").arg(i),
                          QStringLiteral("ADH202400000012%1").arg(3 + i), QDate(2024, 5, 14 + i), QStringLiteral("HANS"),
                          QStringLiteral("MÜLLER"), QStringLiteral("C01X00T4%1").arg(7 + i), QDate(2024, 5, 20),
                          QStringLiteral("GMR-88%1").arg(i), QStringLiteral("0680412375"),
                          QStringLiteral("ANADOLU DERİ VE HEDİYELİK EŞYA A.Ş."),
                          QStringLiteral("5A3E2C1B-8F4D-4E6A-9B7C-1D2E3F4A5B6%1").arg(i)});
    }
    return data;
}

// Every data set is written with writeFdbs into one array, which becomes the single element of the
// result; an empty list yields a result holding an empty array, the "no data set at all" case.
QByteArray dataSetAnswer(const QList<TMemTableData> &sets)
{
    QJsonArray list;
    for (const TMemTableData &set : sets)
        list.append(writeFdbs(set));
    return rest::resultAnswer(QJsonArray{list});
}

// A result whose only element is the text; emptyAnswer and the viewer tests send the base64
// invoice package, or an empty string, this way.
QByteArray textAnswer(const QString &text) { return rest::resultAnswer(QJsonArray{text}); }

// Picks the entry whose item data equals the kind as an int; QVERIFY leaves the helper if there is
// none.
void chooseStylesheet(TForm_TaxfreeElectronicInvoiceViewer &viewer, StylesheetKind kind)
{
    auto *combo = child<QComboBox>(&viewer, "cmbStylesheet");
    const int index = combo->findData(int(kind));
    QVERIFY(index >= 0);
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so the
    // signal is emitted by hand to run the viewer's handler.
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

// Pictures for the report when QELT_SCREENSHOT_DIR is set.
void screenshot(QWidget *window, const QString &name)
{
    // Without the variable the helper returns at once, so normal runs take no pictures and lose no
    // time.
    const QString dir = qEnvironmentVariable("QELT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    // mkpath creates any missing parent directories and succeeds when the directory already
    // exists.
    QDir().mkpath(dir);
    // The web view paints its new page a moment after it has loaded it.
    QTest::qWait(700);
    window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

} // namespace

// The e-invoice list, viewer and notes windows, offscreen, against a stub
// of the service (its data set 4 and GetTaxfreeInvoice answers) and, for the
// general stylesheet, the local service itself.
class TestEInvoiceWindows : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test function: dialog test mode must be on before any window opens a
    // box.
    void initTestCase()
    {
        Dialogs::setTestMode(true);
        // The Turkish locale is what makes the expected texts hold, such as "15.05.2024" for dates
        // and "7.125,00" for amounts.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        // Exports and PDFs are written into m_dir, so it must exist.
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // A new server per test keeps queued answers and recorded requests from leaking into the
        // next test; the windows send to it through serviceUrl, which
        // generalStylesheetFromLocalService overrides.
        m_server = std::make_unique<HttpTestServer>();
        protocolConfig().serviceUrl = m_server->baseUrl();
        Dialogs::clearShown();
    }
    // A callback queued with onNextModal but never used means the expected dialog did not open.
    void cleanup() { QCOMPARE(Dialogs::pendingModalActions(), 0); }

    // Each row feeds a settings string to apply and expects the where items in this exact order. A
    // new list window starts with approval dates from three months ago until today, so most rows
    // clear both approval edits with noApproval to leave only the two items every query carries.
    void whereItems_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("expected");
        const QString always = QStringLiteral("eINV.RecordStatus|=|0|STRING");
        const QString taxfree = QStringLiteral("eINV.InvoiceType|=|1|STRING");
        const QString noApproval = QStringLiteral("edtOnayTarihi=;edtSonOnayTarihi=;");
        const QDate today = QDate::currentDate();
        // An empty settings string keeps the opening state: the two approval-date bounds, then the
        // status and type items.
        QTest::newRow("opened: approvals of the last three months")
            << QString() << QStringList{"eINV.ApproveDate|>=|" + day(today.addMonths(-3)) + "|STRING",
                                        "eINV.ApproveDate|<=|" + day(today) + "|STRING", always, taxfree};
        QTest::newRow("nothing given") << noApproval << QStringList{always, taxfree};
        // The settings name the text filters in reverse, yet the items come out in the fixed order
        // below. Texts are upper-cased, and only the customer name becomes a LIKE with % on both
        // sides.
        QTest::newRow("every text filter, in the service's order")
            << noApproval + "CustomerName=anadolu deri;TaxNo=0680412375;ETTN=5A3E2C1B;PassportNo=c01x00t47;"
                            "TouristSurname=MÜLLER;TouristName=hans;InvoiceNo=ADH2024000000123"
            << QStringList{"eINV.InvoiceNo|=|ADH2024000000123|STRING", "eINV.TouristName|=|HANS|STRING",
                           "eINV.TouristSurname|=|MÜLLER|STRING", "eINV.PassportNo|=|C01X00T47|STRING",
                           "eINV.ETTN|=|5A3E2C1B|STRING", "eINV.TaxNo|=|0680412375|STRING",
                           "eINV.CustomerName| LIKE |%ANADOLU DERİ%|STRING", always, taxfree};
        // Text made only of spaces counts as empty and adds no item.
        QTest::newRow("blank text is no filter") << noApproval + "InvoiceNo=   ;TouristName= " << QStringList{always, taxfree};
        // A start date without an end date filters on equality to that one day.
        QTest::newRow("start invoice date alone: that day")
            << noApproval + "edtFaturaTarihi=2024-05-14"
            << QStringList{"eINV.InvoiceDate|=|2024-05-14 00:00:00.000|STRING", always, taxfree};
        QTest::newRow("invoice dates: both ends included")
            << noApproval + "edtFaturaTarihi=2024-05-01;edtSonFaturaTarihi=2024-05-31"
            << QStringList{"eINV.InvoiceDate|>=|2024-05-01 00:00:00.000|STRING",
                           "eINV.InvoiceDate|<=|2024-05-31 00:00:00.000|STRING", always, taxfree};
        // An end date without a start date adds nothing at all.
        QTest::newRow("end date alone filters nothing") << noApproval + "edtSonFaturaTarihi=2024-05-31"
                                                        << QStringList{always, taxfree};
        // type=2 replaces the taxfree type item with type 2; the approval start date alone again
        // becomes an equality.
        QTest::newRow("approval date alone, VAT-off list")
            << "edtSonOnayTarihi=;edtOnayTarihi=2024-05-20;type=2"
            << QStringList{"eINV.ApproveDate|=|2024-05-20 00:00:00.000|STRING", always,
                           "eINV.InvoiceType|=|2|STRING"};
    }
    // Runs once per data row, each time on a new list window in its opening state.
    void whereItems()
    {
        QFETCH(QString, settings);
        QFETCH(QStringList, expected);
        TForm_ElectronicInvoiceList list;
        apply(list, settings);
        QCOMPARE(texts(BuildElectronicInvoiceWhere(list.filter())), expected);
    }

    // Clearing empties the text and invoice-date filters but puts the approval dates back to the
    // last three months, not to empty; after disableExportAndApprovalDates the approval dates
    // survive the clear and the export button and approval label stay disabled.
    void clearFiltersKeepsDisabledApprovalDates()
    {
        TForm_ElectronicInvoiceList list;
        apply(list, QStringLiteral("InvoiceNo=ADH1;edtFaturaTarihi=2024-05-01;edtOnayTarihi=2023-01-01;"
                                   "edtSonOnayTarihi=2023-02-01"));
        QTest::mouseClick(child<QAbstractButton>(&list, "btnClearFilters"), Qt::LeftButton);
        ElectronicInvoiceFilter f = list.filter();
        QVERIFY(f.InvoiceNo.isEmpty());
        QVERIFY(f.invoiceDateFrom.isNull());
        QCOMPARE(f.approveDateTo, QDate::currentDate());
        QCOMPARE(f.approveDateFrom, QDate::currentDate().addMonths(-3));

        // The agency refund's list: no export, approval dates as they are.
        list.disableExportAndApprovalDates();
        apply(list, QStringLiteral("edtOnayTarihi=2023-01-01;edtSonOnayTarihi=2023-02-01"));
        QTest::mouseClick(child<QAbstractButton>(&list, "btnClearFilters"), Qt::LeftButton);
        f = list.filter();
        QCOMPARE(f.approveDateFrom, QDate(2023, 1, 1));
        QVERIFY(!child<QWidget>(&list, "btnDataToXLS")->isEnabled());
        QVERIFY(!child<QWidget>(&list, "lblOnayTarihi")->isEnabled());
    }

    // One pass through the list: query, grid layout, notes dialog, Excel export, viewer opened by
    // double click and closing with OK.
    void listQueriesShowsAndExports()
    {
        TForm_ElectronicInvoiceList list;
        // The vatoff type is what makes the request body carry InvoiceType value "2".
        list.xeInvoiceType = eInvoiceVatoff;
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // The answer is queued before the click; the request count is checked right after the
        // click, so the query has finished by the time mouseClick returns.
        m_server->enqueue(200, dataSetAnswer({electronicInvoices(2)}));
        QTest::mouseClick(child<QAbstractButton>(&list, "btnQuery"), Qt::LeftButton);
        QCOMPARE(m_server->requests().size(), 1);
        const HttpTestServer::Request request = m_server->lastRequest();
        // The path names GetDataSet and data set 4.
        QVERIFY2(request.path.endsWith("/%22GetDataSet%22//4/"), request.path.constData());
        QVERIFY(request.body.contains(R"("WhereFieldName":"eINV.InvoiceType","WhereFieldValue":"2")"));
        QCOMPARE(statusText(&list, "CountPanel"), QStringLiteral("Bulunan Kayıt Sayısı: 2"));

        auto *grid = child<RecordGrid>(&list, "Grid");
        QCOMPARE(grid->rowCount(), 2);
        // Columns 0 to 4 are the five hidden fields of electronicInvoices; column 5 is the invoice
        // number, the first shown column.
        for (int column = 0; column <= 4; ++column)
            QVERIFY(grid->isColumnHidden(column));
        QVERIFY(!grid->isColumnHidden(5));
        // The given widths, or wider where the numbers would be cut ("ADH20240000…").
        QVERIFY(grid->columnWidth(5) >= 120);
        QVERIFY(grid->columnWidth(5) > grid->fontMetrics().horizontalAdvance(QStringLiteral("ADH2024000000123")));
        // Column 13 is the ninth shown column, the company title, given at least 330 pixels.
        QVERIFY(grid->columnWidth(13) >= 330);
        QCOMPARE(grid->cellText(0, 5), QStringLiteral("ADH2024000000123"));
        // Row 1, column 6 is the invoice date, shown in the locale's dd.MM.yyyy form.
        QCOMPARE(grid->cellText(1, 6), QStringLiteral("15.05.2024"));
        // currentValue reads a hidden column of the current row: customer 3.
        QCOMPARE(list.currentValue(QStringLiteral("CustomerId")).toInt(), 3);

        // The customs notes of the chosen row.
        grid->selectRow(1);
        QString shownNotes;
        Dialogs::onNextModal([&](QDialog *dialog) {
            shownNotes = child<QPlainTextEdit>(dialog, "Memo")->toPlainText();
            QVERIFY(child<QPlainTextEdit>(dialog, "Memo")->isReadOnly());
            QTest::keyClick(dialog, Qt::Key_Escape);
        });
        child<QMenu>(&list, "PopupMenu")->findChild<QAction *>(QStringLiteral("M_ApproveNotes"))->trigger();
        QCOMPARE(shownNotes, QStringLiteral("GÜMRÜK ÇIKIŞI ONAYLANDI, KAPIKULE 1"));

        // Excel: the ten shown columns, dates as text.
        const QString path = m_dir.filePath(QStringLiteral("efaturalar"));
        Dialogs::queueFileName(path);
        QTest::mouseClick(child<QAbstractButton>(&list, "btnDataToXLS"), Qt::LeftButton);
        // Exactly one message box, whose text starts with the exported row count.
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY2(Dialogs::shown().first().text.startsWith(QStringLiteral("2 Adet kayıt ")),
                 qPrintable(Dialogs::shown().first().text));
        const QJsonObject book = readWorkbook(path + QStringLiteral(".xlsx"));
        QCOMPARE(book.value(QStringLiteral("sheets")).toArray().first().toString(), QStringLiteral("Sayfa1"));
        const QJsonArray header = rowOf(book, 0);
        QCOMPARE(header.size(), 10);
        QCOMPARE(header.at(0).toString(), QStringLiteral("Fatura No"));
        QCOMPARE(header.at(9).toString(), QStringLiteral("ETTN"));
        const QJsonArray first = rowOf(book, 1);
        QCOMPARE(first.at(0).toString(), QStringLiteral("ADH2024000000123"));
        QCOMPARE(first.at(1).toString(), QStringLiteral("14.05.2024"));
        QCOMPARE(first.at(8).toString(), QStringLiteral("ANADOLU DERİ VE HEDİYELİK EŞYA A.Ş."));
        // Three rows: the header plus the two data rows.
        QCOMPARE(book.value(QStringLiteral("rows")).toArray().size(), 3);

        // "e-Faturayı Göster": the viewer, modal, for the selected row's id.
        grid->selectRow(0);
        // The package answer must be queued before the double click, since the viewer requests it
        // while it is being opened.
        m_server->enqueue(200, textAnswer(package(withOwnLayout())));
        QString badge;
        Dialogs::onNextModal([&](QDialog *dialog) {
            auto *viewer = qobject_cast<TForm_TaxfreeElectronicInvoiceViewer *>(dialog);
            QVERIFY(viewer);
            // The badge is read only after the page has loaded, and Button_Close ends the modal
            // run so the double click returns.
            QTRY_VERIFY(viewer->browser()->isLoaded());
            badge = statusText(viewer, "StylesheetBadge");
            screenshot(viewer, QStringLiteral("einvoice-viewer-from-list"));
            QTest::mouseClick(child<QAbstractButton>(viewer, "Button_Close"), Qt::LeftButton);
        });
        const QPoint cell = grid->visualRect(grid->model()->index(0, 5)).center();
        // The viewport gets a single click before the double click, as a real double click begins
        // with a press.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell); // the press a double click starts with
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
        QVERIFY2(m_server->lastRequest().path.endsWith("/GetTaxfreeInvoice//17/"), m_server->lastRequest().path.constData());
        QCOMPARE(badge, QStringLiteral("Stil: faturanın kendi stil dosyası (ADH2024000000123.xslt)"));

        // "Seç - F2" closes the list with OK.
        QTest::mouseClick(child<QAbstractButton>(&list, "Button_Save"), Qt::LeftButton);
        QCOMPARE(list.result(), int(QDialog::Accepted));
    }

    // Both kinds of empty answer must give the same result as a data set with zero rows.
    void emptyAnswer_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("a data set without rows") << dataSetAnswer({electronicInvoices(0)});
        QTest::newRow("no data set at all") << dataSetAnswer({});
    }
    void emptyAnswer()
    {
        QFETCH(QByteArray, answer);
        TForm_ElectronicInvoiceList list;
        m_server->enqueue(200, answer);
        // query() returns the row count here: 0 with no message box.
        QCOMPARE(list.query(), 0);
        QCOMPARE(statusText(&list, "CountPanel"), QStringLiteral("Bulunan Kayıt Sayısı: 0"));
        QVERIFY(Dialogs::shown().isEmpty());
        // Nothing to show or read; the export still writes the header row.
        list.showInvoice();
        list.showApproveNotes();
        QCOMPARE(m_server->requests().size(), 1);
        // The name already ends in an upper-case ".XLSX" and the workbook is read from exactly
        // that path.
        const QString path = m_dir.filePath(QStringLiteral("bos.XLSX"));
        Dialogs::queueFileName(path);
        list.exportToExcel();
        QVERIFY(Dialogs::shown().last().text.startsWith(QStringLiteral("0 Adet kayıt ")));
        // One row: the header alone.
        QCOMPARE(book(path).size(), 1);
    }

    // A 500 answer makes query() return -1 and show the service's error text in one box, while the
    // typed filter stays in place.
    void failedQueryIsReportedAndKeepsFilters()
    {
        TForm_ElectronicInvoiceList list;
        apply(list, QStringLiteral("InvoiceNo=ADH2024000000123"));
        m_server->enqueue(500, R"({"error":"Kayıtları görme yetkiniz yok!"})");
        QCOMPARE(list.query(), -1);
        QCOMPARE(Dialogs::shown().size(), 1);
        QVERIFY(Dialogs::shown().first().text.contains(QStringLiteral("Kayıtları görme yetkiniz yok!")));
        QCOMPARE(list.filter().InvoiceNo, QStringLiteral("ADH2024000000123"));
    }

    // An empty id means the constructor fetches nothing; the package is given directly with
    // showPackage.
    void viewerBadgeAndSwitching()
    {
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QString(), false);
        viewer.show();
        QVERIFY(viewer.showPackage(package(withOwnLayout())));
        QTRY_VERIFY(viewer.browser()->isLoaded());
        QCOMPARE(statusText(&viewer, "StylesheetBadge"),
                 QStringLiteral("Stil: faturanın kendi stil dosyası (ADH2024000000123.xslt)"));
        QVERIFY(QString::fromUtf8(viewer.browser()->shownHtml()).contains(QStringLiteral("Mağazanın kendi görünümü")));
        // The stylesheet combo holds three choices: the invoice's own, standard and general.
        QCOMPARE(child<QComboBox>(&viewer, "cmbStylesheet")->count(), 3);
        screenshot(&viewer, QStringLiteral("einvoice-viewer-own-stylesheet"));

        chooseStylesheet(viewer, StylesheetKind::Standard);
        QTRY_VERIFY(viewer.browser()->isLoaded());
        QCOMPARE(statusText(&viewer, "StylesheetBadge"), QStringLiteral("Stil: standart görünüm"));
        screenshot(&viewer, QStringLiteral("einvoice-viewer-standard"));

        // Choosing the general stylesheet fetches /GeneralForm.xsl from the service, so the
        // stylesheet is queued first.
        m_server->enqueue(200, generalStylesheet(), "text/xml");
        chooseStylesheet(viewer, StylesheetKind::General);
        QTRY_VERIFY(viewer.browser()->isLoaded());
        QCOMPARE(m_server->lastRequest().path, QByteArray("/GeneralForm.xsl"));
        QCOMPARE(statusText(&viewer, "StylesheetBadge"), QStringLiteral("Stil: sunucunun genel stil dosyası"));
        QVERIFY(QString::fromUtf8(viewer.browser()->shownHtml()).contains(QStringLiteral("Satıcı")));
        QVERIFY(!child<QLabel>(&viewer, "lblWarning")->isVisible());
        QVERIFY(Dialogs::shown().isEmpty());
    }

    // Each row names the stylesheet that failed, the text expected in the warning label and an
    // optional message box; the standard layout is shown in both cases.
    void viewerFallsBack_data()
    {
        QTest::addColumn<QString>("package");
        QTest::addColumn<int>("generalStatus"); // the stub's answer to /GeneralForm.xsl, 0: not asked
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("warningPart");
        QTest::addColumn<QString>("message"); // a message box, if any
        const QByteArray passwd = "<?xml version=\"1.0\"?><xsl:stylesheet version=\"1.0\" "
                                  "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"><xsl:template match=\"/\">"
                                  "<pre><xsl:value-of select=\"document('file:///etc/passwd')\"/></pre>"
                                  "</xsl:template></xsl:stylesheet>";
        // A stylesheet that reads a local file through document() is not used: the view falls back
        // to the standard layout, and the warning names the file it tried to read.
        QTest::newRow("own stylesheet reads a file")
            << package(withAttachments(invoiceXml(), {{"form.xslt", passwd}})) << 0
            << "Stil: yedek - standart görünüm (faturanın kendi stil dosyası çalışmadı)"
            << "dosya okuma: /etc/passwd" << QString();
        // A package with no own stylesheet asks for the general one; a 404 answer leads to the
        // fallback plus a message box.
        QTest::newRow("general stylesheet missing")
            << package(invoiceXml()) << 404
            << "Stil: yedek - standart görünüm (sunucunun genel stil dosyası çalışmadı)"
            << "Varsayılan xslt dosyası bulunamadı!" << "Varsayılan xslt dosyası bulunamadı!";
    }
    void viewerFallsBack()
    {
        QFETCH(QString, package);
        QFETCH(int, generalStatus);
        QFETCH(QString, badge);
        QFETCH(QString, warningPart);
        QFETCH(QString, message);
        // 0 means the row never asks for the general stylesheet, so nothing is queued.
        if (generalStatus)
            m_server->enqueue(generalStatus, "Not Found", "text/plain");
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QString(), false);
        viewer.show();
        QVERIFY(viewer.showPackage(package));
        QTRY_VERIFY(viewer.browser()->isLoaded());
        QCOMPARE(statusText(&viewer, "StylesheetBadge"), badge);
        auto *warning = child<QLabel>(&viewer, "lblWarning");
        QVERIFY(warning->isVisible());
        QVERIFY2(warning->text().contains(warningPart), qPrintable(warning->text()));
        const QString html = QString::fromUtf8(viewer.browser()->shownHtml());
        // "YOLCU" appears only in the standard layout; the next check makes sure no line of the
        // read file reached the page.
        QVERIFY(html.contains(QStringLiteral("YOLCU"))); // the standard layout
        QVERIFY(!html.contains(QStringLiteral("root:")));
        QCOMPARE(Dialogs::shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(Dialogs::shown().first().text, message);
        screenshot(&viewer, QStringLiteral("einvoice-viewer-fallback-") + QTest::currentDataTag());
    }

    // Each row sends one answer to a viewer built with an id; a refusal shows either a message box
    // or an explanation in place of the invoice.
    void viewerRefusedPackage_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");  // message box
        QTest::addColumn<QString>("pagePart"); // shown in place of the invoice
        QTest::newRow("empty answer") << textAnswer(QString())
                                      << "Sunucudan veri dosyası alınamadı, lütfen tekrar deneyiniz!" << QString();
        // Four MiB of spaces in a note compress into a tiny package; the expected page text speaks
        // of the compression ratio.
        QByteArray bomb = invoiceXml();
        bomb.replace("<cbc:Note>", "<cbc:Note>" + QByteArray(4 * 1024 * 1024, ' '));
        QTest::newRow("zip bomb") << textAnswer(package(bomb)) << QString() << "sıkıştırma oranı";
        // A DOCTYPE declaring an external entity is refused, with "DTD" in the page.
        QByteArray xxe = invoiceXml();
        xxe.replace("<Invoice ", "<!DOCTYPE Invoice [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Invoice ");
        QTest::newRow("external entity") << textAnswer(package(xxe)) << QString() << "DTD";
    }
    void viewerRefusedPackage()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        QFETCH(QString, pagePart);
        m_server->enqueue(200, answer);
        // Built with id "17", the viewer sends its request during construction: one request is
        // already recorded on the next line.
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QStringLiteral("17"), false);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(Dialogs::shown().size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty())
            QCOMPARE(Dialogs::shown().first().text, message);
        const QString html = QString::fromUtf8(viewer.browser()->shownHtml());
        if (!pagePart.isEmpty()) {
            QVERIFY2(html.contains(pagePart), qPrintable(html));
            QCOMPARE(statusText(&viewer, "StylesheetBadge"), QStringLiteral("Stil: fatura gösterilemedi"));
        } else {
            // Without a page message the invoice must simply not be shown: its number appears
            // nowhere in the page.
            QVERIFY(!html.contains(QStringLiteral("ADH2024000000123")));
        }
    }

    // The tampered row changes the payable amount by 27,00 (7125.00 becomes 7152.00); the summary
    // then reports one of the seven checks failing.
    void viewerArithmetic_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<bool>("tableShown");
        QByteArray tampered = invoiceXml();
        tampered.replace("<cbc:PayableAmount currencyID=\"TRY\">7125.00", "<cbc:PayableAmount currencyID=\"TRY\">7152.00");
        QTest::newRow("correct") << invoiceXml() << "Tutarlar tutarlı (7 kontrol)" << false;
        QTest::newRow("tampered") << tampered << "Tutar farkı: 1 kontrol tutmuyor" << true;
    }
    void viewerArithmetic()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, summary);
        QFETCH(bool, tableShown);
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QString(), true);
        viewer.show();
        // The invoice has no own stylesheet, so showing it fetches the general one from the stub.
        m_server->enqueue(200, generalStylesheet(), "text/xml");
        QVERIFY(viewer.showPackage(package(xml)));
        QCOMPARE(statusText(&viewer, "ArithmeticPanel"), summary);
        auto *table = child<QTableWidget>(&viewer, "ArithmeticTable");
        // The table always holds the seven checks but is shown only when one fails; row 6 is the
        // payable amount with expected value, value found and difference.
        QCOMPARE(table->isVisible(), tableShown);
        QCOMPARE(table->rowCount(), 7);
        if (tableShown) {
            QCOMPARE(table->item(6, 0)->text(), QStringLiteral("Ödenecek tutar"));
            QCOMPARE(table->item(6, 1)->text(), QStringLiteral("7.125,00"));
            QCOMPARE(table->item(6, 2)->text(), QStringLiteral("7.152,00"));
            QCOMPARE(table->item(6, 3)->text(), QStringLiteral("27,00"));
            QTRY_VERIFY(viewer.browser()->isLoaded());
            screenshot(&viewer, QStringLiteral("einvoice-viewer-arithmetic"));
        }
    }

    // Steps of 10 within 10 to 1000 percent; at either bound a click leaves the zoom where it was,
    // and "%25" picks an entry of the zoom list.
    void zoom_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("action"); // "+", "-" or a step of the list
        QTest::addColumn<int>("zoom");
        QTest::newRow("+ from 100") << 100 << "+" << 110;
        QTest::newRow("+ at 1000 stays") << 1000 << "+" << 1000;
        QTest::newRow("- at 10 stays") << 10 << "-" << 10;
        QTest::newRow("- from 50") << 50 << "-" << 40;
        QTest::newRow("list: %25") << 100 << "%25" << 25;
    }
    void zoom()
    {
        QFETCH(int, start);
        QFETCH(QString, action);
        QFETCH(int, zoom);
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QString(), false);
        QCOMPARE(viewer.FZoom, 100);
        // setZoom sets the start value; only the following click or choice is checked.
        viewer.setZoom(start);
        if (action == QLatin1String("+") || action == QLatin1String("-")) {
            QTest::mouseClick(child<QAbstractButton>(&viewer, action == QLatin1String("+") ? "btnZoomIn" : "btnZoomOut"),
                              Qt::LeftButton);
        } else {
            auto *combo = child<QComboBox>(&viewer, "cmbZoom");
            const int index = combo->findText(action);
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        }
        QCOMPARE(viewer.FZoom, zoom);
        QCOMPARE(viewer.FLastZoom, zoom);
        // The web view itself zooms from 25 % to 500 %.
        QCOMPARE(viewer.browser()->zoomFactor(), qBound(0.25, zoom / 100.0, 5.0));
        QCOMPARE(statusText(&viewer, "ZoomPanel"), QStringLiteral("Yakınlaştırma Oranı: %") + QString::number(zoom));
    }

    void savesPdf()
    {
        // Setting the umask to 022 makes the expected mode 0644 (0666 without the group and other
        // write bits); the scope guard puts the old mask back on every exit, including a failed
        // check that returns early.
        const mode_t umaskBefore = ::umask(022);
        const auto restoreUmask = qScopeGuard([umaskBefore] { ::umask(umaskBefore); });
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QString(), true);
        viewer.show();
        // Whatever the screen (here the virtual one), the window and a frame
        // around it fit: the title bar and "Kapat" stay in sight.
        const QRect room = viewer.screen()->availableGeometry();
        // Sixteen pixels of width and forty-eight of height are left for a frame and title bar
        // around the window.
        QVERIFY2(viewer.width() + 16 <= room.width() && viewer.height() + 48 <= room.height(),
                 qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(viewer.width()).arg(viewer.height())
                                .arg(room.width()).arg(room.height())));
        QVERIFY(viewer.showPackage(package(withOwnLayout())));
        QTRY_VERIFY(viewer.browser()->isLoaded());
        // The PDF is written asynchronously, so the test waits up to twenty seconds for pdfSaved,
        // whose arguments are the file path with ".pdf" added and a success flag.
        QSignalSpy saved(&viewer, &TForm_TaxfreeElectronicInvoiceViewer::pdfSaved);
        const QString path = m_dir.filePath(QStringLiteral("fatura"));
        Dialogs::queueFileName(path);
        QTest::mouseClick(child<QAbstractButton>(&viewer, "btnSavePdf"), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(saved.size(), 1, 20000);
        QCOMPARE(saved.first().at(0).toString(), path + QStringLiteral(".pdf"));
        QVERIFY(saved.first().at(1).toBool());
        QFile pdf(path + QStringLiteral(".pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A real PDF starts with "%PDF-", and over 5000 bytes means the page actually rendered.
        QVERIFY(pdf.read(5) == "%PDF-");
        QVERIFY(pdf.size() > 5000);
        QVERIFY(Dialogs::shown().last().text.startsWith(QStringLiteral("Fatura PDF olarak kaydedildi: ")));
        struct stat info = {};
        QCOMPARE(::stat(QFile::encodeName(pdf.fileName()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 0777, mode_t(0644)); // the user's umask, not the engine's 0600
    }

    // Whatever a stylesheet writes into the page, the view fetches nothing,
    // runs no script and follows no link.
    void viewFetchesNothing()
    {
        // Reaching here as root means the viewer started its engine itself.
        if (::geteuid() == 0)
            QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
        // Every outside reference points at the stub, so any request that got through would appear
        // in its request list.
        const QString target = m_server->baseUrl();
        const QByteArray html = "<html><head><title>ILK</title>"
                                "<link rel=\"stylesheet\" href=\"" + target.toUtf8() + "/style.css\">"
                                "<link rel=\"stylesheet\" href=\"file:///etc/passwd\">"
                                "<meta http-equiv=\"refresh\" content=\"0; url=" + target.toUtf8() + "/refresh\">"
                                "<script>document.title = 'JS';</script></head><body>"
                                "<img src=\"" + target.toUtf8() + "/logo.png\">"
                                "<img src=\"relative.png\">"
                                "<iframe src=\"" + target.toUtf8() + "/frame\"></iframe>"
                                "<img src=\"data:image/gif;base64,R0lGODlhAQABAAAAACw=\">"
                                "<p>FATURA</p></body></html>";
        // The bare view is used here, with no viewer window around it.
        InvoiceHtmlView view;
        view.resize(600, 400);
        view.show();
        view.showHtml(html);
        QTRY_VERIFY(view.isLoaded());
        // The two stylesheets, the remote picture, the frame and the refresh
        // are refused before they leave (the relative picture has nowhere to go).
        QTRY_VERIFY2(view.refusedRequests() >= 4, qPrintable(QString::number(view.refusedRequests())));
        // The stub saw nothing, the title is still "ILK", so the script did not run, and the about
        // scheme shows the refresh did not navigate away.
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(view.page()->title(), QStringLiteral("ILK"));
        QCOMPARE(view.page()->url().scheme(), QStringLiteral("about"));
    }

    // Starts the local service and points serviceUrl at it instead of at the stub.
    void generalStylesheetFromLocalService()
    {
        ServiceProcess service;
        QString error;
        QVERIFY2(service.start(&error), qPrintable(error));
        protocolConfig().serviceUrl = service.baseUrl();
        TForm_TaxfreeElectronicInvoiceViewer viewer(nullptr, QString(), false);
        // The general stylesheet URL is the service URL followed by /GeneralForm.xsl.
        QCOMPARE(TForm_TaxfreeElectronicInvoiceViewer::generalStylesheetUrl().toString(),
                 service.baseUrl() + QStringLiteral("/GeneralForm.xsl"));
        QVERIFY(viewer.showPackage(package(invoiceXml())));
        // The render used the general stylesheet without falling back, and the page shows an item
        // of the fixture invoice.
        QCOMPARE(viewer.lastRender().shown, StylesheetKind::General);
        QVERIFY(!viewer.lastRender().fallback);
        QVERIFY(QString::fromUtf8(viewer.browser()->shownHtml()).contains(QStringLiteral("KUZU DERİSİ CEKET")));
    }

    void menuOpensVatoffList()
    {
        // The document windows are registered before createWindow is asked for menu 57, which must
        // build the vatoff list with its own title.
        registerDocumentWindows();
        WindowRequest request;
        request.menuId = 57;
        // The unique_ptr owns the created window and deletes it when the test returns.
        std::unique_ptr<QWidget> window(createWindow(request, nullptr));
        auto *list = qobject_cast<TForm_ElectronicInvoiceList *>(window.get());
        QVERIFY(list);
        QCOMPARE(list->xeInvoiceType, int(eInvoiceVatoff));
        QCOMPARE(list->windowTitle(), QStringLiteral("Onaylanan eTaxfree Faturaları"));
    }

private:
    // The "rows" array of a written workbook, header row included.
    QJsonArray book(const QString &path) { return readWorkbook(path).value(QStringLiteral("rows")).toArray(); }

    // Created once with the test object; every export and PDF of the run lands here.
    QTemporaryDir m_dir;
    // Replaced in init before each test; the old server is destroyed then.
    std::unique_ptr<HttpTestServer> m_server;
};

// Qt WebEngine needs shared OpenGL contexts, and the attribute must be set before the QApplication
// exists.
int main(int argc, char **argv)
{
    // No sandbox switch of our own here: as root (build containers) the
    // viewer itself must make the web engine start, or every test dies.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestEInvoiceWindows test;
    // qExec runs the private slots as tests and returns the number of failures as the exit code.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_einvoice_windows.moc"
