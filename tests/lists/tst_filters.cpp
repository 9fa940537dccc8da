/*
 * Drives the three advanced filter dialogs without a service. Each case sets the session's user
 * type and company names, builds a dialog by kind number, fills its definition boxes, sets
 * controls from a compact settings string and compares the dialog's where list, flattened to
 * "field|condition|value|type" texts. The session is created fresh in init and dropped in cleanup,
 * so each case starts with every user flag cleared, and shown messages are cleared before each
 * case. A case must run its steps in this order: session, dialog, definitions, SelfInitialize,
 * settings, createWhereList.
 */
#include "StubPageSource.h"
#include "TLookUpAdvFilterForms.h"
#include "TUserSession.h"
#include "widgets/DateEditEx.h"
#include "widgets/Dialogs.h"
#include "widgets/RecordComboBox.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <memory>

namespace {

// Kind 2 gives the special invoice filter and 7 the vat-off invoice filter; any other number, such
// as the 11 the payment cases use, gives the tax-free payment filter.
std::unique_ptr<TLookUpAdvFilterForm> makeFilter(int kind)
{
    switch (kind) {
    case 2: return std::make_unique<TLookUpAdvFilterOFTInvoiceForm>();
    case 7: return std::make_unique<TLookUpAdvFilterVatoffInvoiceForm>();
    default: return std::make_unique<TLookUpAdvFilterTaxfreePaymentForm>();
    }
}

// Adds one record per entry, in the given order, so a "#n" setting picks entry n. The index is
// then set to -1, so nothing counts as chosen until a setting picks an entry.
void addDefinitions(RecordComboBox *box, const QList<QPair<int, QString>> &entries)
{
    for (const auto &[id, name] : entries) {
        TDefinition definition;
        definition.xID = id;
        definition.xName = name;
        box->addRecord(name, definition);
    }
    box->setCurrentIndex(-1);
}

// "name=value;…": choice boxes take an index, date boxes a yyyy-MM-dd date,
// definition boxes "#n" for entry n or a typed text, the edits a text, and
// xCustomerId / xCustomerShopId the picked ids.
void apply(TLookUpAdvFilterForm &dialog, const QString &settings)
{
    for (const QString &setting : settings.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Only the first "=" splits a setting, so a value may itself contain "="; a setting with
        // no "=" gets an empty value.
        const QString name = setting.section(QLatin1Char('='), 0, 0);
        const QString value = setting.section(QLatin1Char('='), 1);
        // The two picked ids are fields of the dialog, not controls, so they are matched by name
        // before any child lookup.
        if (name == QLatin1String("xCustomerId")) {
            dialog.xCustomerId = value;
        } else if (name == QLatin1String("xCustomerShopId")) {
            dialog.xCustomerShopId = value.toInt();
        } else if (auto *date = dialog.findChild<DateEditEx *>(name)) {
            date->setDate(QDate::fromString(value, Qt::ISODate));
        } else if (auto *definitions = dialog.findChild<RecordComboBox *>(name)) {
            if (value.startsWith(QLatin1Char('#')))
                definitions->setCurrentIndex(value.mid(1).toInt());
            else
                definitions->setEditText(value);
        } else if (auto *choice = dialog.findChild<QComboBox *>(name)) {
            choice->setCurrentIndex(value.toInt());
        } else if (auto *edit = dialog.findChild<QLineEdit *>(name)) {
            edit->setText(value);
        } else {
            // An unknown name fails the case instead of being skipped, so a renamed control shows
            // up here.
            QFAIL(qPrintable(QStringLiteral("no control ") + name));
        }
    }
}

// One text per record lets a whole list compare in one QCOMPARE, and a mismatch shows field,
// condition, value and data type together.
QStringList texts(const TWhereFields &list)
{
    QStringList result;
    for (const TWhereRecord &r : list)
        result.append(QStringList{r.WhereFieldName, r.WhereCondition, r.WhereFieldValue, r.WhereFieldDataType}.join(
            QLatin1Char('|')));
    return result;
}

// Dates as the filters write them into where values: the picked day at midnight, with
// milliseconds.
const QString Day1 = QStringLiteral("2024-03-05 00:00:00.000");
const QString Day2 = QStringLiteral("2024-03-31 00:00:00.000");

} // namespace

