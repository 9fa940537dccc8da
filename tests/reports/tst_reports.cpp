/*
 * Tests the performance, status and product-group VAT-off report windows against a local service,
 * started once as the customs user. The tests cover the where lists their filters build, the
 * performance report's grouping types, the status report's totals row, exported workbooks read
 * back with an independent reader, locale-independent parsing of group amounts, and menu rights.
 * Each test opens fresh windows through the window registry. performanceCountsAnApproval changes
 * the service data by approving one invoice. The final slot replaces the session with a shop user,
 * so it must stay last.
 */
#include "ChildWidget.h"
#include "ClientTestMode.h"
#include "IVelstor.h"
#include "LoggedInService.h"
#include "WhereTexts.h"
#include "Money.h"
#include "ReportWindows.h"
#include "SharedError.h"
#include "TVatoffPerfReportForm.h"
#include "TVatoffProductGroupForm.h"
#include "TVatoffStatusfReportForm.h"
#include "WindowRegistry.h"
#include "../common/WorkbookReader.h"
#include "../lists/StubPageSource.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"
#include "widgets/RecordGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

namespace {

// Creates the window registered for the menu id and casts it to the wanted class. A refused window
// or a different class gives an empty pointer.
template <typename Window> std::unique_ptr<Window> openReport(int menuId)
{
    WindowRequest request;
    request.menuId = menuId;
    return std::unique_ptr<Window>(qobject_cast<Window *>(createWindow(request, nullptr)));
}

// Converts lira to whole kuruş, rounding to the nearest. For example, 1234.5 becomes 123450, so
// sums compared in kuruş are exact integers.
qint64 kurus(double lira)
{
    return qRound64(lira * 100.0);
}

// The current year is taken once at startup. It is the last entry of the year lists and the
// product groups' default year.
const QString kCurrentYear = QString::number(QDate::currentDate().year());

} // namespace

