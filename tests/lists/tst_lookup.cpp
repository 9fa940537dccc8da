/*
 * Exercises the paged list window: the column table and computed texts of each list kind, paging,
 * the search column, header clicks, emulation, pick versus browse mode and the advanced filter.
 * Most cases run against StubPageSource lists held in memory; the master-data and invoice cases
 * run against the local service, which is started once in initTestCase. The default locale is
 * Turkish before any case, so numbers and dates read like "1.234,50" and "5.03.2024".
 * Dialogs::shown() is cleared before and after each case, so a case counts only the messages it
 * caused. Modal windows are driven by callbacks handed to Dialogs::onNextModal before exec.
 */
#include "ListWindows.h"
#include "ProtocolConfig.h"
#include "LoggedInService.h"
#include "StubPageSource.h"
#include "TLookUpAdvFilterForms.h"
#include "TLookUpForm.h"
#include "TextChecks.h"
#include "TUserSession.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordGrid.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

namespace {

// Ids run from 1 to count, codes are zero-padded to three digits and names are numbered the same
// way; for i = 7 that gives "F007" and "FİRMA 7".
QList<TCustomer> customers(int count)
{
    QList<TCustomer> list;
    for (int i = 1; i <= count; ++i) {
        TCustomer c;
        c.FirmaId = i;
        c.FirmaKodu = QStringLiteral("F%1").arg(i, 3, 10, QLatin1Char('0'));
        c.FirmaAdi = QStringLiteral("FİRMA %1").arg(i);
        list.append(c);
    }
    return list;
}

// Loads the record only when the variant holds exactly T, so the chain in modelWith stops at the
// first type that matches.
template <typename T> bool loadIfOf(RecordTableModelBase &model, const QVariant &record)
{
    if (record.metaType() != QMetaType::fromType<T>())
        return false;
    setPageRecords(model, QList<T>{record.value<T>()});
    return true;
}

// A model of the kind with its grid columns and the one record given.
std::unique_ptr<RecordTableModelBase> modelWith(int kind, const QVariant &record)
{
    auto model = makeLookUpModel(kind);
    for (const RecordColumn &column : lookUpGridColumns(kind))
        model->addColumn(column);
    // A record of none of these types leaves the model empty, which the row count check in
    // computedTexts then reports.
    loadIfOf<TUserRecord>(*model, record) || loadIfOf<TUsersGroupRecord>(*model, record)
        || loadIfOf<TVatoffInvoiceList>(*model, record) || loadIfOf<TTaxfreePayment>(*model, record);
    return model;
}

QString statusText(TLookUpForm &form, const char *panel)
{
    return form.findChild<QLabel *>(QLatin1String(panel))->text();
}

void press(QWidget *window, const char *name)
{
    QTest::mouseClick(window->findChild<QAbstractButton *>(QLatin1String(name)), Qt::LeftButton);
}

// The window on screen at its second page, searching column searchColumn.
void showSecondPage(TLookUpForm &form, LookUpPageSource &source, int searchColumn)
{
    // Set before the first load, so even the first request orders by this column.
    form.SearchColumn = searchColumn;
    form.setPageSource(&source);
    form.getLookUpData();
    form.show();
    press(&form, "btnNextPage");
}

// Drops the data type, so the texts read "field condition value".
QStringList whereTexts(const TWhereFields &list)
{
    QStringList texts;
    for (const TWhereRecord &r : list)
        texts.append(r.WhereFieldName + QLatin1Char(' ') + r.WhereCondition + QLatin1Char(' ') + r.WhereFieldValue);
    return texts;
}

} // namespace