// The three advanced filters: control settings in, where list out, for each
// kind of user; no service is needed.
class TestFilters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Dialogs::setTestMode(true); }
    void init()
    {
        Dialogs::clearShown();
        m_session = std::make_unique<TUserSession>();
    }
    void cleanup() { m_session.reset(); }

    void whereList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("userType"); // 1 admin, 2 company admin, 3 company user, 4 customs officer
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QStringList>("where");

        QTest::newRow("untouched") << 7 << 1 << QString() << QStringList();
        QTest::newRow("company user, names shown") << 7 << 3 << QString() << QStringList();
        // A from date with no to date becomes an equality on that day, while a to date alone
        // becomes an upper bound.
        QTest::newRow("from date alone is that day")
            << 7 << 1 << "edtFaturaTarihi=2024-03-05" << QStringList{"M.InvoiceDate|=|" + Day1 + "|STRING"};
        QTest::newRow("to date alone is an upper bound")
            << 7 << 1 << "edtSonCikisTarihi=2024-03-31" << QStringList{"M.LeavingDate|<=|" + Day2 + "|STRING"};
        QTest::newRow("same day twice")
            << 7 << 1 << "edtOnayTarihi=2024-03-05;edtSonOnayTarihi=2024-03-05"
            << QStringList{"M.InvoiceApproveDate|>=|" + Day1 + "|STRING", "M.InvoiceApproveDate|<=|" + Day1 + "|STRING"};
        QTest::newRow("vat-off not printed") << 7 << 1 << "cmbxPrinted=1" << QStringList{"M.InvoicePrinted|=|H|STRING"};
        QTest::newRow("vat-off printed") << 7 << 1 << "cmbxPrinted=2" << QStringList{"M.InvoicePrinted|=|E|STRING"};
        // The expected order differs from the settings order because the list follows the dialog's
        // own order. "#1" picks KAPIKULE, whose id 9 becomes M.CustomId; cmbxOnay index 3 gives
        // "B" and cmbxPrinted index 2 gives "E".
        QTest::newRow("vat-off everything, in order")
            << 7 << 1
            << "cmbxCustomGate=#1;edtIcmalTarihi=2024-03-05;xCustomerShopId=4;edtShopName=AKD;xCustomerId=17;"
               "cmbxPrinted=2;cmbxOnay=3"
            << QStringList{"M.InvoiceApproved|=|B|STRING",        "M.InvoicePrinted|=|E|STRING",
                           "M.CustomerId|=|17|STRING",             "M.ShopId|=|4|STRING",
                           "M.CompendiumDate|=|" + Day1 + "|STRING", "M.CustomId|=|9|STRING"};
        QTest::newRow("shop without customer") << 7 << 1 << "xCustomerShopId=4;edtShopName=AKD"
                                               << QStringList{"M.ShopId|=|4|STRING"};
        // A company admin's picked customer id is not sent, only the shop. In the special invoice
        // filter below, a company admin's customer id gives no condition at all.
        QTest::newRow("company admin picks only the shop")
            << 7 << 2 << "xCustomerId=17;xCustomerShopId=4;edtShopName=AKD" << QStringList{"M.ShopId|=|4|STRING"};
        QTest::newRow("customs officer picks the company")
            << 7 << 4 << "xCustomerId=17" << QStringList{"M.CustomerId|=|17|STRING"};
        QTest::newRow("typed gate is no choice") << 7 << 1 << "cmbxCustomGate=KAPI" << QStringList();

        QTest::newRow("special invoices printed") << 2 << 1 << "cmbxPrinted=2"
                                                  << QStringList{"M.InvoicePrinted|>=|1|INTEGER"};
        QTest::newRow("special invoices not printed") << 2 << 1 << "cmbxPrinted=1"
                                                      << QStringList{"M.InvoicePrinted|=|0|INTEGER"};
        // Here the typed gate "  KAPI " is trimmed and sent as a LIKE on E2.Name, unlike the
        // vat-off filter, where typed text gives nothing. The dates come out from-date first
        // although the to-date is set first.
        QTest::newRow("special invoices, in order")
            << 2 << 4
            << "cmbxCustomGate=  KAPI ;edtSonImalatciFaturaTarihi=2024-03-31;edtImalatciFaturaTarihi=2024-03-05;"
               "xCustomerId=5;cmbxOnay=2"
            << QStringList{"M.InvoiceApproved|=|H|STRING", "M.CustomerId|=|5|STRING",
                           "M.ManufacturerInvoiceDate|>=|" + Day1 + "|STRING",
                           "M.ManufacturerInvoiceDate|<=|" + Day2 + "|STRING", "E2.Name|LIKE|KAPI|STRING"};
        QTest::newRow("special invoices of a company admin") << 2 << 2 << "xCustomerId=5" << QStringList();

        // "#0" picks id 7 in the gate box and id 21 in the accounts box; every field of the
        // payment filter carries the TP prefix.
        QTest::newRow("payments, in order")
            << 11 << 1
            << "eInvoice=2;RecType=1;cmbxCustomGate=#0;AccountsPayableId=#0;cmbxOnay=1;edtCikisTarihi=2024-03-05;"
               "xCustomerShopId=4;edtShopName=AKD;xCustomerId=17"
            << QStringList{"TP.CustomerId|=|17|STRING",         "TP.ShopId|=|4|STRING",
                           "TP.OperationDate|=|" + Day1 + "|STRING", "TP.CompendiumConnected|=|E|STRING",
                           "TP.AccountsPayableId|=|21|STRING",   "TP.CustomId|=|7|STRING",
                           "TP.RecType|=|1|STRING",              "TP.eInvoice|=|H|STRING"};
        QTest::newRow("transfers") << 11 << 3 << "RecType=2" << QStringList{"TP.RecType|=|2|STRING"};
    }
    void whereList()
    {
        QFETCH(int, kind);
        QFETCH(int, userType);
        QFETCH(QString, settings);
        QFETCH(QStringList, where);
        // Exactly one flag is true for each type from 1 to 4. The company names are set in every
        // case, so the empty untouched lists show that the names alone add no condition.
        m_session->UserType_SystemAdmin = userType == 1;
        m_session->UserType_CompanyAdmin = userType == 2;
        m_session->UserType_CompanyUser = userType == 3;
        m_session->UserType_CustomOfficer = userType == 4;
        m_session->LoginInfo.UserCompanyName = QStringLiteral("ANKA DERİ");
        m_session->LoginInfo.UserCompanySubsidiaryName = QStringLiteral("KAPALIÇARŞI");
        const auto dialog = makeFilter(kind);
        // The gate box is filled before SelfInitialize and the settings, so "#n" indexes these two
        // entries. Only some kinds have an accounts box, hence the null check below.
        addDefinitions(dialog->findChild<RecordComboBox *>(QStringLiteral("cmbxCustomGate")),
                       {{7, QStringLiteral("İSTANBUL HAVALİMANI")}, {9, QStringLiteral("KAPIKULE")}});
        if (auto *accounts = dialog->findChild<RecordComboBox *>(QStringLiteral("AccountsPayableId")))
            addDefinitions(accounts, {{21, QStringLiteral("NAKİT")}});
        dialog->SelfInitialize();
        apply(*dialog, settings);
        QCOMPARE(texts(dialog->createWhereList()), where);
    }

    void companyUserSeesOwnCompanyAndShop()
    {
        m_session->UserType_CompanyUser = true;
        m_session->LoginInfo.UserCompanyName = QStringLiteral("ANKA DERİ");
        m_session->LoginInfo.UserCompanySubsidiaryName = QStringLiteral("KAPALIÇARŞI");
        // The session is set before the dialog is built, and the names are read right after
        // construction without SelfInitialize.
        TLookUpAdvFilterTaxfreePaymentForm dialog;
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtCustomerName"))->text(), QStringLiteral("ANKA DERİ"));
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtShopName"))->text(), QStringLiteral("KAPALIÇARŞI"));
        QVERIFY(!dialog.findChild<QAbstractButton *>(QStringLiteral("btnCustomerList"))->isEnabled());
        QVERIFY(!dialog.findChild<QAbstractButton *>(QStringLiteral("btnShopList"))->isEnabled());
        // The shop name is shown but no shop id is taken, so the id stays -1.
        QCOMPARE(dialog.xCustomerShopId, -1);
    }

    void emulatedListFixesCompanyAndShop()
    {
        m_session->UserType_SystemAdmin = true;
        TLookUpAdvFilterVatoffInvoiceForm dialog;
        // Customer id "3" and shop 8 become the only two conditions, and both pickers are locked.
        dialog.presetCustomerAndShop(QStringLiteral("ANKA DERİ"), QStringLiteral("3"), QStringLiteral("AKD"), 8);
        QVERIFY(!dialog.findChild<QAbstractButton *>(QStringLiteral("btnCustomerList"))->isEnabled());
        QVERIFY(!dialog.findChild<QAbstractButton *>(QStringLiteral("btnShopList"))->isEnabled());
        QCOMPARE(texts(dialog.createWhereList()),
                 (QStringList{"M.CustomerId|=|3|STRING", "M.ShopId|=|8|STRING"}));
        dialog.show();
        saveScreenshot(&dialog, QStringLiteral("filter-vatoff"));
    }

    void reversedRangeKeepsTheDialogOpen()
    {
        TLookUpAdvFilterVatoffInvoiceForm dialog;
        // From 31 March to 5 March: a reversed range.
        apply(dialog, QStringLiteral("edtFaturaTarihi=2024-03-31;edtSonFaturaTarihi=2024-03-05"));
        // F2 must leave the dialog open over a reversed range; Escape then rejects it.
        Dialogs::onNextModal([](QDialog *d) {
            QTest::keyClick(d, Qt::Key_F2);
            QVERIFY(d->isVisible());
            QTest::keyClick(d, Qt::Key_Escape);
            if (d->isVisible())
                static_cast<ModalDialog *>(d)->finish(QDialog::Accepted); // the check below tells
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        // Exactly one message, naming the caption of the range that failed.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().text,
                 QStringLiteral("Bitiş tarihi başlangıç tarihinden önce olamaz: Fatura Tarihi"));
        // What was typed is still there.
        QCOMPARE(dialog.findChild<DateEditEx *>(QStringLiteral("edtFaturaTarihi"))->date(), QDate(2024, 3, 31));
    }

private:
    // Replaced in init and reset in cleanup, so no case sees flags or names set by an earlier one.
    std::unique_ptr<TUserSession> m_session;
};

QTEST_MAIN(TestFilters)
#include "tst_filters.moc"
