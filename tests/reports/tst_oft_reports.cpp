// The export report and the agency commission report against the local
// service: the where lists their filters make, totals against the rows, and
// their workbooks read back with an independent reader.

#include "ChildWidget.h"
#include "ClientTestMode.h"
#include "DataSetReport.h"
#include "LoggedInService.h"
#include "WhereTexts.h"
#include "ReportWindows.h"
#include "TOFTReports.h"
#include "TTaxfreeAgencyCommisionReport.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"
#include "../common/WorkbookReader.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

template <typename Window> std::unique_ptr<Window> openReport(int menuId)
{
    WindowRequest request;
    request.menuId = menuId;
    auto window = std::unique_ptr<Window>(qobject_cast<Window *>(createWindow(request, nullptr)));
    if (window)
        window->setAttribute(Qt::WA_DeleteOnClose, false);
    return window;
}

// What the status bar shows for a sum of cents: "" for none, "1.234,50" otherwise.
QString shownCents(qint64 cents)
{
    return cents == 0 ? QString() : QLocale(QLocale::Turkish).toString(cents / 100.0, 'f', 2);
}

// Sums a column the way a checker by hand would: each amount to the cent, as integers.
qint64 centsOf(const TMemTableData &data, const QString &field, const QString &currency = {})
{
    qint64 cents = 0;
    for (int row = 0; row < data.rows.size(); ++row) {
        if (currency.isEmpty() || data.value(row, QStringLiteral("Döviz Cinsi")).toString() == currency)
            cents += qRound64(data.value(row, field).toDouble() * 100.0);
    }
    return cents;
}

// Saves a screenshot of the widget under the build directory's shots/oft folder, creating the
// folder first if needed. The resize to 1100 by 600 pixels gives every shot the same size,
// whatever size the window opened at.
void shoot(QWidget *widget, const QString &name)
{
    const QString dir = QStringLiteral(QELT_BUILD_DIR "/shots/oft");
    QDir().mkpath(dir);
    widget->resize(1100, 600);
    widget->grab().save(dir + QLatin1Char('/') + name);
}

} // namespace

// The tests share one LoggedInService, started once in initTestCase. QtTest runs the slots in
// declaration order. The company-user and agency tests each replace the session with another
// login, and every slot after them sees that replaced session. The agency test is last, so its
// login is the one still in place when the run ends.
class TestOftReports : public QObject
{
    Q_OBJECT

private slots:
    // Client test mode and the report window registration must be in place before any createWindow
    // call. If the service fails to start, the whole case fails with the error text the service
    // gave.
    void initTestCase()
    {
        enterClientTestMode();
        registerReportWindows();
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }
    // The recorded dialogs are cleared before each test, so Dialogs::shown().value(0) is the first
    // message of that test and not one left from an earlier test.
    void init() { Dialogs::clearShown(); }

    // Binary doubles would leave 0,1 + 0,2 + 0,3 a hair above 0,60.
    void totalsAreExact()
    {
        TMemTableData data;
        data.columns = {{QStringLiteral("Refund Value"), FdbsFieldType::FmtBCD}};
        for (double v : {0.1, 0.2, 0.3})
            data.rows.append(QList<QVariant>{v});
        // This loop shows that plain double addition misses 0.6 on this platform. The next
        // comparison therefore proves that sumOf does not add binary doubles.
        double binary = 0;
        for (double v : {0.1, 0.2, 0.3})
            binary += v;
        QVERIFY(binary != 0.6);
        // Sixty minor units at two decimal places is exactly 0.60. An empty Decimal must give
        // empty text, the same as shownCents(0).
        QCOMPARE(DataSetReport::sumOf(data, QStringLiteral("Refund Value")), Decimal::fromMinorUnits(60, 2));
        QCOMPARE(DataSetReport::totalText(Decimal()), QString());
    }