// The VAT-off reports against the local service, as the customs officer.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        enterClientTestMode();
        registerReportWindows();
        QString error;
        // The tests in this file run as the customs user, until the final slot logs in as another
        // user.
        QVERIFY2(m_service.start(&error, QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024")), qPrintable(error));
    }
    void init() { Dialogs::clearShown(); }

    // Year lists run to the current year; the product groups open on it.
    void yearListsReachThisYear()
    {
        QCOMPARE(reportYears().first(), QStringLiteral("2014"));
        QCOMPARE(reportYears().last(), kCurrentYear);
        auto status = openReport<TVatoffStatusfReportForm>(ReportMenu::Status);
        auto *years = child<QComboBox>(status.get(), "cmbxCustomYear");
        QCOMPARE(years->currentText(), QStringLiteral("TÜM YILLAR"));
        QCOMPARE(years->itemText(years->count() - 1), kCurrentYear);
        auto groups = openReport<TVatoffProductGroupForm>(ReportMenu::ProductGroups);
        auto *groupYears = child<QComboBox>(groups.get(), "cmbxCustomYear");
        QCOMPARE(groupYears->itemText(0), QStringLiteral("2014"));
        QCOMPARE(groupYears->currentText(), kCurrentYear);
    }

    void whereLists_data()
    {
        QTest::addColumn<int>("menu");
        QTest::addColumn<int>("status"); // performance only; -1 leaves it
        QTest::addColumn<QString>("customerId");
        QTest::addColumn<int>("shopId");
        QTest::addColumn<QDate>("invoiceFrom");
        QTest::addColumn<QDate>("leavingTo");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QStringList>("expected");
        const QDate none;
        const QDate day(2025, 6, 1);
        const QString day0 = QStringLiteral("2025-06-01 00:00:00.000");
        // With the status box untouched, the performance report leaves out status B. Index 0
        // (every status) sends no condition, and index 3 asks for B only.
        QTest::newRow("performance as opened") << ReportMenu::Performance << -1 << "" << -1 << none << none << false
                                               << "TÜM YILLAR" << QStringList{"InvoiceApproved <> B"};
        // With both dates on the same day, the invoice date becomes an equality and the leaving
        // date a <= bound.
        QTest::newRow("performance, every filter")
            << ReportMenu::Performance << 3 << "12" << 4 << day << day << true << "2025"
            << QStringList{"InvoiceApproved = B", "CustomerId = 12", "ShopId = 4", "InvoiceDate = " + day0,
                           "LeavingDate <= " + day0, "CustomId = %gate", "YEAR(InvoiceDate) = 2025"};
        QTest::newRow("performance, every status") << ReportMenu::Performance << 0 << "" << -1 << none << none << false
                                                   << "TÜM YILLAR" << QStringList{};
        // The status report opens on "TÜM YILLAR", so opening it sends no condition at all.
        QTest::newRow("status as opened") << ReportMenu::Status << -1 << "" << -1 << none << none << false
                                          << "TÜM YILLAR" << QStringList{};
        QTest::newRow("status, customer, gate and year")
            << ReportMenu::Status << -1 << "12" << -1 << none << none << true << "2016"
            << QStringList{"CustomerId = 12", "CustomId = %gate", "YEAR(InvoiceDate) = 2016"};
        // The product-group report prefixes its fields with VM. and opens on the current year.
        QTest::newRow("product groups as opened")
            << ReportMenu::ProductGroups << -1 << "" << -1 << none << none << false << kCurrentYear
            << QStringList{"YEAR(VM.InvoiceDate) = " + kCurrentYear};
        QTest::newRow("product groups, shop and dates")
            << ReportMenu::ProductGroups << -1 << "" << 4 << day << day << false << "2025"
            << QStringList{"VM.ShopId = 4", "VM.InvoiceDate = " + day0, "VM.LeavingDate <= " + day0,
                           "YEAR(VM.InvoiceDate) = 2025"};
    }
    void whereLists()
    {
        QFETCH(int, menu);
        QFETCH(int, status);
        QFETCH(QString, customerId);
        QFETCH(int, shopId);
        QFETCH(QDate, invoiceFrom);
        QFETCH(QDate, leavingTo);
        QFETCH(bool, gate);
        QFETCH(QString, year);
        QFETCH(QStringList, expected);
        auto window = openReport<VatoffReportWindow>(menu);
        QVERIFY(window);
        if (status >= 0)
            child<QComboBox>(window.get(), "cmbxOnay")->setCurrentIndex(status);
        window->xCustomerId = customerId;
        // A shop name is filled in alongside the id, as picking a shop would show it.
        if (shopId >= 0) {
            window->xCustomerShopId = shopId;
            child<QLineEdit>(window.get(), "edtCustomerShopName")->setText(QStringLiteral("MERKEZ"));
        }
        // findChild is used because not every report has both date fields; a missing field is
        // skipped.
        if (auto *from = window->findChild<DateEditEx *>(QStringLiteral("edtFaturaTarihi")))
            from->setDate(invoiceFrom);
        if (auto *to = window->findChild<DateEditEx *>(QStringLiteral("edtSonCikisTarihi")))
            to->setDate(leavingTo);
        auto *gates = child<RecordComboBox>(window.get(), "cmbxCustomGate");
        QCOMPARE(gates->itemText(0), QStringLiteral("TÜM GÜMRÜKLER"));
        if (gate) {
            // At least one real gate is needed after the all-gates entry.
            QVERIFY(gates->count() > 1);
            gates->setCurrentIndex(1);
            expected.replaceInStrings(QStringLiteral("%gate"),
                                      QString::number(gates->currentRecordAs<TDefinition>().xID));
        }
        auto *years = child<QComboBox>(window.get(), "cmbxCustomYear");
        years->setCurrentIndex(years->findText(year));
        QCOMPARE(whereTexts(window->createWhereList()), expected);
    }

    void performanceReportTypes_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("caption");
        // Grouping by status hides the group column and leaves its caption empty. The other types
        // show their group's name as the caption.
        QTest::newRow("by status") << 0 << int(trOnayDurumu) << "";
        QTest::newRow("by customs gate") << 4 << int(trGumruk) << "Gümrük";
        QTest::newRow("by rejection reason") << 5 << int(trRedSebebi) << "Onaylanmama Sebebi";
        QTest::newRow("by shop") << 6 << int(trSube) << "Şube";
    }
    void performanceReportTypes()
    {
        QFETCH(int, item);
        QFETCH(int, type);
        QFETCH(QString, caption);
        auto window = openReport<TVatoffPerfReportForm>(ReportMenu::Performance);
        child<QComboBox>(window.get(), "cmbxReportType")->setCurrentIndex(item);
        QCOMPARE(int(window->reportType()), type);
        QVERIFY(window->loadReport() > 0);
        QCOMPARE(window->grid()->columnCaption(0), caption);
        QCOMPARE(window->grid()->isColumnHidden(0), type == trOnayDurumu);
        // The shares of all groups make the whole.
        qint64 hundredths = 0;
        for (const TVatoffPerfReport &row : window->rows().records())
            hundredths += qRound64(row.InvoiceCountPercent * 100);
        QVERIFY(qAbs(hundredths - 10000) <= window->rows().rowCount());
    }

    // The officer approves an invoice; the performance report counts it.
    void performanceCountsAnApproval()
    {
        auto window = openReport<TVatoffPerfReportForm>(ReportMenu::Performance);
        child<QComboBox>(window.get(), "cmbxOnay")->setCurrentIndex(0);
        // countOf reloads the report and returns the invoice count of the row with that status, or
        // 0 when the status has no row.
        const auto countOf = [&](const QString &status) {
            window->loadReport();
            for (const TVatoffPerfReport &row : window->rows().records()) {
                if (row.ApproveStatus == status)
                    return qRound64(row.InvoiceCount);
            }
            return qint64(0);
        };
        const qint64 approved = countOf(QStringLiteral("Onaylı"));
        const qint64 waiting = countOf(QStringLiteral("Onay Bekliyor"));
        // A waiting invoice must exist, because the test approves one.
        QVERIFY(waiting > 0);

        // The test asks the service directly for one record, whose InvoiceApproved is B.
        TListSearchParams params;
        params.RecordFrom = 1;
        params.RecordTo = 1;
        params.LikeColumnID = -1;
        params.WhereColumnID = -1;
        TWhereRecord where;
        where.WhereFieldName = QStringLiteral("M.InvoiceApproved");
        where.WhereCondition = QStringLiteral("=");
        where.WhereFieldDataType = QStringLiteral("STRING");
        where.WhereFieldValue = QStringLiteral("B");
        params.WhereList = {where};
        const TDatasetInvoiceVatoffList list = GetVelstorService()->listInvoiceVatoff(SessionToken(), params);
        QCOMPARE(list.size(), 1);
        // The decision approves the invoice as "E" with today's date and an approval number built
        // from the invoice id. The service must answer 0.
        TVatoffInvoice decision;
        decision.InvoiceId = list.first().InvoiceId;
        decision.InvoiceApproved = QStringLiteral("E");
        decision.InvoiceApproveDate = QDate::currentDate();
        decision.InvoiceApproveNo = QStringLiteral("PERF-") + decision.InvoiceId;
        QCOMPARE(GetVelstorService()->approveInvoiceVatoff(SessionToken(), decision), 0);

        // The approved count must rise by one and the waiting count fall by one, so the B invoice
        // was counted as waiting.
        QCOMPARE(countOf(QStringLiteral("Onaylı")), approved + 1);
        QCOMPARE(countOf(QStringLiteral("Onay Bekliyor")), waiting - 1);
        window->show();
        saveScreenshot(window.get(), QStringLiteral("3-performans-raporu"));
    }

    // The "Toplam" row holds the sums of the month rows to the kuruş, and
    // an empty answer gets none.
    void statusTotalsRow()
    {
        auto window = openReport<TVatoffStatusfReportForm>(ReportMenu::Status);
        const int months = window->loadReport();
        QVERIFY(months > 0);
        const QList<TVatoffStatusReport> rows = window->rows().records();
        // loadReport returns the number of month rows, and the records hold one more row, the
        // total.
        QCOMPARE(rows.size(), months + 1);
        const TVatoffStatusReport &total = rows.last();
        QCOMPARE(total.MonthName, QStringLiteral("Toplam"));
        // Three counts and six amounts are summed from the month rows. The amounts are summed in
        // kuruş, so the comparison has no drift.
        qint64 counts[3] = {};
        qint64 amounts[6] = {};
        for (int m = 0; m < months; ++m) {
            const TVatoffStatusReport &r = rows.at(m);
            counts[0] += r.InvoiceApproved;
            counts[1] += r.InvoicePending;
            counts[2] += r.InvoiceRejected;
            const double values[6] = {r.InvoiceApprovedVatTotal, r.InvoiceApprovedGrandTotal, r.InvoicePendingVatTotal,
                                      r.InvoicePendingGrandTotal, r.InvoiceRejectedVatTotal, r.InvoiceRejectedGrandTotal};
            for (int i = 0; i < 6; ++i)
                amounts[i] += kurus(values[i]);
        }
        QCOMPARE(qint64(total.InvoiceApproved), counts[0]);
        QCOMPARE(qint64(total.InvoicePending), counts[1]);
        QCOMPARE(qint64(total.InvoiceRejected), counts[2]);
        const double totals[6] = {total.InvoiceApprovedVatTotal, total.InvoiceApprovedGrandTotal,
                                  total.InvoicePendingVatTotal,  total.InvoicePendingGrandTotal,
                                  total.InvoiceRejectedVatTotal, total.InvoiceRejectedGrandTotal};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(kurus(totals[i]), amounts[i]);
        QCOMPARE(window->grid()->cellText(months, 0), QStringLiteral("Toplam"));
        window->show();
        saveScreenshot(window.get(), QStringLiteral("4-durum-raporu-toplam"));

        // A year before the first invoice.
        auto *years = child<QComboBox>(window.get(), "cmbxCustomYear");
        // The year 2014 is the list's first, before any invoice. The report must return no rows,
        // add no totals row and show the no-records message.
        years->setCurrentIndex(years->findText(QStringLiteral("2014")));
        QCOMPARE(window->loadReport(), 0);
        QCOMPARE(window->rows().rowCount(), 0);
        QCOMPARE(Dialogs::shown().last().text, QStringLiteral("Listelenecek kayıt bulunamadı"));
    }

    void statusSumsWithoutDrift()
    {
        QList<TVatoffStatusReport> rows;
        // Each of the ten rows carries 0.1 and 1234567.89. totalsOf must give exactly 1.0 and
        // 12345678.9, which repeated double addition would miss.
        for (int i = 0; i < 10; ++i) {
            TVatoffStatusReport r;
            r.InvoiceApproved = 1;
            r.InvoiceApprovedVatTotal = 0.1;
            r.InvoiceApprovedGrandTotal = 1234567.89;
            rows.append(r);
        }
        const TVatoffStatusReport total = TVatoffStatusfReportForm::totalsOf(rows);
        QCOMPARE(total.InvoiceApproved, 10);
        QCOMPARE(total.InvoiceApprovedVatTotal, 1.0); // ten binary 0.1s are not 1.0
        QCOMPARE(total.InvoiceApprovedGrandTotal, 12345678.9);
    }

    void exportsReadBack()
    {
        QTemporaryDir dir;
        // Performance, grouped by status: seven columns without the group.
        auto perf = openReport<TVatoffPerfReportForm>(ReportMenu::Performance);
        // The performance report opens grouped by status, so the exported sheet has no group
        // column.
        QVERIFY(perf->loadReport() > 0);
        const QString perfPath = dir.filePath(QStringLiteral("performans.xlsx"));
        Dialogs::queueFileName(perfPath);
        perf->GenerateXLS();
        QVERIFY(Dialogs::shown().last().text.startsWith(QStringLiteral("Rapor ")));
        const QJsonObject perfBook = readWorkbook(perfPath);
        QCOMPARE(rowOf(perfBook, 0).toVariantList(),
                 (QVariantList{"Onay Durumu", "Fatura Adeti", "Adet (%)", "Matrah", "KDV", "Toplam", "Toplam (%)"}));
        QCOMPARE(perfBook.value("rows").toArray().size(), perf->rows().rowCount() + 1);
        const TVatoffPerfReport firstGroup = perf->rows().recordAt(0);
        QCOMPARE(rowOf(perfBook, 1).at(0).toString(), firstGroup.ApproveStatus);
        // Column 5 of the first data row is "Toplam" and must equal that group's Total.
        QCOMPARE(rowOf(perfBook, 1).at(5).toDouble(), firstGroup.Total);

        // Status, with its totals row bold on lilac.
        auto status = openReport<TVatoffStatusfReportForm>(ReportMenu::Status);
        const int months = status->loadReport();
        QVERIFY(months > 0);
        const QString statusPath = dir.filePath(QStringLiteral("durum.xlsx"));
        Dialogs::queueFileName(statusPath);
        status->GenerateXLS();
        const QJsonObject statusBook = readWorkbook(statusPath);
        // The status sheet has ten columns. Its totals row sits at months plus one, because row 0
        // is the header.
        QCOMPARE(rowOf(statusBook, 0).size(), 10);
        QCOMPARE(rowOf(statusBook, 0).at(4).toString(), QStringLiteral("Onay Bekleyen Ad."));
        const QJsonArray totals = rowOf(statusBook, months + 1);
        const TVatoffStatusReport &total = status->rows().records().last();
        QCOMPARE(totals.at(0).toString(), QStringLiteral("Toplam"));
        QCOMPARE(totals.at(1).toInt(), total.InvoiceApproved);
        QCOMPARE(kurus(totals.at(3).toDouble()), kurus(total.InvoiceApprovedGrandTotal));
        QCOMPARE(statusBook.value("formats").toArray().at(months + 1).toArray().at(3).toString(),
                 QStringLiteral("#,##0.00"));

        // Product groups: fetched anew, every page, one column per group.
        auto groups = openReport<TVatoffProductGroupForm>(ReportMenu::ProductGroups);
        auto *years = child<QComboBox>(groups.get(), "cmbxCustomYear");
        // The latest year with invoices.
        for (int year = years->count() - 1; year >= 0; --year) {
            // The years are tried from the last one back. The first year whose load returns rows
            // is kept.
            years->setCurrentIndex(year);
            if (groups->loadReport() > 0)
                break;
        }
        QVERIFY(groups->rows().rowCount() > 0);
        // The window's own search parameters are reused, so the group names and the invoice count
        // match what the export fetches.
        const TListSearchParams params = groups->searchParams();
        const TDatasetProductGroupNameList names = GetVelstorService()->GetAvaliableProductGroups(SessionToken(), params);
        QVERIFY(!names.isEmpty());
        TListSearchParams all = params;
        // RecordFrom and RecordTo of 0 are used to count every invoice. The exported sheet must
        // hold all of them, not just the loaded page.
        all.RecordFrom = 0;
        all.RecordTo = 0;
        const int invoices = int(GetVelstorService()->getVatoffProductGroupReport(SessionToken(), all).size());
        const QString groupPath = dir.filePath(QStringLiteral("urungrup.xlsx"));
        Dialogs::queueFileName(groupPath);
        groups->GenerateXLS();
        const QJsonObject groupBook = readWorkbook(groupPath);
        const QJsonArray header = rowOf(groupBook, 0);
        // The header has 14 fixed columns plus one per group. The groups start at column 12, and
        // "Firma Adı" follows the last group.
        QCOMPARE(header.size(), 14 + names.size());
        QCOMPARE(header.at(12).toString(), names.first().ProductGroupName);
        QCOMPARE(header.at(12 + names.size()).toString(), QStringLiteral("Firma Adı"));
        QCOMPARE(groupBook.value("rows").toArray().size(), invoices + 1);
        const TVatoffProductGroupReport first = groups->rows().recordAt(0);
        QCOMPARE(rowOf(groupBook, 1).at(1).toString(), first.InvoiceNo);
        // The first group cell of the first invoice is the service's text for that group, read by
        // groupAmount.
        QCOMPARE(rowOf(groupBook, 1).at(12).toDouble(),
                 TVatoffProductGroupForm::groupAmount(first.ProductGroupData.value(0)));
    }

    void groupAmountsReadTheServiceForm_data()
    {
        QTest::addColumn<QLocale>("locale"); // the program's, which must not matter
        QTest::newRow("Turkish") << QLocale(QLocale::Turkish, QLocale::Turkey);
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void groupAmountsReadTheServiceForm()
    {
        QFETCH(QLocale, locale);
        // The current default locale is kept and restored by the scope guard, even when a failed
        // comparison returns from the test early.
        const QLocale before;
        QLocale::setDefault(locale);
        const auto restore = qScopeGuard([before] { QLocale::setDefault(before); });
        // The service writes amounts with a decimal comma and, optionally, dot grouping. This must
        // read the same under every default locale. Text that is not a number, such as "12 TL",
        // throws SharedError.
        QCOMPARE(TVatoffProductGroupForm::groupAmount(QStringLiteral("1234,56")), 1234.56);
        QCOMPARE(TVatoffProductGroupForm::groupAmount(QStringLiteral("0,00")), 0.0);
        QCOMPARE(TVatoffProductGroupForm::groupAmount(QStringLiteral("1.234,56")), 1234.56);
        QVERIFY_THROWS_EXCEPTION(SharedError, TVatoffProductGroupForm::groupAmount(QStringLiteral("12 TL")));
    }

    // Last: it logs in as another user.
    void reportsNeedTheirMenuRight()
    {
        // The old session ends before the shop user's login replaces it for the rest of the run.
        m_service.session.reset();
        m_service.session = std::make_unique<TUserSession>();
        QVERIFY(m_service.session->Login(QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")));
        // The shop user looks at the performance report only.
        QVERIFY(openReport<QWidget>(ReportMenu::Performance));
        QVERIFY(Dialogs::shown().isEmpty());
        // The status and product-group reports are each refused. Each returns no window and shows
        // exactly one message, the missing-right text.
        for (int menu : {ReportMenu::Status, ReportMenu::ProductGroups}) {
            Dialogs::clearShown();
            QVERIFY(!openReport<QWidget>(menu));
            QCOMPARE(Dialogs::shown().size(), 1);
            QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Bu işlem için yetkiniz yok!"));
        }
    }

private:
    // The service owns the session, which the final slot replaces.
    LoggedInService m_service;
};

QTEST_MAIN(TestReports)
#include "tst_reports.moc"