// The paged list window: its columns, paging, search column, emulation and
// modes against lists held in memory, and the master-data lists of the local
// service, whose column numbers must mean what the client shows.
class TestLookUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before anything formats a value, so every expected number and date below is in
        // Turkish form.
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        Dialogs::setTestMode(true);
        QString error;
        // Started once for all cases; a failure stops the run here with the service's error text.
        QVERIFY2(m_service.start(&error), qPrintable(error));
    }
    void init() { Dialogs::clearShown(); }
    void cleanup() { Dialogs::clearShown(); }

    void everyColumnShowsAFieldOfItsRecord_data()
    {
        QTest::addColumn<int>("kind");
        // Kind 10 is not among the kinds checked.
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12})
            QTest::addRow("type %d", kind) << kind;
    }
    void everyColumnShowsAFieldOfItsRecord()
    {
        QFETCH(int, kind);
        const QList<RecordColumn> columns = lookUpGridColumns(kind);
        QCOMPARE(columns.size(), listColumns(kind).size());
        QVERIFY(!columns.first().visible); // the key callers read back
        // A field name the record does not have would show an empty column for ever.
        const auto model = makeLookUpModel(kind);
        for (const RecordColumn &column : columns) {
            // Columns with an empty field are computed ones and have no property to check.
            if (!column.field.isEmpty())
                QVERIFY2(model->recordMeta()->indexOfProperty(column.field.toLatin1().constData()) >= 0,
                         qPrintable(column.field));
        }
        // The window must build the same number of columns from the kind alone, with the key
        // column hidden.
        TLookUpForm form;
        form.LookUpType = kind;
        form.generateGridColumns();
        QCOMPARE(form.grid()->columnCount(), columns.size());
        QVERIFY(form.grid()->isColumnHidden(0));
    }

    void computedTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("record");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        TUserRecord user;
        user.UserEnabled = 0;
        // Column 7 shows whether the account is disabled: 0 reads "Evet", 1 reads "Hayır", and any
        // other value shows nothing.
        QTest::newRow("account disabled") << 3 << QVariant::fromValue(user) << 7 << QStringLiteral("Evet");
        user.UserEnabled = 1;
        QTest::newRow("account enabled") << 3 << QVariant::fromValue(user) << 7 << QStringLiteral("Hayır");
        user.UserEnabled = 2;
        QTest::newRow("account unknown") << 3 << QVariant::fromValue(user) << 7 << QString();
        TUsersGroupRecord group;
        group.GroupType = 6;
        QTest::newRow("agency group") << 4 << QVariant::fromValue(group) << 2 << QStringLiteral("Acente Personeli");
        group.GroupType = 7;
        QTest::newRow("unknown group") << 4 << QVariant::fromValue(group) << 2 << QString();
        TVatoffInvoiceList invoice;
        invoice.InvoiceApproved = QStringLiteral("B");
        invoice.InvoiceDate = QDate(2024, 3, 5);
        invoice.InvoiceTotal = 1234.5;
        // Approval "B" reads "Onay Bekliyor". The date and amount follow the Turkish locale, so
        // 1234.5 shows as "1.234,50".
        QTest::newRow("waiting invoice") << 7 << QVariant::fromValue(invoice) << 25 << QStringLiteral("Onay Bekliyor");
        QTest::newRow("invoice date") << 7 << QVariant::fromValue(invoice) << 5 << QStringLiteral("5.03.2024");
        QTest::newRow("invoice amount") << 7 << QVariant::fromValue(invoice) << 14 << QStringLiteral("1.234,50");
        // Column 17 stays empty for an invoice loaded this way.
        QTest::newRow("no rate for the list") << 7 << QVariant::fromValue(invoice) << 17 << QString();
        TTaxfreePayment payment;
        payment.ReturnTotal = 100;
        payment.CurrencyTotal = 3.5;
        payment.PaymentCost = 2;
        // Record type 1 is a refund, whose amounts and cost show negative; type 2 is a transfer
        // with positive ones; type 3 shows neither an amount nor a type.
        payment.RecordType = 1;
        QTest::newRow("refund in lira") << 11 << QVariant::fromValue(payment) << 5 << QStringLiteral("-100,00");
        QTest::newRow("refund in currency") << 11 << QVariant::fromValue(payment) << 8 << QStringLiteral("-3,50");
        QTest::newRow("refund cost") << 11 << QVariant::fromValue(payment) << 23 << QStringLiteral("-2,00");
        QTest::newRow("refund type") << 11 << QVariant::fromValue(payment) << 10 << QStringLiteral("İade");
        payment.RecordType = 2;
        QTest::newRow("transfer in lira") << 11 << QVariant::fromValue(payment) << 5 << QStringLiteral("100,00");
        QTest::newRow("transfer cost") << 11 << QVariant::fromValue(payment) << 23 << QStringLiteral("2,00");
        QTest::newRow("transfer type") << 11 << QVariant::fromValue(payment) << 10 << QStringLiteral("Transfer");
        payment.RecordType = 3;
        QTest::newRow("other amount") << 11 << QVariant::fromValue(payment) << 5 << QString();
        QTest::newRow("other type") << 11 << QVariant::fromValue(payment) << 10 << QString();
    }
    void computedTexts()
    {
        QFETCH(int, kind);
        QFETCH(QVariant, record);
        QFETCH(int, column);
        QFETCH(QString, shown);
        const auto model = modelWith(kind, record);
        QCOMPARE(model->rowCount(), 1);
        // cellText gives the text as shown, so formatting and computed columns are checked rather
        // than stored values.
        QCOMPARE(model->cellText(0, column), shown);
    }

    void largeInvoicesStandOut_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<bool>("highlighted");
        // The highlight needs a total strictly above 19999, so 19999 itself stays plain.
        QTest::newRow("at the limit") << 19999.0 << false;
        QTest::newRow("above it") << 19999.01 << true;
    }
    void largeInvoicesStandOut()
    {
        QFETCH(double, total);
        QFETCH(bool, highlighted);
        TVatoffInvoiceList invoice;
        invoice.InvoiceTotal = total;
        invoice.InvoiceSerial = QStringLiteral("A");
        invoice.InvoiceNo = QStringLiteral("1001");
        invoice.TouristNameSurname = QStringLiteral("JOHN SMITH");
        invoice.InvoiceDate = QDate(2024, 3, 5);
        // A second, small invoice means the grid holds more than the checked row; the checked cell
        // is row 0, column 3.
        TVatoffInvoiceList small = invoice;
        small.InvoiceNo = QStringLiteral("1002");
        small.InvoiceTotal = 850;
        StubPageSource<TVatoffInvoiceList> source({invoice, small});
        TLookUpForm form;
        form.LookUpType = lkVatoffInvoices;
        form.setPageSource(&source);
        QCOMPARE(form.getLookUpData(), 0);
        const QModelIndex cell = form.grid()->model()->index(0, 3);
        QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>() == QColor(Qt::red), highlighted);
        QCOMPARE(cell.data(Qt::FontRole).value<QFont>().bold(), highlighted);
        if (highlighted) {
            form.grid()->clearSelection(); // the red shows
            form.show();
            saveScreenshot(&form, QStringLiteral("lookup-invoices"));
        }
    }

    void selectedAmountsAddUp()
    {
        // Amounts that would leave a binary remainder when added as doubles.
        QList<TVatoffInvoiceList> invoices;
        for (double total : {0.1, 0.2, 1234.56}) {
            TVatoffInvoiceList invoice;
            invoice.InvoiceSerial = QStringLiteral("A");
            invoice.InvoiceNo = QString::number(invoices.size() + 1);
            invoice.InvoiceTotal = total;
            invoices << invoice;
        }
        StubPageSource<TVatoffInvoiceList> source(invoices);
        TLookUpForm form;
        form.LookUpType = lkVatoffInvoices;
        form.setPageSource(&source);
        QCOMPARE(form.getLookUpData(), 0);
        auto *panel = form.findChild<QLabel *>(QStringLiteral("SelectionTotalsPanel"));
        QVERIFY(panel);
        form.grid()->selectRow(0);
        QCOMPARE(panel->text(), QString()); // one row: nothing to add up
        form.grid()->selectAll();
        // Of the column totals only the one whose field is InvoiceTotal is kept; if none is found
        // the text stays empty and the compare fails.
        const QList<RecordGrid::ColumnTotal> totals = form.grid()->selectedTotals();
        QVERIFY(!totals.isEmpty());
        QString totalText;
        for (const RecordGrid::ColumnTotal &total : totals) {
            if (form.grid()->recordModel()->column(total.column).field == QLatin1String("InvoiceTotal"))
                totalText = total.text;
        }
        // 0.1 + 0.2 + 1234.56 in Turkish form.
        QCOMPARE(totalText, QStringLiteral("1.234,86"));
        QVERIFY2(panel->text().startsWith(QStringLiteral("Seçili 3 kayıt")), qPrintable(panel->text()));
        QVERIFY2(panel->text().contains(QStringLiteral("1.234,86")), qPrintable(panel->text()));
    }

    void pagesForwardAndBack()
    {
        // 73 records at 50 a page give two pages: rows 1 to 50 and 51 to 73.
        StubPageSource<TCustomer> source(customers(73));
        TLookUpForm form;
        form.setPageSource(&source);
        QCOMPARE(form.getLookUpData(), 0);
        form.show();
        QCOMPARE(form.grid()->rowCount(), 50);
        QCOMPARE(statusText(form, "RecordRangePanel"), QStringLiteral("Kayıt: 1 - 50"));
        press(&form, "btnNextPage");
        QCOMPARE(form.grid()->rowCount(), 23);
        QCOMPARE(statusText(form, "RecordRangePanel"), QStringLiteral("Kayıt: 51 - 73"));
        // Past the end: told, and the grid is empty.
        press(&form, "btnNextPage");
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text, QStringLiteral("Listelenecek kayıt bulunamadı"));
        QCOMPARE(form.grid()->rowCount(), 0);
        // Back to the last page that had records.
        press(&form, "btnPrevPage");
        QCOMPARE(form.grid()->rowCount(), 23);
        QCOMPARE(form.cellText(0, 2), QStringLiteral("FİRMA 51"));
        // This press reaches the first page.
        press(&form, "btnPrevPage");
        // Counted before the next press so the reload of the first page shows as exactly one new
        // request.
        const qsizetype before = source.requests.size();
        // On the first page "previous" stays there and reloads it.
        press(&form, "btnPrevPage");
        QCOMPARE(source.requests.size(), before + 1);
        QCOMPARE(source.lastParams().RecordFrom, 1);
        QCOMPARE(source.lastParams().RecordTo, 50);
        QCOMPARE(form.grid()->rowCount(), 50);
    }

    void searchTextAndWhereColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("search");
        QTest::addColumn<int>("likeType");
        QTest::addColumn<int>("likeColumn");
        QTest::addColumn<int>("whereColumn");
        QTest::addColumn<QString>("whereCondition");
        // Blanks send no search column at all. Surrounding spaces are trimmed, so " ANKA "
        // searches "ANKA" in search column 2.
        QTest::newRow("blanks search nothing") << 0 << QStringLiteral("   ") << 0 << -1 << -1 << QString();
        QTest::newRow("contains") << 0 << QStringLiteral(" ANKA ") << 0 << 2 << -1 << QString();
        QTest::newRow("ends with") << 0 << QStringLiteral("A.Ş.") << 2 << 2 << -1 << QString();
        // Only the shop and refund lists pass the caller's where column and condition on. The
        // delivery and invoice lists send -1 and nothing, although one is set below.
        QTest::newRow("shops take the caller's column") << 9 << QString() << 1 << -1 << 1 << QStringLiteral("5");
        QTest::newRow("refunds only") << 11 << QString() << 1 << -1 << 10 << QStringLiteral("1");
        QTest::newRow("deliveries send none") << 12 << QString() << 1 << -1 << -1 << QString();
        QTest::newRow("invoices send none") << 7 << QString() << 1 << -1 << -1 << QString();
    }
    void searchTextAndWhereColumn()
    {
        QFETCH(int, kind);
        QFETCH(QString, search);
        QFETCH(int, likeType);
        QFETCH(int, likeColumn);
        QFETCH(int, whereColumn);
        QFETCH(QString, whereCondition);
        TLookUpForm form;
        form.LookUpType = kind;
        form.SearchColumn = 2;
        // Shops get column 1 with "5", deliveries column 16, and every other kind column 10; all
        // but shops get the condition "1".
        form.xWhereColumnID = kind == lkCustomerShops ? 1 : kind == lkInvoiceDeliveries ? 16 : 10;
        form.xWhereCondition = kind == lkCustomerShops ? QStringLiteral("5") : QStringLiteral("1");
        form.searchEdit()->setText(search);
        form.findChild<QComboBox *>(QStringLiteral("cmbxLikeType"))->setCurrentIndex(likeType);
        // Read without loading, so no source is needed; the request asks for the first page,
        // records 1 to 50.
        const TListSearchParams p = form.pageRequest().SearchParams;
        QCOMPARE(p.OrderByColumnID, 2);
        QCOMPARE(p.LikeColumnID, likeColumn);
        // The like condition and like type are only checked when a search column is sent.
        if (likeColumn >= 0) {
            QCOMPARE(p.LikeCondition, search.trimmed());
            QCOMPARE(p.LikeType, likeType);
        }
        QCOMPARE(p.WhereColumnID, whereColumn);
        QCOMPARE(p.WhereCondition, whereCondition);
        QCOMPARE(p.RecordFrom, 1);
        QCOMPARE(p.RecordTo, 50);
    }

    void enterInTheSearchBoxLoadsTheFirstPage()
    {
        StubPageSource<TCustomer> source(customers(120));
        TLookUpForm form;
        // Starting on the second page shows that Return resets paging to the first record.
        showSecondPage(form, source, 2);
        QTest::keyClicks(form.searchEdit(), QStringLiteral("FIR"));
        QTest::keyClick(form.searchEdit(), Qt::Key_Return);
        QCOMPARE(source.lastParams().RecordFrom, 1);
        QCOMPARE(source.lastParams().LikeCondition, QStringLiteral("FIR"));
        QCOMPARE(source.lastParams().LikeType, 1); // "ile başlayan" unless changed
    }

    void emulatedInvoiceListSendsItsCompanyOnce()
    {
        // 120 empty invoices give three pages, so the three requests below are the first load plus
        // two next-page presses.
        StubPageSource<TVatoffInvoiceList> source(QList<TVatoffInvoiceList>(120));
        TLookUpForm form;
        form.LookUpType = lkVatoffInvoices;
        form.IsEmulated = true;
        form.EmulatedCustomerId = QStringLiteral("3");
        form.EmulatedShopId = QStringLiteral("8");
        // The braces give field name, value, data type and condition, in that order, as the
        // expected "M.InvoicePrinted = E" shows.
        form.xWhereList = {{QStringLiteral("M.InvoicePrinted"), QStringLiteral("E"), QStringLiteral("STRING"),
                            QStringLiteral("=")}};
        form.setPageSource(&source);
        form.getLookUpData();
        form.show();
        press(&form, "btnNextPage");
        press(&form, "btnNextPage");
        const QStringList expected = {QStringLiteral("M.InvoicePrinted = E"), QStringLiteral("M.CustomerId = 3"),
                                      QStringLiteral("M.ShopId = 8")};
        // Each request carries the caller's condition followed by the company and the shop, once
        // each and not once more per page. xWhereList still holds only the caller's condition, so
        // emulation adds its conditions to the requests only.
        QCOMPARE(source.requests.size(), 3);
        for (const LookUpPageRequest &request : std::as_const(source.requests))
            QCOMPARE(whereTexts(request.SearchParams.WhereList), expected);
        QCOMPARE(form.xWhereList.size(), 1);
    }

    void emulatedProductListSendsOnlyTheCompany()
    {
        TLookUpForm form;
        form.LookUpType = lkVatoffProducts;
        form.IsEmulated = true;
        form.EmulatedCustomerId = QStringLiteral("2");
        form.xWhereList = {{QStringLiteral("X"), QStringLiteral("1"), QStringLiteral("STRING"), QStringLiteral("=")}};
        // The product list does not send the caller's condition: only the emulated company goes,
        // without the "M." prefix of the invoice list.
        QCOMPARE(whereTexts(form.pageRequest().SearchParams.WhereList), QStringList{QStringLiteral("CustomerId = 2")});
        // The shop list of an emulated window asks for that company's shops.
        form.LookUpType = lkCustomerShops;
        // For the shop list the emulated company id goes in the field named CustomerShopId.
        QCOMPARE(form.pageRequest().CustomerShopId, QStringLiteral("2"));
    }

    void searchColumnKey_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // F3 moves to the next visible column and wraps to 1, never to the hidden key 0. For
        // customers 8 is the last column, so 8 and any number past it go to 1.
        QTest::newRow("next column") << 0 << 2 << 3;
        QTest::newRow("last wraps to 1") << 0 << 8 << 1;
        QTest::newRow("beyond the last wraps") << 0 << 12 << 1;
        // Kind 8 hides column 5 and kind 9 hides column 3, so both are stepped over. From 4 in
        // kind 9 the wrap lands on 2, so column 1 is skipped as well.
        QTest::newRow("hidden unit id skipped") << 8 << 4 << 6;
        QTest::newRow("hidden code skipped") << 9 << 2 << 4;
        QTest::newRow("wraps past hidden columns") << 9 << 4 << 2;
        // In the invoice list the columns after 33 are hidden ids, so 33 wraps to 1.
        QTest::newRow("hidden id columns at the end") << 7 << 33 << 1;
    }
    void searchColumnKey()
    {
        QFETCH(int, kind);
        QFETCH(int, from);
        QFETCH(int, to);
        StubPageSource<TCustomer> customerSource(customers(3));
        StubPageSource<TVatoffProduct> productSource(QList<TVatoffProduct>(3));
        StubPageSource<TCustomerShopRecord> shopSource(QList<TCustomerShopRecord>(3));
        StubPageSource<TVatoffInvoiceList> invoiceSource(QList<TVatoffInvoiceList>(3));
        TLookUpForm form;
        form.LookUpType = kind;
        form.SearchColumn = from;
        // Each stub holds one record type, so the source must match the kind; kind 7 takes the
        // invoice source.
        form.setPageSource(kind == 0 ? static_cast<LookUpPageSource *>(&customerSource)
                           : kind == 8 ? static_cast<LookUpPageSource *>(&productSource)
                           : kind == 9 ? static_cast<LookUpPageSource *>(&shopSource)
                                       : static_cast<LookUpPageSource *>(&invoiceSource));
        form.generateGridColumns();
        form.show();
        QTest::keyClick(&form, Qt::Key_F3);
        QCOMPARE(form.SearchColumn, to);
        // The key changes the order and reloads from the first record, and the status panel names
        // the new column by its caption.
        QCOMPARE(form.SearchParams.OrderByColumnID, to);
        QCOMPARE(form.SearchParams.RecordFrom, 1);
        QCOMPARE(statusText(form, "SearchColumnPanel"), QStringLiteral("Arama Kolonu: ") + form.grid()->columnCaption(to));
        QVERIFY(!form.grid()->isColumnHidden(to));
    }

    void headerClickSearchesAndOrdersByTheColumn()
    {
        StubPageSource<TCustomer> source(customers(60));
        TLookUpForm form;
        showSecondPage(form, source, 8);
        QHeaderView *header = form.grid()->horizontalHeader();
        // A click 5 pixels into header section 3, made while the window is on its second page.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(3) + 5, 5));
        QCOMPARE(form.SearchColumn, 3);
        QCOMPARE(source.lastParams().OrderByColumnID, 3);
        QCOMPARE(source.lastParams().RecordFrom, 1);
        // Column 3 of the customer list is captioned "Vergi Dairesi".
        QCOMPARE(statusText(form, "SearchColumnPanel"), QStringLiteral("Arama Kolonu: Vergi Dairesi"));
    }

    void reloadKeepsTheHorizontalPosition()
    {
        StubPageSource<TVatoffInvoiceList> source(QList<TVatoffInvoiceList>(5));
        TLookUpForm form;
        form.LookUpType = lkVatoffInvoices;
        form.SearchColumn = 2;
        form.setPageSource(&source);
        form.getLookUpData();
        form.show();
        // The scroll bar only gets its range once the window is laid out on screen. The case waits
        // for exposure, then for a range above 1000, so that 300 is a value the bar can hold.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QScrollBar *bar = form.grid()->horizontalScrollBar();
        QTRY_VERIFY(bar->maximum() > 1000);
        bar->setValue(300);
        // F3 reloads the list with search column 3, and the horizontal position must survive that
        // reload.
        QTest::keyClick(&form, Qt::Key_F3);
        QCOMPARE(form.SearchColumn, 3);
        QCOMPARE(bar->value(), 300);
    }

    void chooseOrBrowse()
    {
        StubPageSource<TCustomer> source(customers(5));
        TLookUpForm pick;
        pick.setPageSource(&source);
        QCOMPARE(pick.getLookUpData(), 0);
        // Row 2 is the third customer, whose id is 3, and F2 chooses it and accepts the window.
        Dialogs::onNextModal([](QDialog *dialog) {
            auto *form = static_cast<TLookUpForm *>(dialog);
            form->grid()->selectRow(2);
            QTest::keyClick(form->grid(), Qt::Key_F2);
            if (form->isVisible())
                form->finish(QDialog::Rejected); // the check below tells
        });
        QCOMPARE(pick.exec(), int(QDialog::Accepted));
        QCOMPARE(pick.cellText(pick.selectedRow(), 0), QStringLiteral("3")); // the key of the chosen row

        TLookUpForm browse;
        browse.setPageSource(&source);
        // In browse mode the Save button is hidden, and neither a double click nor F2 chooses a
        // row. Only Escape closes the window, with Rejected.
        browse.setBrowseMode();
        browse.getLookUpData();
        Dialogs::onNextModal([](QDialog *dialog) {
            auto *form = static_cast<TLookUpForm *>(dialog);
            QVERIFY(!form->findChild<QAbstractButton *>(QStringLiteral("Button_Save"))->isVisible());
            const QRect row = form->grid()->visualRect(form->grid()->model()->index(1, 2));
            QTest::mouseDClick(form->grid()->viewport(), Qt::LeftButton, {}, row.center());
            QTest::keyClick(form->grid(), Qt::Key_F2);
            QVERIFY(form->isVisible()); // nothing is chosen in the list of the menu
            QTest::keyClick(form->grid(), Qt::Key_Escape);
            if (form->isVisible())
                form->finish(QDialog::Accepted); // the check below tells
        });
        QCOMPARE(browse.exec(), int(QDialog::Rejected));
    }

    // Against the service: every column the user can see orders the list,
    // and searching a text column finds rows that start with the text.
    void masterListsSearchEveryColumn_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : {0, 1, 3, 4, 8, 9})
            QTest::addRow("type %d", kind) << kind;
    }
    void masterListsSearchEveryColumn()
    {
        QFETCH(int, kind);
        TLookUpForm form;
        form.LookUpType = kind;
        // -1 keeps any caller where column out, so each load covers the whole list the service
        // holds.
        form.xWhereColumnID = -1;
        QCOMPARE(form.getLookUpData(), 0);
        QVERIFY(Dialogs::shown().isEmpty());
        const QList<RecordColumn> columns = lookUpGridColumns(kind);
        // Column 0 is the hidden key, so the loop starts at 1 and also skips the other hidden
        // columns.
        for (int c = 1; c < columns.size(); ++c) {
            if (!columns.at(c).visible)
                continue;
            form.SearchColumn = c;
            // Cleared so each load orders by column c over the unfiltered list.
            form.searchEdit()->clear();
            QCOMPARE(form.getLookUpData(), 0);
            const QString first = form.cellText(0, c);
            // The order check and the search run only for text columns that are not display
            // columns and whose first cell has at least two characters; those two characters
            // become the search text.
            if (columns.at(c).kind != GridColumnKind::Text || columns.at(c).display || first.size() < 2)
                continue;
            // Texts in Turkish order (İSTANBUL before SABİHA, not after ZONGULDAK);
            // numbers shown as text keep their numeric order.
            bool numeric = false;
            // A first cell that reads as a number marks numbers shown as text, so the Turkish text
            // order is not checked for that column.
            first.toDouble(&numeric);
            for (int row = 1; !numeric && row < form.grid()->rowCount(); ++row)
                QVERIFY2(CompareTurkish(form.cellText(row - 1, c), form.cellText(row, c)) <= 0,
                         qPrintable(columns.at(c).caption + QStringLiteral(": ") + form.cellText(row - 1, c)
                                    + QStringLiteral(" > ") + form.cellText(row, c)));
            form.searchEdit()->setText(first.left(2));
            // Like type 1 is "starts with", so every row of the result must begin with those two
            // characters, ignoring case.
            form.findChild<QComboBox *>(QStringLiteral("cmbxLikeType"))->setCurrentIndex(1);
            QCOMPARE(form.getLookUpData(), 0);
            for (int row = 0; row < form.grid()->rowCount(); ++row)
                QVERIFY2(form.cellText(row, c).startsWith(first.left(2), Qt::CaseInsensitive),
                         qPrintable(columns.at(c).caption + QStringLiteral(": ") + form.cellText(row, c)));
        }
        // No load may have raised a message; if one did, its text is printed.
        QVERIFY2(Dialogs::shown().isEmpty(), qPrintable(Dialogs::shown().value(0).text));
    }

    void filterPickersTakeTheChosenRow()
    {
        TLookUpAdvFilterVatoffInvoiceForm filter;
        // With pickLookUpRow as the picker, the buttons open real list windows against the
        // service.
        filter.rowPicker = pickLookUpRow;
        Dialogs::onNextModal([](QDialog *dialog) {
            auto *list = static_cast<TLookUpForm *>(dialog);
            // The customer button must open the customer list; row 1 is then chosen with F2.
            QCOMPARE(list->LookUpType, int(lkCustomers));
            list->grid()->selectRow(1);
            QTest::keyClick(list->grid(), Qt::Key_F2);
            if (list->isVisible())
                list->finish(QDialog::Rejected); // the checks below tell
        });
        press(&filter, "btnCustomerList");
        const QString name = filter.findChild<QLineEdit *>(QStringLiteral("edtCustomerName"))->text();
        QVERIFY(!name.isEmpty());
        QVERIFY(filter.xCustomerId.toInt() > 0);
        Dialogs::onNextModal([name](QDialog *dialog) {
            auto *list = static_cast<TLookUpForm *>(dialog);
            // The shop list opens with the chosen company's name already in its search box.
            QCOMPARE(list->searchEdit()->text(), name);
            QCOMPARE(list->cellText(0, 2), name); // the shops of the chosen company come first
            QTest::keyClick(list->grid(), Qt::Key_F2);
            if (list->isVisible())
                list->finish(QDialog::Rejected); // the checks below tell
        });
        press(&filter, "btnShopList");
        QVERIFY(filter.xCustomerShopId > 0);
        QVERIFY(!filter.findChild<QLineEdit *>(QStringLiteral("edtShopName"))->text().isEmpty());
        // One condition for the customer and one for the shop.
        QCOMPARE(filter.createWhereList().size(), 2);
    }

    // The advanced filter narrows what the service sends: every row of the
    // filtered first page meets the conditions, and clearing them brings
    // the whole list back.
    void advancedFilterNarrowsTheServiceList()
    {
        TLookUpForm form;
        form.LookUpType = lkVatoffInvoices;
        form.setBrowseMode();
        // A fixed size, so the screenshots below come out the same each run.
        form.resize(1100, 520);
        QVERIFY(form.getLookUpData() >= 0);
        // Each load may give the grid a new model.
        const auto rows = [&form] {
            auto *model = dynamic_cast<RecordTableModel<TVatoffInvoiceList> *>(form.grid()->recordModel());
            return model ? model->records() : QList<TVatoffInvoiceList>();
        };
        const auto approvedAndPrinted = [](const TVatoffInvoiceList &r) {
            return r.InvoiceApproved == QLatin1String("E") && r.InvoicePrinted == QLatin1String("E");
        };
        QList<TVatoffInvoiceList> page = rows();
        QCOMPARE(page.size(), 50);
        // The unfiltered first page must mix rows, or the filter could not be seen to narrow it.
        QVERIFY(!std::all_of(page.cbegin(), page.cend(), approvedAndPrinted));

        // Sets approval index 1 and printed index 2, then presses Save, which closes the filter
        // and reloads the list.
        Dialogs::onNextModal([](QDialog *dialog) {
            dialog->findChild<QComboBox *>(QStringLiteral("cmbxOnay"))->setCurrentIndex(1);    // approved
            dialog->findChild<QComboBox *>(QStringLiteral("cmbxPrinted"))->setCurrentIndex(2); // printed
            saveScreenshot(dialog, QStringLiteral("filter-vatoff-service"));
            dialog->findChild<QAbstractButton *>(QStringLiteral("Button_Save"))->click();
        });
        form.findChild<QAbstractButton *>(QStringLiteral("btnAdvencedFilter"))->click();
        page = rows();
        QVERIFY(!page.isEmpty());
        QVERIFY(std::all_of(page.cbegin(), page.cend(), approvedAndPrinted));
        QVERIFY(form.findChild<QAbstractButton *>(QStringLiteral("btnClearAdvFilter"))->isEnabled());
        const auto large = std::find_if(page.cbegin(), page.cend(),
                                        [](const TVatoffInvoiceList &r) { return r.InvoiceTotal > 19999.0; });
        // The red of a large row is checked only when the filtered page holds a total above 19999;
        // the service data decides whether one exists.
        if (large != page.cend()) {
            const QModelIndex cell = form.grid()->model()->index(int(large - page.cbegin()), 3);
            QCOMPARE(cell.data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
        }
        form.show();
        form.grid()->clearSelection();
        saveScreenshot(&form, QStringLiteral("lookup-vatoff-service-filtered"));

        // Clearing brings back a full first page of 50 that again mixes rows.
        form.findChild<QAbstractButton *>(QStringLiteral("btnClearAdvFilter"))->click();
        page = rows();
        QCOMPARE(page.size(), 50);
        QVERIFY(!std::all_of(page.cbegin(), page.cend(), approvedAndPrinted));
    }

    void invoiceListOfTheMenuSurvivesAServiceFault()
    {
        registerListWindows();
        // The guard unregisters the invoice window even when a check fails, so later cases start
        // without it.
        const auto unregister = qScopeGuard([] { unregisterWindow(MenuId::VatoffInvoiceList); });
        WindowRequest request;
        request.menuId = MenuId::VatoffInvoiceList;
        std::unique_ptr<QWidget> window(createWindow(request, nullptr));
        auto *list = qobject_cast<TLookUpForm *>(window.get());
        QVERIFY(list);
        QCOMPARE(list->LookUpType, int(lkVatoffInvoices));
        QCOMPARE(list->SearchColumn, 2);
        QVERIFY(list->isBrowseMode());
        // The menu window opens in browse mode, searching column 2, with all 42 invoice columns
        // and no rows until the user loads.
        QCOMPARE(list->grid()->columnCount(), 42);
        QCOMPARE(list->grid()->rowCount(), 0); // the user loads the first page
        // A condition the service refuses: the load ends in a fault.
        list->xWhereList = {{QStringLiteral("M.NoSuchField"), QStringLiteral("1"), QStringLiteral("STRING"), QStringLiteral("=")}};
        // Return in the search box loads the first page, which fails on the unknown field; Escape
        // then closes the window.
        Dialogs::onNextModal([](QDialog *dialog) {
            auto *form = static_cast<TLookUpForm *>(dialog);
            QVERIFY(form->findChild<QAbstractButton *>(QStringLiteral("btnDataToXLS"))->isVisible());
            QVERIFY(form->findChild<QAbstractButton *>(QStringLiteral("btnAdvencedFilter"))->isVisible());
            QTest::keyClick(form->searchEdit(), Qt::Key_Return);
            QTest::keyClick(form->searchEdit(), Qt::Key_Escape);
            if (form->isVisible())
                form->finish(QDialog::Accepted); // the check below tells
        });
        QCOMPARE(list->exec(), int(QDialog::Rejected));
        // The fault shows once, as an error titled "Hata!!!", and the grid stays empty.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Hata!!!"));
        QCOMPARE(list->grid()->rowCount(), 0);
    }

private:
    // Started once in initTestCase and used by the cases that load without a page source of their
    // own.
    LoggedInService m_service;
};

QTEST_MAIN(TestLookUp)
#include "tst_lookup.moc"