    void exportWhereLists_data()
    {
        // approval is the index chosen in cmbxOnay and year is the text chosen in the year box.
        // expected lists the where texts in the order createWhereList emits them. "%gate" stands
        // in until run time because gate ids come from the service's data.
        QTest::addColumn<int>("approval");
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("expected");
        const QDate none;
        const QDate day(2026, 3, 1);
        // Dates appear in where texts as midnight timestamps with milliseconds.
        const QString day0 = QStringLiteral("2026-03-01 00:00:00.000");
        const QString current = QString::number(QDate::currentDate().year());
        // The year box opens on the current year, so an untouched report still sends one YEAR
        // condition. Approval index 0 adds nothing.
        QTest::newRow("as opened") << 0 << "" << none << none << false << current
                                   << QStringList{"YEAR(AA.InvoiceDate) = " + current};
        QTest::newRow("every year, nothing else") << 0 << "" << none << none << false << "TÜM YILLAR" << QStringList{};
        // Approval index 1 sends "E" and index 2 sends "H". A start date with no end date becomes
        // an equality rather than a range.
        QTest::newRow("approved, one day") << 1 << "" << day << none << false << "TÜM YILLAR"
                                           << QStringList{"AA.InvoiceApproved = E", "AA.InvoiceDate = " + day0};
        // In this row, day plus 30 days is 31 March, which gives the <= bound. The customer, gate
        // and year conditions all join the date range.
        QTest::newRow("every filter")
            << 2 << "7" << day << day.addDays(30) << true << "2026"
            << QStringList{"AA.InvoiceApproved = H", "AA.CustomerId = 7", "AA.InvoiceDate >= " + day0,
                           "AA.InvoiceDate <= 2026-03-31 00:00:00.000", "AA.CustomId = %gate",
                           "YEAR(AA.InvoiceDate) = 2026"};
    }
    void exportWhereLists()
    {
        QFETCH(int, approval);
        QFETCH(QString, customerId);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, gate);
        QFETCH(QString, year);
        QFETCH(QStringList, expected);
        auto report = openReport<TOFTReports>(ReportMenu::ExportReport);
        QVERIFY(report);
        child<QComboBox>(report.get(), "cmbxOnay")->setCurrentIndex(approval);
        report->xCustomerId = customerId;
        child<DateEditEx>(report.get(), "edtFaturaTarihi")->setDate(from);
        child<DateEditEx>(report.get(), "edtSonFaturaTarihi")->setDate(to);
        auto *gates = child<RecordComboBox>(report.get(), "cmbxCustomGate");
        // Item 0 is the all-gates entry that adds no condition, so index 1 is the first real gate.
        QCOMPARE(gates->itemText(0), QStringLiteral("TÜM GÜMRÜKLER"));
        if (gate) {
            gates->setCurrentIndex(1);
            expected.replaceInStrings(QStringLiteral("%gate"), QString::number(gates->currentRecordAs<TDefinition>().xID));
        }
        auto *years = child<QComboBox>(report.get(), "cmbxCustomYear");
        years->setCurrentIndex(years->findText(year));
        QCOMPARE(whereTexts(report->createWhereList()), expected);
        // "Filtreleri Temizle" takes every filter back.
        child<QPushButton>(report.get(), "btnClearFilters")->click();
        // Clearing goes back to the opening state. The current-year condition returns even after
        // "TÜM YILLAR" was chosen and the other filters were set.
        QCOMPARE(whereTexts(report->createWhereList()),
                 QStringList{"YEAR(AA.InvoiceDate) = " + QString::number(QDate::currentDate().year())});
    }

    // Detail and summary of every year: the summary counts invoices, the
    // currency totals agree to the cent with the rows, and the sheets read back.
    void exportReportTotalsAndSheets()
    {
        auto report = openReport<TOFTReports>(ReportMenu::ExportReport);
        // Index 0 of the year box is taken here as every year, so the detail covers all the demo
        // invoices.
        child<QComboBox>(report.get(), "cmbxCustomYear")->setCurrentIndex(0);
        const int rows = report->query();
        QVERIFY(rows > 0);
        const TMemTableData detail = report->table().tableData();
        // The USD and EUR totals come straight from the detail rows, rounded per row to the cent.
        // They are independent of how the report adds them.
        const qint64 usd = centsOf(detail, QStringLiteral("Fatura Döviz Tutarı"), QStringLiteral("USD"));
        const qint64 eur = centsOf(detail, QStringLiteral("Fatura Döviz Tutarı"), QStringLiteral("EUR"));
        QVERIFY(usd > 0);
        QCOMPARE(report->countPanelText(), QStringLiteral("Bulunan Kayıt Sayısı: %1").arg(rows));
        // With no EUR rows, eur is 0 and shownCents leaves the part after the slash empty.
        QCOMPARE(report->totalPanelText(),
                 QStringLiteral("Toplam İhracat (USD / EUR): ") + shownCents(usd) + " / " + shownCents(eur));
        QCOMPARE(child<RecordGrid>(report.get(), "nxgrid")->columnWidth(3), 240);
        shoot(report.get(), QStringLiteral("06-ihracat-detay.png"));

        QTemporaryDir dir;
        const QString detailFile = dir.filePath(QStringLiteral("detay.xlsx"));
        // The queued name answers the save dialog, so the click writes the file without waiting
        // for input.
        Dialogs::queueFileName(detailFile);
        child<QPushButton>(report.get(), "btnDataToXLS")->click();
        QVERIFY(Dialogs::shown().value(0).text.startsWith(QStringLiteral("%1 Adet kayıt ").arg(rows)));
        const QJsonObject book = readWorkbook(detailFile);
        QCOMPARE(book.value("sheets").toArray().first().toString(), QStringLiteral("Sayfa1"));
        const QJsonArray sheet = book.value("rows").toArray();
        // Row 0 of the sheet is the header, so a sheet with 10 data rows has 11 rows. The data
        // rows are 1 to rows, with the amount in column 4 and the currency in column 5.
        QCOMPARE(sheet.size(), rows + 1);
        QCOMPARE(rowOf(book, 0).at(4).toString(), QStringLiteral("Fatura Döviz Tutarı"));
        QCOMPARE(book.value("header").toObject().value("bold").toBool(), true);
        qint64 sheetCents = 0;
        for (int row = 1; row <= rows; ++row) {
            if (rowOf(book, row).at(5).toString() == QLatin1String("USD"))
                sheetCents += qRound64(rowOf(book, row).at(4).toDouble() * 100);
        }
        QCOMPARE(sheetCents, usd);
        // The format row at index 1 is the first data row. Its amount cell must use the thousands,
        // two-decimal format.
        QCOMPARE(book.value("formats").toArray().at(1).toArray().at(4).toString(), QStringLiteral("#,##0.00"));

        // Type index 1 switches to the summary. The test requires between one row and as many rows
        // as the detail has. The count panel still shows the invoice count, not the number of
        // summary rows.
        child<QComboBox>(report.get(), "cmbxReportType")->setCurrentIndex(1);
        const int months = report->query();
        QVERIFY(months > 0 && months <= rows);
        const TMemTableData summary = report->table().tableData();
        shoot(report.get(), QStringLiteral("07-ihracat-ozet.png"));
        QCOMPARE(report->countPanelText(), QStringLiteral("Bulunan Kayıt Sayısı: %1").arg(rows));
        QCOMPARE(centsOf(summary, QStringLiteral("USD İhracat")), usd);
        QCOMPARE(centsOf(summary, QStringLiteral("EUR İhracat")), eur);
        // The name is queued without an extension. The workbook is read back with ".xlsx"
        // appended, so the export adds the extension itself.
        const QString summaryFile = dir.filePath(QStringLiteral("ozet"));
        Dialogs::queueFileName(summaryFile);
        child<QPushButton>(report.get(), "btnDataToXLS")->click();
        const QJsonObject summaryBook = readWorkbook(summaryFile + QStringLiteral(".xlsx"));
        QCOMPARE(summaryBook.value("rows").toArray().size(), months + 1);
        QCOMPARE(rowOf(summaryBook, 0).at(2).toString(), QStringLiteral("USD İhracat"));
    }

    // A company's administrator: the box names the company, no customer
    // condition is sent, and the service keeps the rows to that company.
    void exportReportOfACompanyUser()
    {
        // The old session is reset before the company administrator's login replaces it. The slots
        // that follow run under this login.
        m_service.session.reset();
        m_service.session = std::make_unique<TUserSession>();
        QVERIFY(m_service.session->Login(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024")));
        auto report = openReport<TOFTReports>(ReportMenu::ExportReport);
        QVERIFY(report);
        const QString company = m_service.session->LoginInfo.UserCompanyName;
        QCOMPARE(child<QLineEdit>(report.get(), "edtCustomerName")->text(), company);
        QVERIFY(!child<QLineEdit>(report.get(), "edtCustomerName")->isEnabled());
        // A customer id is set on purpose. With every year chosen, the where list must still be
        // empty, because the company user's box is fixed and sends no customer condition.
        report->xCustomerId = QStringLiteral("1");
        child<QComboBox>(report.get(), "cmbxCustomYear")->setCurrentIndex(0);
        QCOMPARE(whereTexts(report->createWhereList()), QStringList{});
        const int rows = report->query();
        // Every row returned must carry the logged-in company's name, which shows that the service
        // applies the restriction itself.
        for (int row = 0; row < rows; ++row)
            QCOMPARE(report->table().value(row, QStringLiteral("Firma Ünvanı")).toString(), company);
        shoot(report.get(), QStringLiteral("06b-ihracat-firma.png"));
    }

    // The agency's user: own agency fixed through "Clear Filters", the
    // checks in order, December as "12", totals and the English sheet.
    void agencyCommissionReport()
    {
        m_service.session.reset();
        m_service.session = std::make_unique<TUserSession>();
        QVERIFY(m_service.session->Login(QStringLiteral("ACENTE"), QStringLiteral("Acente#2024")));
        auto report = openReport<TTaxfreeAgencyCommisionReport>(MenuId::AgencyCommissionReport);
        QVERIFY(report);
        auto *agency = child<RecordComboBox>(report.get(), "PaymentAgencyId");
        auto *safe = child<RecordComboBox>(report.get(), "cmbxAgencyPaymentSafe");
        auto *year = child<QComboBox>(report.get(), "cmbxYear");
        auto *month = child<QComboBox>(report.get(), "cmbxMonth");
        QVERIFY(!agency->isEnabled());
        // The agency box is disabled and holds the user's own payment agency id.
        QCOMPARE(agency->currentKey().toInt(), m_service.session->LoginInfo.UserPaymentAgencyId);
        QVERIFY(safe->count() > 0);
        QCOMPARE(year->currentText(), QString::number(QDate::currentDate().year()));

        // query refuses with -1 and one message per missing choice. The safe is checked before the
        // month, so the safe message comes first and the month message second.
        QCOMPARE(report->query(), -1);
        QCOMPARE(Dialogs::shown().value(0).text, QStringLiteral("Please Choose Payment Safe!"));
        // A safe whose text contains KASA01 is preferred. If none matches, findText gives -1 and
        // the first safe is taken instead.
        safe->setCurrentIndex(safe->findText(QStringLiteral("KASA01"), Qt::MatchContains));
        if (safe->currentIndex() < 0)
            safe->setCurrentIndex(0);
        QCOMPARE(report->query(), -1);
        QCOMPARE(Dialogs::shown().value(1).text, QStringLiteral("Please Choose Month!"));

        month->setCurrentIndex(11);
        // Month index 11 is December. It is sent as the third where text, as the number 12.
        QCOMPARE(whereTexts(report->createWhereList()).value(2), QStringLiteral("MONTH(TP.OperationDate) = 12"));
        // The demo's agency paid two refunds, 18 and 5 days ago.
        int found = 0;
        // The loop tries each safe with the year and month of 5 and of 18 days ago and stops at
        // the first query that finds rows. For example, on 3 January, 5 days ago is 29 December of
        // the year before, so the year box changes too.
        for (int s = 0; s < safe->count() && found <= 0; ++s) {
            safe->setCurrentIndex(s);
            for (int daysAgo : {5, 18}) {
                const QDate paid = QDate::currentDate().addDays(-daysAgo);
                year->setCurrentIndex(year->findText(QString::number(paid.year())));
                month->setCurrentIndex(paid.month() - 1);
                found = report->query();
                if (found > 0)
                    break;
            }
        }
        QVERIFY2(found > 0, qPrintable(QStringLiteral("safes: %1, where: %2").arg(safe->count()).arg(whereTexts(report->createWhereList()).join(u'|'))));
        QVERIFY(found > 0);
        const TMemTableData data = report->table().tableData();
        // The three panels must show the row count and the refund and commission totals, each
        // rebuilt from the rows to the cent.
        QCOMPARE(report->panelTexts(),
                 (QStringList{QStringLiteral("Record Count: %1").arg(found),
                              QStringLiteral("Total Refund: ") + shownCents(centsOf(data, QStringLiteral("Refund Value"))),
                              QStringLiteral("Total Commission: ") + shownCents(centsOf(data, QStringLiteral("Commission")))}));
        shoot(report.get(), QStringLiteral("08-acente-komisyon.png"));
        // Grid column 0 is hidden, and column 6 is captioned "Commission".
        QVERIFY(child<RecordGrid>(report.get(), "nxgrid")->isColumnHidden(0));
        QCOMPARE(child<RecordGrid>(report.get(), "nxgrid")->columnCaption(6), QStringLiteral("Commission"));

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("commission.xlsx"));
        Dialogs::queueFileName(file);
        child<QPushButton>(report.get(), "btnDataToXLS")->click();
        // The export's last message ends with " transferred.". The sheet is named "Agency
        // Commission", and that text is also the header of column 5.
        QVERIFY(Dialogs::shown().last().text.endsWith(QStringLiteral(" transferred.")));
        const QJsonObject book = readWorkbook(file);
        QCOMPARE(book.value("sheets").toArray().first().toString(), QStringLiteral("Agency Commission"));
        QCOMPARE(book.value("rows").toArray().size(), found + 1);
        QCOMPARE(rowOf(book, 0).at(5).toString(), QStringLiteral("Agency Commission"));
        qint64 refund = 0;
        // Rows 1 to found hold the data, with the refund in column 4. Their cent sum must equal
        // the refund column of the table.
        for (int row = 1; row <= found; ++row)
            refund += qRound64(rowOf(book, row).at(4).toDouble() * 100);
        QCOMPARE(refund, centsOf(data, QStringLiteral("Refund Value")));

        // Clearing empties the table and the panels and removes the month, but the agency stays
        // fixed to the user's own.
        child<QPushButton>(report.get(), "btnClearFilters")->click();
        QCOMPARE(report->table().rowCount(), 0);
        QCOMPARE(report->panelTexts(), (QStringList{"Record Count: ", "Total Refund: ", "Total Commission: "}));
        QCOMPARE(agency->currentKey().toInt(), m_service.session->LoginInfo.UserPaymentAgencyId);
        QCOMPARE(month->currentIndex(), -1);
        // Nothing to export after clearing.
        Dialogs::clearShown();
        // With an empty table the export button shows no dialog at all, not even the save
        // question.
        child<QPushButton>(report.get(), "btnDataToXLS")->click();
        QCOMPARE(Dialogs::shown().size(), 0);
    }

private:
    // The service owns the session that the tests replace with other logins.
    LoggedInService m_service;
};

QTEST_MAIN(TestOftReports)
#include "tst_oft_reports.moc"
