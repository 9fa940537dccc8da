// VAT-off invoices, their approvals, exits, print counter and reports, driven
// through the client's own proxies against a service started with demo data.

#include "IVelstor.h"
#include "ProtocolConfig.h"
#include "RaceHarness.h"
#include "RestClient.h"
#include "ServiceProcess.h"
#include "VelstorCodes.h"
#include "VelstorError.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

const QHash<QString, QString> kPasswords = {
    {QStringLiteral("ADMIN"), QStringLiteral("Admin#2024")},     {QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024")},
    {QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024")},   {QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024")},
    {QStringLiteral("KASA"), QStringLiteral("Kasa#20245")},
};


// Builds list parameters with no filter: -1 in the LIKE and WHERE column ids means neither is
// used, so only the ordering column counts. The default of 0 orders by the first column of the
// list.
TListSearchParams wholeList(int orderColumn = 0)
{
    TListSearchParams p;
    p.OrderByColumnID = orderColumn;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    return p;
}

// Builds one WHERE condition. Every value is sent as the type STRING, dates and ids included, so
// the service has to parse and check each value itself. The hostile cases below depend on that.
TWhereRecord where(const QString &field, const QString &condition, const QString &value)
{
    return {field, value, QStringLiteral("STRING"), condition};
}

// Adds a WHERE list to an unfiltered parameter set. The conditions all apply together, as the
// tests that pass two date bounds show.
TListSearchParams filtered(const TWhereFields &conditions, int orderColumn = 0)
{
    TListSearchParams p = wholeList(orderColumn);
    p.WhereList = conditions;
    return p;
}

// Turns lira into whole kuruş so that money compares exactly. For example, 10.805292 becomes
// 1080.5292 and rounds to 1081, while 368.7957 becomes 36880. Summing kuruş avoids the drift that
// comes from adding binary fractions.
qint64 kurus(double lira)
{
    return qRound64(lira * 100.0);
}

// The approval-state texts of the report rows and the Turkish month names,
// written out here so that the reports are checked against their meaning.
QString stateText(const QString &code)
{
    // Any code other than E or H maps to the waiting text, so an empty or unknown state is grouped
    // with B.
    return code == QLatin1String("E") ? QStringLiteral("Onaylı")
         : code == QLatin1String("H") ? QStringLiteral("Onaylanmadı")
                                      : QStringLiteral("Onay Bekliyor");
}

// The month is 1-based. QStringList::value returns an empty string for 0 or 13, so a bad month
// only makes the startsWith check in the status report trivially true.
QString turkishMonth(int month)
{
    static const QStringList names = {QStringLiteral("OCAK"),   QStringLiteral("ŞUBAT"),   QStringLiteral("MART"),
                                      QStringLiteral("NİSAN"),  QStringLiteral("MAYIS"),   QStringLiteral("HAZİRAN"),
                                      QStringLiteral("TEMMUZ"), QStringLiteral("AĞUSTOS"), QStringLiteral("EYLÜL"),
                                      QStringLiteral("EKİM"),   QStringLiteral("KASIM"),   QStringLiteral("ARALIK")};
    return names.value(month - 1);
}

QString dayText(const QDate &day)
{
    // Formats a day as the text the WHERE values use, with a zero time and milliseconds. For
    // example, a day in March gives "YYYY-03-DD 00:00:00.000".
    return day.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
}

// The service's database file, read (and, where another window of the system
// writes it by SQL, written) directly.
class DirectDb
{
public:
    // Each instance registers its own connection under a fresh UUID, so the fixture's m_db and the
    // short-lived one in killDuringSaves can be open at once. The busy timeout makes statements
    // wait up to ten seconds for the running service's locks instead of failing at once. The
    // result of open() is not checked here; a failed open shows up later as warnings from run().
    explicit DirectDb(const QString &path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        db.open();
    }
    // Closes the connection before removing it. The handle returned by QSqlDatabase::database is a
    // temporary that is gone by the next statement, so removeDatabase finds no handle still in
    // use.
    ~DirectDb()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Binds the values by position in the order given, one per '?'. The query is returned even
    // when exec fails; the failure is only logged, so callers see an inactive query with no rows.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            qWarning() << "direct SQL failed:" << sql << q.lastError().text();
        return q;
    }
    // Returns the first column of the first row. It returns a null QVariant when there is no row
    // or the statement failed, and that null converts to 0 or an empty string in the callers'
    // toInt and toString.
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        QSqlQuery q = run(sql, values);
        return q.next() ? q.value(0) : QVariant();
    }

private:
    // The connection name, unique per instance, used for every lookup of the connection.
    QString m_name;
};

} // namespace

// Test slots run in the order declared, after initTestCase. Several tests add invoices that later
// tests count or list, such as the FLT exit, the PGR and INF invoices and the EXP special
// invoices, all in the same service database.
class TestVatoffService : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void totalsAreTheServicesOwn_data();
    void totalsAreTheServicesOwn();
    void saveRefusals_data();
    void saveRefusals();
    void lockedInvoices_data();
    void lockedInvoices();
    void deleteFreesTheNumber();
    void approvals_data();
    void approvals();
    void readsKeepToTheCallersReach_data();
    void readsKeepToTheCallersReach();
    void listsKeepToTheCallersReach();
    void listQueries_data();
    void listQueries();
    void hostileWhereLists_data();
    void hostileWhereLists();
    void performanceReportAddsUp_data();
    void performanceReportAddsUp();
    void statusReportAddsUp();
    void productGroupReport();
    void flightPlan();
    void printCounterAndRecordInfo();
    void exportDataSets_data();
    void exportDataSets();
    void demoHoldsEveryState();
    void concurrentSameNumber();
    void killDuringSaves();

private:
    // Logs each user in at most once and returns the cached token on every later call.
    QString token(const QString &user);
    // Pre-increments the counter, so each call gives a number not handed out before in this run.
    QString nextNumber() { return QString::number(++m_lastNumber); }
    // Builds one invoice line with a fixed code and name, so the service must look up the
    // product's company and unit from the product id.
    TVatoffInvoiceProduct line(int productId, double quantity, double price, int vatRate, int specialVatRate = 0) const;
    // The invoice number is the current counter value, not a new one. Callers that need a fresh
    // number overwrite it with nextNumber().
    TVatoffInvoice newInvoice(const QString &serial = QStringLiteral("TST")) const;
    // Builds an invoice for the given company, shop and product under a new number.
    TVatoffInvoice invoiceFor(int company, int shop, int productId);
    // Saves as ADMIN (or user) and returns the new invoice's key.
    QString store(const TVatoffInvoice &invoice, const QString &user = QStringLiteral("ADMIN"));
    // Lists the invoices with this serial and number as the given user.
    TDatasetInvoiceVatoffList rowsOf(const QString &serial, const QString &number, const QString &user = QStringLiteral("ADMIN"));
    // Packs the whole invoice store into one string. It holds the row count, the sum of RecStat,
    // the latest create and update times, every row's approval and print flags and print count,
    // and the detail and payment row counts. Tests compare the string from before a refused call
    // with the one after.
    QString snapshot() const;
    // Marks an invoice as linked to a summary the way another window does, straight in the
    // database.
    void link(const QString &invoiceId) const;
    // Creates the special-invoice table if it is missing and seeds the EXP rows once.
    void addSpecialInvoices();
    // Builds the approval record the approval call expects from a decision and an approval number.
    TVatoffInvoice approval(const QString &invoiceId, const QString &decision, const QString &number) const;

    // The service process started in initTestCase; every proxy call goes to its URL.
    ServiceProcess m_service;
    // A direct connection to the same database file, for setup and for checks the proxies cannot
    // make.
    std::unique_ptr<DirectDb> m_db;
    // Tokens by user name, filled lazily by token().
    QHash<QString, QString> m_tokens;
    // Demo-data ids looked up in initTestCase; 0 means not found, and initTestCase fails on that.
    int m_company1 = 0, m_company2 = 0, m_shop1 = 0, m_shop2 = 0, m_company2Shop = 0;
    int m_leather = 0, m_scarf = 0, m_gold = 0;
    int m_gate = 0, m_assistant = 0, m_country = 0;
    // The seed for invoice numbers. nextNumber() counts up from it, so numbers given out in this
    // run do not repeat.
    int m_lastNumber = 700000;
    // Invoices of three reaches: company 1 shop 1, company 1 shop 2, company 2.
    QString m_ownShopInvoice, m_otherShopInvoice, m_otherCompanyInvoice;
};

QString TestVatoffService::token(const QString &user)
{
    // Logs in only on the first request for a user. The token is stored even when the login is
    // refused, so a refused user keeps getting the same empty token.
    if (!m_tokens.contains(user)) {
        const TLoginInfo info = GetVelstorService()->login(user, kPasswords.value(user));
        if (!info.State)
            qWarning() << "login refused:" << user << info.StateMessage;
        m_tokens.insert(user, info.Token);
    }
    return m_tokens.value(user);
}

// The quantity and price are stored as given. The service computes the line total from them, as
// the totals test checks.
TVatoffInvoiceProduct TestVatoffService::line(int productId, double quantity, double price, int vatRate, int specialVatRate) const
{
    TVatoffInvoiceProduct p;
    p.ProductId = productId;
    p.ProductCode = QStringLiteral("X");
    p.ProductName = QStringLiteral("TEST ÜRÜNÜ");
    p.ProductQuantity = quantity;
    p.ProductUnitPrice = price;
    p.ProductVatRate = vatRate;
    p.ProductSpecialVatRate = specialVatRate;
    return p;
}

// Fills every field a save needs. The exit date is one day after the invoice date so the
// exit-before-invoice rule passes. The default single line (1 × 1000 at 20 %) gives a valid,
// non-zero total.
TVatoffInvoice TestVatoffService::newInvoice(const QString &serial) const
{
    TVatoffInvoice inv;
    inv.InvoiceDate = QDate::currentDate();
    inv.InvoiceSerial = serial;
    inv.InvoiceNo = QString::number(m_lastNumber);
    inv.TouristNameSurname = QStringLiteral("KLAUS WEBER");
    inv.TouristPassportId = QStringLiteral("C9X123456");
    inv.TouristNationalityId = m_country;
    inv.CustomId = m_gate;
    inv.LeavingDate = QDate::currentDate().addDays(1);
    inv.LeavingTime = QStringLiteral("14:30");
    inv.CustomerId = m_company1;
    inv.ShopId = m_shop1;
    inv.InvoiceProducts = {line(m_leather, 1, 1000, 20)};
    return inv;
}

// Starts from newInvoice and replaces the number, company, shop and lines, so the tourist, gate
// and dates stay the same.
TVatoffInvoice TestVatoffService::invoiceFor(int company, int shop, int productId)
{
    TVatoffInvoice inv = newInvoice();
    inv.InvoiceNo = nextNumber();
    inv.CustomerId = company;
    inv.ShopId = shop;
    inv.InvoiceProducts = {line(productId, 1, 1000, 20)};
    return inv;
}

// The service's return code is only logged here. The result is decided by listing: the key is
// returned only when exactly one row has this serial and number, so a refused save, or a number
// that exists twice, gives an empty string. The listing always runs as ADMIN, whatever user saved.
QString TestVatoffService::store(const TVatoffInvoice &invoice, const QString &user)
{
    const int result = GetVelstorService()->setInvoiceVatoff(token(user), invoice, QStringLiteral("S"));
    if (result != 0)
        qWarning() << "save refused with" << result;
    const auto rows = rowsOf(invoice.InvoiceSerial, invoice.InvoiceNo);
    return rows.size() == 1 ? rows.first().InvoiceId : QString();
}

// Filters on both serial and number. The result can hold more than one row when the same number
// belongs to two companies.
TDatasetInvoiceVatoffList TestVatoffService::rowsOf(const QString &serial, const QString &number, const QString &user)
{
    return GetVelstorService()->listInvoiceVatoff(
        token(user), filtered({where(QStringLiteral("M.InvoiceSerial"), QStringLiteral("="), serial),
                               where(QStringLiteral("M.InvoiceNo"), QStringLiteral("="), number)}));
}

// Because the count, the sum of RecStat and the flag string are all included, an insert, a soft
// delete (RecStat 2), an approval or a print each give a different string.
QString TestVatoffService::snapshot() const
{
    return m_db->value(QStringLiteral("SELECT COUNT(*) || '|' || SUM(RecStat) || '|' || MAX(CreateDate) || '|' || MAX(UpdateDate) || '|' "
                                      "|| group_concat(InvoiceApproved || InvoicePrinted || InvoicePrintedCount, '') || '|' "
                                      "|| (SELECT COUNT(*) FROM INVOICE_VATOFF_DETAIL) || '|' || (SELECT COUNT(*) FROM INVOICE_VATOFF_PAYMENT) "
                                      "FROM INVOICE_VATOFF_MASTER"))
        .toString();
}

// Writes the three summary columns directly. The service's checks for a linked invoice must read
// these columns, since no proxy call is made.
void TestVatoffService::link(const QString &invoiceId) const
{
    // As the summary window does it: by SQL on the service's database.
    m_db->run(QStringLiteral("UPDATE INVOICE_VATOFF_MASTER SET CompendiumId = 'TESTICMAL', CompendiumConnected = 'E', "
                             "CompendiumNo = '999' WHERE InvoiceId = ?"),
              {invoiceId});
}

// A refusal (H) carries a fixed reason text; E and B carry none. The passport id differs from
// newInvoice's, so a successful approval can be seen to overwrite it with the value the officer
// confirmed.
TVatoffInvoice TestVatoffService::approval(const QString &invoiceId, const QString &decision, const QString &number) const
{
    TVatoffInvoice a;
    a.InvoiceId = invoiceId;
    a.InvoiceApproved = decision;
    a.InvoiceApproveNo = number;
    a.InvoiceApproveDate = QDate::currentDate();
    a.InvoiceApproveStatus = decision == QLatin1String("H") ? QStringLiteral("ÇIKIŞ SÜRESİ GEÇMİŞ") : QString();
    a.TouristPassportId = QStringLiteral("C9X654321");
    a.CustomId = m_gate;
    a.CustomerAssistentId = m_assistant;
    return a;
}

// Starts the service, points the protocol configuration at it, opens the direct database and
// resolves every demo id the tests use. It then saves one invoice in each of three reaches for the
// access tests. The direct database must be opened after start(), because databasePath() belongs
// to the running service.
void TestVatoffService::initTestCase()
{
    QString error;
    QVERIFY2(m_service.start(&error), qPrintable(error));
    protocolConfig().serviceUrl = m_service.baseUrl();
    m_db = std::make_unique<DirectDb>(m_service.databasePath());
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    QVERIFY(!admin.isEmpty());

    // Orders customers by column 1 and picks the two demo companies by their codes.
    for (const TCustomer &c : service->listCustomer(admin, wholeList(1))) {
        if (c.FirmaKodu == QLatin1String("ANK001"))
            m_company1 = c.FirmaId;
        else if (c.FirmaKodu == QLatin1String("BGZ002"))
            m_company2 = c.FirmaId;
    }
    // Of company 1's shops, the one whose name holds the marker becomes shop 1; any other shop
    // becomes shop 2, and the last one wins if there are several.
    for (const TCustomerShopRecord &s : service->listCustomerShop(admin, QString::number(m_company1), wholeList(1)))
        (s.ShopName.contains(QStringLiteral("KAPALIÇARŞI")) ? m_shop1 : m_shop2) = s.ShopId;
    // value(0) gives a default record with ShopId 0 when company 2 has no shop, and the check
    // below then fails.
    m_company2Shop = service->listCustomerShop(admin, QString::number(m_company2), wholeList(1)).value(0).ShopId;
    // Looks products up by code within their company. The -1 passed as the id means the code is
    // used instead.
    m_leather = service->getVatoffProduct(admin, -1, QStringLiteral("DC001"), m_company1).ProductId;
    m_scarf = service->getVatoffProduct(admin, -1, QStringLiteral("TK001"), m_company1).ProductId;
    m_gold = service->getVatoffProduct(admin, -1, QStringLiteral("MC001"), m_company2).ProductId;
    // Gates, customer assistants and countries all live in DEFINITIONS and differ by RecordType: 0
    // for the gate, 19 for assistants and 3 for countries.
    m_gate = m_db->value(QStringLiteral("SELECT DefinitionId FROM DEFINITIONS WHERE RecordType = 0 AND Code = 'IST'")).toInt();
    m_assistant = m_db->value(QStringLiteral("SELECT MIN(DefinitionId) FROM DEFINITIONS WHERE RecordType = 19")).toInt();
    m_country = m_db->value(QStringLiteral("SELECT DefinitionId FROM DEFINITIONS WHERE RecordType = 3 AND Code = 'DE'")).toInt();
    QVERIFY(m_company1 > 0 && m_company2 > 0 && m_shop1 > 0 && m_shop2 > 0 && m_company2Shop > 0);
    QVERIFY(m_leather > 0 && m_scarf > 0 && m_gold > 0 && m_gate > 0 && m_assistant > 0 && m_country > 0);

    // The three invoices are saved as ADMIN so that each user's reach, not their right to save,
    // decides what they can read later.
    m_ownShopInvoice = store(invoiceFor(m_company1, m_shop1, m_leather));
    m_otherShopInvoice = store(invoiceFor(m_company1, m_shop2, m_leather));
    m_otherCompanyInvoice = store(invoiceFor(m_company2, m_company2Shop, m_gold));
    QVERIFY(!m_ownShopInvoice.isEmpty() && !m_otherShopInvoice.isEmpty() && !m_otherCompanyInvoice.isEmpty());
}

// Each row sends lines of quantity, unit price, VAT % and special VAT %. It checks the totals the
// service must store, whatever totals the client sent.
void TestVatoffService::totalsAreTheServicesOwn_data()
{
    // Lines (quantity, unit price, VAT %, special VAT %) and the totals the
    // service must store whatever the client sent as totals.
    QTest::addColumn<QList<QList<double>>>("lines");
    QTest::addColumn<double>("subTotal");
    QTest::addColumn<double>("vatTotal");
    QTest::addColumn<double>("specialVatTotal");
    QTest::addColumn<double>("grandTotal");
    QTest::addColumn<QList<double>>("lineTotals");

    // The grand total is rounded from the unrounded sum, not added from the rounded parts.
    QTest::newRow("10,0049 at 8 %") << QList<QList<double>>{{1, 10.0049, 8, 0}} << 10.00 << 0.80 << 0.0 << 10.81
                                    << QList<double>{10.0049};
    // 2 × 50 = 100 at 20 % gives 20 VAT. The 10 % special VAT adds 10 to the grand total (130) but
    // stays out of the VAT total.
    QTest::newRow("special VAT counts in the grand total only")
        << QList<QList<double>>{{2, 50, 20, 10}} << 100.0 << 20.0 << 10.0 << 130.0 << QList<double>{100.0};
    // The sum is 0.4995 → 0.50 and the VAT is 0.0999 → 0.10, so the grand total 0.5994 → 0.60.
    // Rounding each line first would give 0.17 × 3 = 0.51.
    QTest::newRow("three thirds of VAT round once")
        << QList<QList<double>>{{1, 0.1665, 20, 0}, {1, 0.1665, 20, 0}, {1, 0.1665, 20, 0}} << 0.50 << 0.10 << 0.0 << 0.60
        << QList<double>{0.1665, 0.1665, 0.1665};
    // The lines are 1851.8517 + 299.97 + 2.5 = 2154.3217 → 2154.32. The VAT is 370.37034 + 29.997
    // = 400.36734 → 400.37. The grand total is 2554.68904 → 2554.69.
    QTest::newRow("quantities with kuruş, mixed rates")
        << QList<QList<double>>{{1.5, 1234.5678, 20, 0}, {3, 99.99, 10, 0}, {0.25, 10, 0, 0}}
        << 2154.32 << 400.37 << 0.0 << 2554.69 << QList<double>{1851.8517, 299.97, 2.5};
}

// Saves the lines with made-up header totals and a made-up local payment amount, then reads the
// invoice back. It checks that the totals, line totals, payment amount and joined names were all
// computed by the service.
void TestVatoffService::totalsAreTheServicesOwn()
{
    QFETCH(QList<QList<double>>, lines);
    QFETCH(double, subTotal);
    QFETCH(double, vatTotal);
    QFETCH(double, specialVatTotal);
    QFETCH(double, grandTotal);
    QFETCH(QList<double>, lineTotals);

    TVatoffInvoice inv = newInvoice();
    inv.InvoiceNo = nextNumber();
    inv.InvoiceProducts.clear();
    for (const QList<double> &l : lines)
        inv.InvoiceProducts.append(line(m_leather, l[0], l[1], int(l[2]), int(l[3])));
    inv.InvoiceTotal = 1.0; // what a client claims counts for nothing
    inv.InvoiceVatTotal = 2.0;
    inv.InvoiceGrandTotal = 3.0;
    // A EUR payment, whose local amount the service must recompute from the amount and the rate.
    TVatoffInvoicePayment payment;
    payment.PaymentAmount = 10.5;
    payment.CurrencyId = m_db->value(QStringLiteral("SELECT DefinitionId FROM DEFINITIONS WHERE RecordType = 7 AND Code = 'EUR'")).toInt();
    payment.CurrencyRate = 35.1234;
    payment.LocalCurrencyEquivalent = 1.0;
    inv.InvoicePayments = {payment};
    const QString id = store(inv);
    QVERIFY(!id.isEmpty());

    const TVatoffInvoice back = GetVelstorService()->getInvoiceVatoff(token(QStringLiteral("ADMIN")), id);
    // The header totals are compared in kuruş, so 10.805292 and 10.81 both give 1081.
    QCOMPARE(kurus(back.InvoiceTotal), kurus(subTotal));
    QCOMPARE(kurus(back.InvoiceVatTotal), kurus(vatTotal));
    QCOMPARE(kurus(back.InvoiceGrandTotal), kurus(grandTotal));
    QCOMPARE(back.InvoiceProducts.size(), lineTotals.size());
    // Line totals keep four decimals or more, so they are compared in millionths, not kuruş. For
    // example, 1851.8517 becomes 1851851700.
    for (qsizetype i = 0; i < lineTotals.size(); ++i)
        QCOMPARE(qRound64(back.InvoiceProducts[i].LineTotal * 1e6), qRound64(lineTotals[i] * 1e6));
    // Names come from the records the invoice refers to.
    QCOMPARE(back.CustomerName, QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."));
    QCOMPARE(back.ShopName, QStringLiteral("KAPALIÇARŞI MAĞAZASI"));
    QCOMPARE(back.CustomName, QStringLiteral("İSTANBUL HAVALİMANI"));
    QCOMPARE(back.NationCountry, QStringLiteral("ALMANYA"));
    QCOMPARE(back.InvoiceProducts[0].ProductUnitName, QString()); // the test line has no unit
    QCOMPARE(back.InvoiceProducts[0].CustomerId, m_company1);
    // A new invoice starts as waiting (B) and not printed (H).
    QCOMPARE(back.InvoiceApproved, QStringLiteral("B"));
    QCOMPARE(back.InvoicePrinted, QStringLiteral("H"));
    QCOMPARE(back.InvoicePayments.size(), 1);
    QCOMPARE(back.InvoicePayments[0].CurrencyCode, QStringLiteral("EUR"));
    QCOMPARE(kurus(back.InvoicePayments[0].LocalCurrencyEquivalent), kurus(368.80)); // 10,50 × 35,1234 = 368,7957
    // The special VAT total is only on the list row, so it is checked there, along with the grand
    // total again.
    const auto rows = rowsOf(inv.InvoiceSerial, inv.InvoiceNo);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(kurus(rows[0].InvoiceSpecialVatTotal), kurus(specialVatTotal));
    QCOMPARE(kurus(rows[0].InvoiceGrandTotal), kurus(grandTotal));
}

namespace {
// Each value names the one change saveRefusals makes to a fresh, valid invoice before sending it.
enum Mutation {
    Unchanged, DuplicateNumber, DuplicateWithLeadingZeros, SameNumberOtherCompany, UpdateToTakenNumber, DaysAgo91, DaysAgo90,
    NoSerial, NoNumber, NoDate, NoLines, NanQuantity, InfinitePrice, AbsurdPrice, ZeroQuantity, NegativePrice,
    ProductOfOtherCompany, ShopOfOtherCompany, OtherCompany, OtherShop, OwnCompanyAndShopUnset, LeavingBeforeInvoice,
    NanPayment, UnknownInvoice, Quantity1e8AtPrice1e9, TwoTrillionsSquared, TwoLinesOverTheBound, JustUnderTheBound,
    QuantityWithThreeDecimals, PriceWithFiveDecimals, ZeroGrandTotal,
};
}

// Each row gives the user, the operation word (S save, U update, D delete), the change made, and
// the code the service must return; 0 means success.
void TestVatoffService::saveRefusals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("mutation");
    QTest::addColumn<int>("expected");
    const QString admin = QStringLiteral("ADMIN");
    const QString s = QStringLiteral("S");
    QTest::newRow("number used by the company") << admin << s << int(DuplicateNumber) << VatoffResult::NumberTaken;
    // A number with leading zeros must count as the same number as the one already saved.
    QTest::newRow("same number with leading zeros") << admin << s << int(DuplicateWithLeadingZeros) << VatoffResult::NumberTaken;
    // Numbers are unique only within a company, so the same serial and number under company 2 is
    // accepted.
    QTest::newRow("same number, other company") << admin << s << int(SameNumberOtherCompany) << 0;
    QTest::newRow("update onto a taken number") << admin << QStringLiteral("U") << int(UpdateToTakenNumber) << VatoffResult::NumberTaken;
    // Together with the next row, this fixes the age limit: 90 days old is accepted, 91 is
    // refused.
    QTest::newRow("dated 91 days ago") << admin << s << int(DaysAgo91) << VatoffResult::TooOld;
    QTest::newRow("dated 90 days ago") << admin << s << int(DaysAgo90) << 0;
    // A serial made only of spaces counts as no serial.
    QTest::newRow("no serial") << admin << s << int(NoSerial) << ResultCode::Refused;
    QTest::newRow("no number") << admin << s << int(NoNumber) << ResultCode::Refused;
    QTest::newRow("no date") << admin << s << int(NoDate) << ResultCode::Refused;
    QTest::newRow("no lines") << admin << s << int(NoLines) << ResultCode::Refused;
    QTest::newRow("NaN quantity") << admin << s << int(NanQuantity) << ResultCode::Refused;
    QTest::newRow("infinite price") << admin << s << int(InfinitePrice) << ResultCode::Refused;
    QTest::newRow("absurd price") << admin << s << int(AbsurdPrice) << ResultCode::Refused;
    QTest::newRow("zero quantity") << admin << s << int(ZeroQuantity) << ResultCode::Refused;
    QTest::newRow("negative price") << admin << s << int(NegativePrice) << ResultCode::Refused;
    QTest::newRow("product of another company") << admin << s << int(ProductOfOtherCompany) << ResultCode::Refused;
    QTest::newRow("shop of another company") << admin << s << int(ShopOfOtherCompany) << ResultCode::Refused;
    QTest::newRow("exit before the invoice date") << admin << s << int(LeavingBeforeInvoice) << ResultCode::Refused;
    QTest::newRow("NaN payment") << admin << s << int(NanPayment) << ResultCode::Refused;
    // Amounts: at most 1e12 lira a line and an invoice, 2 decimals of
    // quantity and 4 of price, and never an invoice of 0,00.
    QTest::newRow("1e8 x 1e9 (line over the bound)") << admin << s << int(Quantity1e8AtPrice1e9) << ResultCode::Refused;
    QTest::newRow("999999999999.99 x 999999999999.9999") << admin << s << int(TwoTrillionsSquared) << ResultCode::Refused;
    QTest::newRow("two lines together over the bound") << admin << s << int(TwoLinesOverTheBound) << ResultCode::Refused;
    QTest::newRow("grand total just under the bound") << admin << s << int(JustUnderTheBound) << 0;
    QTest::newRow("quantity 1.005") << admin << s << int(QuantityWithThreeDecimals) << ResultCode::Refused;
    QTest::newRow("price 0.00005") << admin << s << int(PriceWithFiveDecimals) << ResultCode::Refused;
    QTest::newRow("grand total rounds to 0,00") << admin << s << int(ZeroGrandTotal) << ResultCode::Refused;
    // An update naming a key no invoice has is refused, not turned into an insert.
    QTest::newRow("update of no invoice") << admin << QStringLiteral("U") << int(UnknownInvoice) << ResultCode::Refused;
    QTest::newRow("company admin for another company") << QStringLiteral("FIRMAYONETICI") << s << int(OtherCompany) << ResultCode::Refused;
    QTest::newRow("shop user for another shop") << QStringLiteral("MAGAZA") << s << int(OtherShop) << ResultCode::Refused;
    // A shop user who leaves the company and shop at -1 gets their own company and shop filled in.
    // The success branch of saveRefusals then expects company 1 and shop 1.
    QTest::newRow("shop user, company and shop left unset") << QStringLiteral("MAGAZA") << s << int(OwnCompanyAndShopUnset) << 0;
    QTest::newRow("customs officer may not save") << QStringLiteral("GUMRUK") << s << int(Unchanged) << ResultCode::NoRight;
    QTest::newRow("cash supervisor has no right") << QStringLiteral("KASA") << s << int(Unchanged) << ResultCode::NoRight;
    QTest::newRow("customs officer may not delete") << QStringLiteral("GUMRUK") << QStringLiteral("D") << int(Unchanged) << ResultCode::NoRight;
    // An operation word other than S, U or D gets its own result code.
    QTest::newRow("unknown operation word") << admin << QStringLiteral("X") << int(Unchanged) << ResultCode::BadOperation;
}

// Makes a fresh invoice with a new number and applies the row's change. It sends the invoice as
// the row's user and checks the code. On a refusal the store must be unchanged; on success exactly
// one row of the expected company must carry the number.
void TestVatoffService::saveRefusals()
{
    QFETCH(QString, user);
    QFETCH(QString, operation);
    QFETCH(int, mutation);
    QFETCH(int, expected);

    TVatoffInvoice inv = newInvoice();
    inv.InvoiceNo = nextNumber();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    switch (Mutation(mutation)) {
    case Unchanged:
        // The delete-right rows need an existing invoice to aim at, so the own-shop invoice from
        // initTestCase is loaded.
        if (operation == QLatin1String("D"))
            inv = GetVelstorService()->getInvoiceVatoff(token(QStringLiteral("ADMIN")), m_ownShopInvoice);
        break;
    // The first save takes the number; the unchanged invoice is then sent again with the same
    // number.
    case DuplicateNumber: QVERIFY(!store(inv).isEmpty()); break;
    case DuplicateWithLeadingZeros:
        QVERIFY(!store(inv).isEmpty());
        // The second send prefixes "00" to the number already saved.
        inv.InvoiceNo = QStringLiteral("00") + inv.InvoiceNo;
        break;
    case SameNumberOtherCompany: {
        QVERIFY(!store(inv).isEmpty());
        inv.CustomerId = m_company2;
        inv.ShopId = m_company2Shop;
        inv.InvoiceProducts = {line(m_gold, 1, 5000, 20)};
        break;
    }
    // Two invoices are saved under consecutive numbers. The second is loaded and renamed to the
    // first's number, which is m_lastNumber - 1 because the second took the newest number.
    case UpdateToTakenNumber: {
        QVERIFY(!store(inv).isEmpty());
        TVatoffInvoice other = newInvoice();
        other.InvoiceNo = nextNumber();
        const QString id = store(other);
        // Loading gives the invoice its key, so the U operation updates the stored row instead of
        // adding one.
        inv = GetVelstorService()->getInvoiceVatoff(token(QStringLiteral("ADMIN")), id);
        inv.InvoiceNo = QString::number(m_lastNumber - 1);
        break;
    }
    case DaysAgo91: inv.InvoiceDate = QDate::currentDate().addDays(-91); break;
    case DaysAgo90: inv.InvoiceDate = QDate::currentDate().addDays(-90); break;
    case NoSerial: inv.InvoiceSerial = QStringLiteral("  "); break;
    case NoNumber: inv.InvoiceNo.clear(); break;
    case NoDate: inv.InvoiceDate = QDate(); break;
    case NoLines: inv.InvoiceProducts.clear(); break;
    case NanQuantity: inv.InvoiceProducts[0].ProductQuantity = nan; break;
    case InfinitePrice: inv.InvoiceProducts[0].ProductUnitPrice = std::numeric_limits<double>::infinity(); break;
    // Stays finite, unlike the infinite case, yet 1e15 per unit is above the 1e12 bound for a
    // line.
    case AbsurdPrice: inv.InvoiceProducts[0].ProductUnitPrice = 1e15; break;
    case ZeroQuantity: inv.InvoiceProducts[0].ProductQuantity = 0; break;
    case NegativePrice: inv.InvoiceProducts[0].ProductUnitPrice = -10; break;
    case ProductOfOtherCompany: inv.InvoiceProducts[0].ProductId = m_gold; break;
    case ShopOfOtherCompany: inv.ShopId = m_company2Shop; break;
    case OtherCompany:
        inv.CustomerId = m_company2;
        inv.ShopId = m_company2Shop;
        inv.InvoiceProducts = {line(m_gold, 1, 5000, 20)};
        break;
    case OtherShop: inv.ShopId = m_shop2; break;
    // -1 in both ids stands for "not given", which the service resolves from the caller.
    case OwnCompanyAndShopUnset:
        inv.CustomerId = -1;
        inv.ShopId = -1;
        break;
    case LeavingBeforeInvoice: inv.LeavingDate = inv.InvoiceDate.addDays(-1); break;
    case NanPayment: {
        TVatoffInvoicePayment p;
        // A payment whose amount is NaN while its rate is a valid 1, so only the NaN can cause the
        // refusal.
        p.PaymentAmount = nan;
        p.CurrencyRate = 1;
        inv.InvoicePayments = {p};
        break;
    }
    // A key of the right form that no invoice has.
    case UnknownInvoice: inv.InvoiceId = QStringLiteral("00000000000000000000000000000000"); break;
    // 1e8 × 1e9 = 1e17 for the line, far above the 1e12 bound, while each factor alone is finite
    // and positive.
    case Quantity1e8AtPrice1e9: inv.InvoiceProducts = {line(m_leather, 1e8, 1e9, 20)}; break;
    // The product is about 1e24, which is also beyond the precision of a double in lira, so the
    // bound must be checked before any rounding to kuruş.
    case TwoTrillionsSquared: inv.InvoiceProducts = {line(m_leather, 999999999999.99, 999999999999.9999, 20)}; break;
    // Each line alone is under the bound. The sub-total is exactly 1e12, and the 1 % VAT on the
    // second line pushes the grand total to 1.005e12.
    case TwoLinesOverTheBound: inv.InvoiceProducts = {line(m_leather, 1, 5e11, 0), line(m_leather, 1, 5e11, 1)}; break;
    // 1000 × 833333333.3333 gives 833,333,333,333.3; adding 20 % VAT gives the total shown.
    case JustUnderTheBound: inv.InvoiceProducts = {line(m_leather, 1000, 833333333.3333, 20)}; break; // 999.999.999.999,96
    // Three decimals of quantity are refused, even though 1.005 × 100 = 100.5 would be a valid
    // amount.
    case QuantityWithThreeDecimals: inv.InvoiceProducts = {line(m_leather, 1.005, 100, 20)}; break;
    case PriceWithFiveDecimals: inv.InvoiceProducts = {line(m_leather, 1, 0.00005, 20)}; break;
    // 0.01 × 0.0001 = 0.000001, and with VAT 0.0000012, which rounds to 0,00.
    case ZeroGrandTotal: inv.InvoiceProducts = {line(m_leather, 0.01, 0.0001, 20)}; break;
    }

    // Taken after the change and any setup saves, so only the call under test is compared.
    const QString before = snapshot();
    QCOMPARE(GetVelstorService()->setInvoiceVatoff(token(user), inv, operation), expected);
    if (expected != 0) {
        QCOMPARE(snapshot(), before); // a refusal changes nothing
    } else {
        // Several rows may share the number (the other-company case), so only the row of the
        // company the invoice was meant for counts. -1 means the service filled in company 1.
        const int company = inv.CustomerId > 0 ? inv.CustomerId : m_company1;
        int found = 0;
        for (const TVatoffInvoiceList &r : rowsOf(inv.InvoiceSerial, inv.InvoiceNo)) {
            if (r.CustomerId != company)
                continue;
            ++found;
            QCOMPARE(r.ShopId, inv.ShopId > 0 ? inv.ShopId : m_shop1);
        }
        QCOMPARE(found, 1);
    }
}

// Each locked state is tried with both update and delete, and each state has its own refusal code.
// A rejected invoice that was printed first gets the printed code, so the print check comes before
// the approval check.
void TestVatoffService::lockedInvoices_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("expected");
    for (const QString &op : {QStringLiteral("U"), QStringLiteral("D")}) {
        QTest::addRow("printed, %s", qPrintable(op)) << QStringLiteral("printed") << op << VatoffResult::Printed;
        QTest::addRow("approved, %s", qPrintable(op)) << QStringLiteral("approved") << op << VatoffResult::Approved;
        QTest::addRow("rejected and printed, %s", qPrintable(op)) << QStringLiteral("rejected") << op << VatoffResult::Printed;
        QTest::addRow("linked to a summary, %s", qPrintable(op)) << QStringLiteral("linked") << op << VatoffResult::LinkedToSummary;
    }
}

// Saves a fresh invoice, puts it in the row's state through the proxies (printing, approving or
// rejecting as GUMRUK) or links it by SQL. It then tries to change or delete it as ADMIN; the code
// must match and the store must not change.
void TestVatoffService::lockedInvoices()
{
    QFETCH(QString, state);
    QFETCH(QString, operation);
    QFETCH(int, expected);
    auto service = GetVelstorService();
    TVatoffInvoice inv = newInvoice();
    inv.InvoiceNo = nextNumber();
    const QString id = store(inv);
    QVERIFY(!id.isEmpty());
    const QString customs = token(QStringLiteral("GUMRUK"));
    // Printing comes before the rejection for the rejected case, which is why that case expects
    // the printed code.
    if (state == QLatin1String("printed") || state == QLatin1String("rejected"))
        QCOMPARE(service->setPrintCountInvoiceVatoff(customs, service->getInvoiceVatoff(customs, id)), ResultCode::Ok);
    if (state == QLatin1String("rejected"))
        QCOMPARE(service->approveInvoiceVatoff(customs, approval(id, QStringLiteral("H"), {})), ResultCode::Ok);
    if (state == QLatin1String("approved") || state == QLatin1String("linked"))
        QCOMPARE(service->approveInvoiceVatoff(customs, approval(id, QStringLiteral("E"), QStringLiteral("LCK") + inv.InvoiceNo)), ResultCode::Ok);
    if (state == QLatin1String("linked"))
        link(id);

    TVatoffInvoice loaded = service->getInvoiceVatoff(token(QStringLiteral("ADMIN")), id);
    // A real change is made so an update would have something to write if it were let through.
    loaded.TouristNameSurname = QStringLiteral("DEĞİŞTİ");
    const QString before = snapshot();
    QCOMPARE(service->setInvoiceVatoff(token(QStringLiteral("ADMIN")), loaded, operation), expected);
    QCOMPARE(snapshot(), before);
    // Once linked, even moving the approval back to waiting is refused with the link code.
    if (state == QLatin1String("linked"))
        QCOMPARE(service->approveInvoiceVatoff(customs, approval(id, QStringLiteral("B"), {})), VatoffResult::LinkedToSummary);
}

// Deletes an invoice and checks that it can no longer be read or listed, that a second delete is
// refused, and that the same number can be saved again. The old row stays with RecStat 2 and
// records who deleted it. An update of the new invoice must keep its key and replace its lines.
void TestVatoffService::deleteFreesTheNumber()
{
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    TVatoffInvoice inv = newInvoice();
    inv.InvoiceNo = nextNumber();
    const QString id = store(inv);
    TVatoffInvoice loaded = service->getInvoiceVatoff(admin, id);
    QCOMPARE(service->setInvoiceVatoff(admin, loaded, QStringLiteral("D")), ResultCode::Ok);
    // Reading a deleted key throws instead of returning an empty record.
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getInvoiceVatoff(admin, id));
    QVERIFY(rowsOf(inv.InvoiceSerial, inv.InvoiceNo).isEmpty());
    QCOMPARE(service->setInvoiceVatoff(admin, loaded, QStringLiteral("D")), ResultCode::Refused); // already gone
    // The number is free again; the deleted row stays in the store.
    QCOMPARE(service->setInvoiceVatoff(admin, inv, QStringLiteral("S")), ResultCode::Ok);
    QCOMPARE(m_db->value(QStringLiteral("SELECT DeletedBy FROM INVOICE_VATOFF_MASTER WHERE InvoiceId = ? AND RecStat = 2"), {id}).toString(),
             QStringLiteral("ADMIN"));

    // A change keeps the key and replaces the lines.
    const QString again = rowsOf(inv.InvoiceSerial, inv.InvoiceNo).value(0).InvoiceId;
    TVatoffInvoice changed = service->getInvoiceVatoff(admin, again);
    changed.InvoiceProducts = {line(m_leather, 2, 10, 20), line(m_scarf, 1, 5, 10)};
    QCOMPARE(service->setInvoiceVatoff(admin, changed, QStringLiteral("U")), ResultCode::Ok);
    const TVatoffInvoice back = service->getInvoiceVatoff(admin, again);
    QCOMPARE(back.InvoiceProducts.size(), 2);
    // 2 × 10 = 20 with 20 % VAT gives 24, and 1 × 5 with 10 % gives 5.5, so the grand total is
    // 29.50.
    QCOMPARE(kurus(back.InvoiceGrandTotal), kurus(29.50));
}

namespace {
// Each value names the setup or change approvals makes before the approval call is sent.
enum ApprovalCase { Plain, NoNumberGiven, NoDateGiven, NoReason, NumberOfAnother, BackToWaiting, NotAGate, NoSuchInvoice, Linked };
}

// Each row gives the approving user, the decision (E approved, H refused, B back to waiting), the
// setup and the expected code. Only GUMRUK and ADMIN may decide.
void TestVatoffService::approvals_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("decision");
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("expected");
    const QString customs = QStringLiteral("GUMRUK");
    QTest::newRow("customs officer approves") << customs << QStringLiteral("E") << int(Plain) << 0;
    QTest::newRow("administrator approves") << QStringLiteral("ADMIN") << QStringLiteral("E") << int(Plain) << 0;
    QTest::newRow("refusal with a reason") << customs << QStringLiteral("H") << int(Plain) << 0;
    // A refusal must carry a reason; approval() only fills one in for H, and NoReason clears it.
    QTest::newRow("refusal without a reason") << customs << QStringLiteral("H") << int(NoReason) << ResultCode::Refused;
    QTest::newRow("approval without a number") << customs << QStringLiteral("E") << int(NoNumberGiven) << ResultCode::Refused;
    QTest::newRow("approval without a date") << customs << QStringLiteral("E") << int(NoDateGiven) << ResultCode::Refused;
    // An approval number is unique across invoices, so reusing one gets its own code.
    QTest::newRow("number given to another invoice") << customs << QStringLiteral("E") << int(NumberOfAnother) << VatoffResult::ApproveNoTaken;
    QTest::newRow("back to waiting") << customs << QStringLiteral("B") << int(BackToWaiting) << 0;
    // The gate field holds a country's definition id, so the service must check the record type,
    // not just that the id exists.
    QTest::newRow("a country for a gate") << customs << QStringLiteral("E") << int(NotAGate) << ResultCode::Refused;
    QTest::newRow("no such invoice") << customs << QStringLiteral("E") << int(NoSuchInvoice) << ResultCode::Refused;
    QTest::newRow("linked to a summary") << customs << QStringLiteral("E") << int(Linked) << VatoffResult::LinkedToSummary;
    QTest::newRow("unknown decision") << customs << QStringLiteral("X") << int(Plain) << ResultCode::Refused;
    QTest::newRow("company admin may not approve") << QStringLiteral("FIRMAYONETICI") << QStringLiteral("E") << int(Plain) << ResultCode::Refused;
    QTest::newRow("shop user may not approve") << QStringLiteral("MAGAZA") << QStringLiteral("E") << int(Plain) << ResultCode::Refused;
    QTest::newRow("cash supervisor may not approve") << QStringLiteral("KASA") << QStringLiteral("E") << int(Plain) << ResultCode::Refused;
}

// Saves a fresh invoice, prepares the approval record for the row's setup and sends it. A refusal
// must leave the store unchanged. On success the list row must show the decision and its number,
// reason, approver, date, passport and assistant.
void TestVatoffService::approvals()
{
    QFETCH(QString, user);
    QFETCH(QString, decision);
    QFETCH(int, variant);
    QFETCH(int, expected);
    auto service = GetVelstorService();
    const QString customs = token(QStringLiteral("GUMRUK"));
    TVatoffInvoice inv = newInvoice();
    inv.InvoiceNo = nextNumber();
    const QString id = store(inv);
    QVERIFY(!id.isEmpty());
    TVatoffInvoice a = approval(id, decision, QStringLiteral("ONY") + inv.InvoiceNo);
    switch (ApprovalCase(variant)) {
    case Plain: break;
    // A single space counts as no approval number.
    case NoNumberGiven: a.InvoiceApproveNo = QStringLiteral(" "); break;
    // This date is sent as the approval date, and the row expects a refusal for it.
    case NoDateGiven: a.InvoiceApproveDate = QDate(1899, 12, 30); break;
    case NoReason: a.InvoiceApproveStatus.clear(); break;
    case NumberOfAnother: {
        TVatoffInvoice other = newInvoice();
        other.InvoiceNo = nextNumber();
        // Another invoice is approved first under the same approval number this row will send.
        QCOMPARE(service->approveInvoiceVatoff(customs, approval(store(other), QStringLiteral("E"), a.InvoiceApproveNo)), ResultCode::Ok);
        break;
    }
    case BackToWaiting:
        // The invoice is approved first so that B has a decision to take back.
        QCOMPARE(service->approveInvoiceVatoff(customs, approval(id, QStringLiteral("E"), a.InvoiceApproveNo)), ResultCode::Ok);
        break;
    case NotAGate: a.CustomId = m_country; break;
    case NoSuchInvoice: a.InvoiceId = QStringLiteral("FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"); break;
    case Linked: link(id); break;
    }

    const QString before = snapshot();
    QCOMPARE(service->approveInvoiceVatoff(token(user), a), expected);
    // Read before the early return so both branches use the same listing. value(0) gives a default
    // row if the listing is empty.
    const TVatoffInvoiceList row = rowsOf(inv.InvoiceSerial, inv.InvoiceNo).value(0);
    if (expected != 0) {
        QCOMPARE(snapshot(), before);
        return;
    }
    QCOMPARE(row.InvoiceApproved, decision);
    // Only an approval keeps its number and only a refusal keeps its reason; every other field is
    // expected empty.
    QCOMPARE(row.InvoiceApproveNo, decision == QLatin1String("E") ? a.InvoiceApproveNo : QString());
    QCOMPARE(row.InvoiceApproveStatus, decision == QLatin1String("H") ? a.InvoiceApproveStatus : QString());
    // The approver's name is the display name of the user who decided, and it is empty again after
    // a move back to waiting.
    QCOMPARE(row.InvoiceApprovedBy, decision == QLatin1String("B") ? QString()
                                    : user == QLatin1String("GUMRUK") ? QStringLiteral("MURAT GÜNEŞ")
                                                                       : QStringLiteral("SİSTEM YÖNETİCİSİ"));
    QCOMPARE(row.InvoiceApproveDate, decision == QLatin1String("B") ? QDate() : QDate::currentDate());
    QCOMPARE(row.TouristPassportId, QStringLiteral("C9X654321")); // as the officer confirmed it
    QCOMPARE(row.CustomerAssistentId, m_assistant);
}

// Builds every pairing of four users and three target invoices. The table says which targets each
// user reaches: a shop user only its shop, a company admin its company, customs and admin
// everything.
void TestVatoffService::readsKeepToTheCallersReach_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("target"); // 0 own shop, 1 other shop of the company, 2 other company
    QTest::addColumn<bool>("reached");
    const struct
    {
        const char *user;
        bool reaches[3];
    } table[] = {{"MAGAZA", {true, false, false}},
                 {"FIRMAYONETICI", {true, true, false}},
                 {"GUMRUK", {true, true, true}},
                 {"ADMIN", {true, true, true}}};
    for (const auto &entry : table) {
        for (int target = 0; target < 3; ++target)
            QTest::addRow("%s, target %d", entry.user, target) << QString::fromLatin1(entry.user) << target << entry.reaches[target];
    }
}

// For a reachable target, the record and its user-info text must load. For an unreachable one,
// reading throws, both info calls return the not-found text, and the print-count and exit calls
// fail without changing the store.
void TestVatoffService::readsKeepToTheCallersReach()
{
    QFETCH(QString, user);
    QFETCH(int, target);
    QFETCH(bool, reached);
    auto service = GetVelstorService();
    // The target index 0, 1 or 2 picks one of the invoices saved in initTestCase.
    const QString id = QStringList{m_ownShopInvoice, m_otherShopInvoice, m_otherCompanyInvoice}.at(target);
    const QString t = token(user);
    if (reached) {
        QCOMPARE(service->getInvoiceVatoff(t, id).InvoiceId, id);
        QVERIFY(service->getInvoiceUserInfoVatoff(t, id).startsWith(QStringLiteral("Kaydeden: ")));
    } else {
        QVERIFY_THROWS_EXCEPTION(VelstorError, service->getInvoiceVatoff(t, id));
        QCOMPARE(service->getInvoiceUserInfoVatoff(t, id), QStringLiteral("Kayıt bilgisi bulunamadı."));
        QCOMPARE(service->getInvoiceVatoffInfo(t, id), QStringLiteral("Kayıt bilgisi bulunamadı."));
        // A record with only a key is enough, because the refusal must come from the reach check
        // before any other field is read.
        TVatoffInvoice probe;
        probe.InvoiceId = id;
        const QString before = snapshot();
        QVERIFY(service->setPrintCountInvoiceVatoff(t, probe) != 0);
        QVERIFY(service->flightPlanInvoiceVatoff(t, probe) != 0);
        QCOMPARE(snapshot(), before);
    }
}

// Checks that whole-list reads are narrowed to the caller. The shop user sees only shop 1, the
// company admin only company 1 but more rows than the shop, and customs at least three companies.
// A user without the VAT-off right gets an exception from every list and report.
void TestVatoffService::listsKeepToTheCallersReach()
{
    auto service = GetVelstorService();
    const auto shopRows = service->listInvoiceVatoff(token(QStringLiteral("MAGAZA")), wholeList());
    QVERIFY(!shopRows.isEmpty());
    for (const TVatoffInvoiceList &r : shopRows)
        QCOMPARE(r.ShopId, m_shop1);
    const auto companyRows = service->listInvoiceVatoff(token(QStringLiteral("FIRMAYONETICI")), wholeList());
    // Strictly more, because initTestCase saved an invoice in company 1's other shop.
    QVERIFY(companyRows.size() > shopRows.size());
    for (const TVatoffInvoiceList &r : companyRows)
        QCOMPARE(r.CustomerId, m_company1);
    // A company condition naming another company does not widen the reach.
    QVERIFY(service->listInvoiceVatoff(token(QStringLiteral("FIRMAYONETICI")),
                                       filtered({where(QStringLiteral("M.CustomerId"), QStringLiteral("="), QString::number(m_company2))}))
                .isEmpty());
    QSet<int> companies;
    for (const TVatoffInvoiceList &r : service->listInvoiceVatoff(token(QStringLiteral("GUMRUK")), wholeList()))
        companies.insert(r.CustomerId);
    QVERIFY(companies.size() >= 3);
    // Without a right to the VAT-off windows there is no list, no report and no record.
    const QString cash = token(QStringLiteral("KASA"));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->listInvoiceVatoff(cash, wholeList()));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getInvoiceVatoff(cash, m_ownShopInvoice));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->listFlightPlanInvoiceVatoff(cash, wholeList()));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getVatoffPerfReport(cash, trOnayDurumu, wholeList()));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getVatoffStatusReport(cash, wholeList()));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getVatoffProductGroupReport(cash, wholeList()));
}

namespace {
// What a list query must give, computed from the whole list.
enum Expectation { SortedBy, NameContains, NameStartsWith, NameEndsWith, StateIs, NotPrinted, InvoiceDateIn, GateIs, YearIs, NumberContains, PageTwo, Emulated };
}

// Seven ordering columns are tried, then one row for each filter, paging and the company-and-shop
// filter. Each row's value is used by the matching branch of listQueries.
void TestVatoffService::listQueries_data()
{
    QTest::addColumn<int>("expectation");
    QTest::addColumn<QString>("value");
    for (const int column : {2, 3, 5, 14, 16, 25, 29})
        QTest::addRow("ordered by column %d", column) << int(SortedBy) << QString::number(column);
    // The name rows rely on demo tourists with these name parts.
    QTest::newRow("name contains") << int(NameContains) << QStringLiteral("MÜLLER");
    QTest::newRow("name starts with") << int(NameStartsWith) << QStringLiteral("ANNA");
    QTest::newRow("name ends with") << int(NameEndsWith) << QStringLiteral("SMITH");
    QTest::newRow("approved") << int(StateIs) << QStringLiteral("E");
    QTest::newRow("refused") << int(StateIs) << QStringLiteral("H");
    QTest::newRow("waiting") << int(StateIs) << QStringLiteral("B");
    QTest::newRow("not printed") << int(NotPrinted) << QStringLiteral("H");
    QTest::newRow("invoice dates") << int(InvoiceDateIn) << QString();
    QTest::newRow("exit gate") << int(GateIs) << QString();
    QTest::newRow("this year") << int(YearIs) << QString::number(QDate::currentDate().year());
    // The number filter uses LIKE with a plain value, so the service must add the wildcards for a
    // contains search.
    QTest::newRow("number contains") << int(NumberContains) << QStringLiteral("10001");
    QTest::newRow("second page") << int(PageTwo) << QString();
    QTest::newRow("emulated company and shop") << int(Emulated) << QString();
}

// Loads the whole list as ADMIN, filters and sorts it locally to build the expected answer, and
// compares the key sequence with what the service returns for the same parameters. Keys break ties
// on both sides, so rows with equal sort keys must come back in key order.
void TestVatoffService::listQueries()
{
    QFETCH(int, expectation);
    QFETCH(QString, value);
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    const TDatasetInvoiceVatoffList all = service->listInvoiceVatoff(admin, wholeList());
    // Fewer than about a hundred rows could let a wrong filter or order match by chance.
    QVERIFY(all.size() > 100);

    TListSearchParams params = wholeList();
    std::function<bool(const TVatoffInvoiceList &)> keep = [](const TVatoffInvoiceList &) { return true; };
    std::function<QVariant(const TVatoffInvoiceList &)> orderKey = [](const TVatoffInvoiceList &r) { return r.InvoiceId; };
    // A fixed window from 60 to 30 days ago, used by the date case.
    const QDate from = QDate::currentDate().addDays(-60), to = QDate::currentDate().addDays(-30);
    // skip and take pass straight to QList::mid, where a take of -1 keeps everything.
    qsizetype skip = 0, take = -1;
    switch (Expectation(expectation)) {
    case SortedBy: {
        params.OrderByColumnID = value.toInt();
        // The column number names the list field through listColumns, and that field is read from
        // the row by Qt's meta-object property of the same name.
        const QString field = listColumns(lkVatoffInvoices).at(value.toInt());
        orderKey = [field](const TVatoffInvoiceList &r) {
            return TVatoffInvoiceList::staticMetaObject.property(TVatoffInvoiceList::staticMetaObject.indexOfProperty(field.toLatin1()))
                .readOnGadget(&r);
        };
        break;
    }
    case NameContains:
    case NameStartsWith:
    case NameEndsWith:
        params.LikeColumnID = 3;
        // Extra spaces around the value must be trimmed by the service. The local filter uses the
        // bare value, so any space kept would change the result.
        params.LikeCondition = QStringLiteral("  ") + value + QStringLiteral(" ");
        // 0 means contains, 1 starts with and 2 ends with, matching the three local checks below.
        params.LikeType = expectation == NameContains ? 0 : expectation == NameStartsWith ? 1 : 2;
        keep = [value, expectation](const TVatoffInvoiceList &r) {
            return expectation == NameContains ? r.TouristNameSurname.contains(value)
                 : expectation == NameStartsWith ? r.TouristNameSurname.startsWith(value)
                                                 : r.TouristNameSurname.endsWith(value);
        };
        break;
    case StateIs:
        params.WhereList = {where(QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), value)};
        keep = [value](const TVatoffInvoiceList &r) { return r.InvoiceApproved == value; };
        break;
    case NotPrinted:
        params.WhereList = {where(QStringLiteral("M.InvoicePrinted"), QStringLiteral("="), value)};
        keep = [value](const TVatoffInvoiceList &r) { return r.InvoicePrinted == value; };
        break;
    case InvoiceDateIn:
        params.WhereList = {where(QStringLiteral("M.InvoiceDate"), QStringLiteral(">="), dayText(from)),
                            where(QStringLiteral("M.InvoiceDate"), QStringLiteral("<="), dayText(to))};
        keep = [from, to](const TVatoffInvoiceList &r) { return r.InvoiceDate >= from && r.InvoiceDate <= to; };
        break;
    case GateIs:
        params.WhereList = {where(QStringLiteral("M.CustomId"), QStringLiteral("="), QString::number(m_gate))};
        keep = [this](const TVatoffInvoiceList &r) { return r.CustomId == m_gate; };
        break;
    case YearIs:
        // The field is an expression, not a column, so the allow-list must accept this YEAR form
        // too.
        params.WhereList = {where(QStringLiteral("YEAR(InvoiceDate)"), QStringLiteral("="), value)};
        keep = [value](const TVatoffInvoiceList &r) { return r.InvoiceDate.year() == value.toInt(); };
        break;
    case NumberContains:
        params.WhereList = {where(QStringLiteral("M.InvoiceNo"), QStringLiteral("LIKE"), value)};
        keep = [value](const TVatoffInvoiceList &r) { return r.InvoiceNo.contains(value); };
        break;
    case PageTwo:
        params.OrderByColumnID = 5;
        // Record numbers are 1-based and inclusive: 51 to 100 is the second page of fifty, which
        // is skip 50 and take 50 locally.
        params.RecordFrom = 51;
        params.RecordTo = 100;
        // The local key is the invoice date, the same field as column 5 on the service side.
        orderKey = [](const TVatoffInvoiceList &r) { return r.InvoiceDate; };
        skip = 50;
        take = 50;
        break;
    // ADMIN narrows to company 1 and its second shop by conditions, as a window does when it acts
    // for a company and shop.
    case Emulated:
        params.WhereList = {where(QStringLiteral("M.CustomerId"), QStringLiteral("="), QString::number(m_company1)),
                            where(QStringLiteral("M.ShopId"), QStringLiteral("="), QString::number(m_shop2))};
        keep = [this](const TVatoffInvoiceList &r) { return r.CustomerId == m_company1 && r.ShopId == m_shop2; };
        break;
    }

    TDatasetInvoiceVatoffList expected;
    std::copy_if(all.cbegin(), all.cend(), std::back_inserter(expected), keep);
    // QVariant::compare is called twice per comparison, and unordered results count as equal. The
    // key then decides, so the order is total and matches the service's tie-break.
    std::stable_sort(expected.begin(), expected.end(), [&](const TVatoffInvoiceList &a, const TVatoffInvoiceList &b) {
        const int c = QVariant::compare(orderKey(a), orderKey(b)) == QPartialOrdering::Less ? -1
                    : QVariant::compare(orderKey(a), orderKey(b)) == QPartialOrdering::Greater ? 1 : 0;
        return c != 0 ? c < 0 : a.InvoiceId < b.InvoiceId;
    });
    // Keeps the whole list when take is -1; the page case keeps positions 50 to 99.
    expected = expected.mid(skip, take);
    // An empty expectation would make the comparison pass trivially, so each case must match at
    // least one demo row.
    QVERIFY(!expected.isEmpty());
    QStringList expectedIds, gotIds;
    for (const auto &r : expected)
        expectedIds.append(r.InvoiceId);
    for (const auto &r : service->listInvoiceVatoff(admin, params))
        gotIds.append(r.InvoiceId);
    QCOMPARE(gotIds, expectedIds);
}

// Each row sends one bad WHERE condition. Quotes and wildcards in a value must be treated as plain
// text and match nothing. A statement in a number, a field or an operator, an unknown field, or an
// impossible date must raise a fault.
void TestVatoffService::hostileWhereLists_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused"); // a fault; otherwise an empty answer
    QTest::newRow("quote in a LIKE value") << QStringLiteral("M.TouristNameSurname") << QStringLiteral("LIKE")
                                           << QStringLiteral("x' OR '1'='1") << false;
    QTest::newRow("quote in an = value") << QStringLiteral("M.InvoiceSerial") << QStringLiteral("=")
                                         << QStringLiteral("X' OR 1=1 --") << false;
    // With % and _ taken literally, no tourist name contains "%_%", so the answer is empty.
    QTest::newRow("wildcards are literal") << QStringLiteral("M.TouristNameSurname") << QStringLiteral("LIKE") << QStringLiteral("%_%") << false;
    QTest::newRow("statement in a number") << QStringLiteral("M.CustomerId") << QStringLiteral("=")
                                           << QStringLiteral("1; DELETE FROM dbo.INVOICE_VATOFF_MASTER") << true;
    QTest::newRow("statement in the field") << QStringLiteral("M.CustomerId = 1 OR 1=1 --") << QStringLiteral("=") << QStringLiteral("1")
                                            << true;
    QTest::newRow("unknown field") << QStringLiteral("U.PasswordHash") << QStringLiteral("=") << QStringLiteral("x") << true;
    QTest::newRow("statement as operator") << QStringLiteral("M.ShopId") << QStringLiteral("= 1 OR 1 =") << QStringLiteral("1") << true;
    QTest::newRow("not a date") << QStringLiteral("M.InvoiceDate") << QStringLiteral(">=") << QStringLiteral("2024-13-45") << true;
}

// Sends the condition to the list, three reports and the exit count. Each call must either throw
// or return zero rows, as the row says. Afterwards the store must be unchanged and the whole list
// must still hold demo data.
void TestVatoffService::hostileWhereLists()
{
    QFETCH(QString, field);
    QFETCH(QString, condition);
    QFETCH(QString, value);
    QFETCH(bool, refused);
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    const QString before = snapshot();
    const TListSearchParams params = filtered({where(field, condition, value)});
    // The list and the reports read the same allow-list.
    QStringList rowsSeen;
    // Each call appends its row count. A call that throws appends nothing, so rowsSeen is only
    // compared in the non-refused case.
    const std::function<void()> calls[] = {
        [&] { rowsSeen << QString::number(service->listInvoiceVatoff(admin, params).size()); },
        [&] { rowsSeen << QString::number(service->getVatoffPerfReport(admin, trGumruk, params).size()); },
        [&] { rowsSeen << QString::number(service->getVatoffStatusReport(admin, params).size()); },
        [&] { rowsSeen << QString::number(service->getVatoffProductGroupReport(admin, params).size()); },
        [&] { rowsSeen << QString::number(service->listFlightPlanCountInvoiceVatoff(admin, params)); },
    };
    for (const auto &call : calls) {
        if (refused)
            QVERIFY_THROWS_EXCEPTION(VelstorError, call());
        else
            call();
    }
    if (!refused)
        QCOMPARE(rowsSeen, QStringList(5, QStringLiteral("0")));
    QCOMPARE(snapshot(), before);
    QVERIFY(service->listInvoiceVatoff(admin, wholeList()).size() > 100);
}

// One row per report type with no filter, then filtered rows. The conditions here use bare field
// names without the M. prefix, and "%1" stands for company 2's id, which performanceReportAddsUp
// puts in.
void TestVatoffService::performanceReportAddsUp_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<int>("reportType");
    QTest::addColumn<TWhereFields>("conditions");
    const QString admin = QStringLiteral("ADMIN");
    const auto decided = TWhereFields{where(QStringLiteral("InvoiceApproved"), QStringLiteral("<>"), QStringLiteral("B"))};
    for (const TReportType type : {trOnayDurumu, trMusteriTemsilcisi, trUlke, trTurizmAcente, trRedSebebi, trGumruk, trSube})
        QTest::addRow("type %d, everything", int(type)) << admin << int(type) << TWhereFields{};
    QTest::newRow("by gate, decided") << admin << int(trGumruk) << decided;
    QTest::newRow("by shop, this year")
        << admin << int(trSube)
        << TWhereFields{where(QStringLiteral("YEAR(InvoiceDate)"), QStringLiteral("="), QString::number(QDate::currentDate().year()))};
    QTest::newRow("by country, one company, approval dates")
        << admin << int(trUlke)
        << TWhereFields{where(QStringLiteral("CustomerId"), QStringLiteral("="), QStringLiteral("%1")),
                        where(QStringLiteral("InvoiceApproveDate"), QStringLiteral(">="), dayText(QDate::currentDate().addDays(-120)))};
    QTest::newRow("company admin sees its company") << QStringLiteral("FIRMAYONETICI") << int(trSube) << TWhereFields{};
}

// Fetches the performance report and the list with the same conditions. It groups the list rows
// locally by the report type's field and approval-state text, sums count, sub-total, VAT and total
// in kuruş, and requires the report's groups to match. The percentage columns must each add up to
// 100.
void TestVatoffService::performanceReportAddsUp()
{
    QFETCH(QString, user);
    QFETCH(int, reportType);
    QFETCH(TWhereFields, conditions);
    // conditions is a copy from QFETCH, so the replacement only affects this run.
    for (TWhereRecord &c : conditions)
        c.WhereFieldValue.replace(QStringLiteral("%1"), QString::number(m_company2));
    auto service = GetVelstorService();
    const TDatasetVatoffPerfReport report = service->getVatoffPerfReport(token(user), TReportType(reportType), filtered(conditions));
    const TDatasetInvoiceVatoffList rows = service->listInvoiceVatoff(token(user), filtered(conditions));
    QVERIFY(!rows.isEmpty());

    // Each group against the list rows it covers, in kuruş.
    struct Sums
    {
        qint64 count = 0, sub = 0, vat = 0, total = 0;
    };
    QMap<QString, Sums> expected, got;
    for (const TVatoffInvoiceList &r : rows) {
        QString group;
        switch (TReportType(reportType)) {
        // The approval-state report has no grouping field, so the key is "|" plus the state text
        // and the report's xField must be empty.
        case trOnayDurumu: break;
        case trMusteriTemsilcisi: group = r.Representer; break;
        case trUlke: group = r.NationCountry; break;
        case trTurizmAcente: group = r.TouristAgencyName; break;
        case trRedSebebi: group = r.InvoiceApproveStatus; break;
        case trGumruk: group = r.CustomName; break;
        case trSube: group = r.ShopName; break;
        }
        Sums &s = expected[group + QLatin1Char('|') + stateText(r.InvoiceApproved)];
        ++s.count;
        s.sub += kurus(r.InvoiceTotal);
        s.vat += kurus(r.InvoiceVatTotal);
        s.total += kurus(r.InvoiceGrandTotal);
    }
    double countPercent = 0, totalPercent = 0;
    for (const TVatoffPerfReport &g : report) {
        // A group key appearing twice in the report is summed, so a split group still matches the
        // list's total.
        Sums &s = got[g.xField + QLatin1Char('|') + g.ApproveStatus];
        s.count += qRound64(g.InvoiceCount);
        s.sub += kurus(g.SubTotal);
        s.vat += kurus(g.VAT);
        s.total += kurus(g.Total);
        countPercent += g.InvoiceCountPercent;
        totalPercent += g.TotalPercent;
    }
    QCOMPARE(got.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const Sums &g = got.value(it.key());
        QVERIFY2(g.count == it->count && g.sub == it->sub && g.vat == it->vat && g.total == it->total, qPrintable(it.key()));
    }
    // Each group's percentage is rounded to two decimals and can be off by up to 0.005. With, say,
    // 12 groups the sum may be off by 0.06; the 1e-9 absorbs the error of adding doubles.
    QVERIFY(qAbs(countPercent - 100.0) <= 0.005 * report.size() + 1e-9);
    QVERIFY(qAbs(totalPercent - 100.0) <= 0.005 * report.size() + 1e-9);
}

// Runs once unfiltered and once for one gate. The monthly status report must have one row per
// month of the list rows, in calendar order, named in Turkish with the year only when the rows
// span more than one year. Per month and state, its counts and kuruş must match the list.
void TestVatoffService::statusReportAddsUp()
{
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    for (const TWhereFields &conditions :
         {TWhereFields{}, TWhereFields{where(QStringLiteral("CustomId"), QStringLiteral("="), QString::number(m_gate))}}) {
        const auto report = service->getVatoffStatusReport(admin, filtered(conditions));
        const auto rows = service->listInvoiceVatoff(admin, filtered(conditions));
        QVERIFY(!report.isEmpty());
        // Per state: counts and kuruş of the report's months against the list rows.
        QMap<QString, qint64> expected, got;
        QSet<int> years;
        for (const TVatoffInvoiceList &r : rows)
            years.insert(r.InvoiceDate.year());
        for (const TVatoffInvoiceList &r : rows) {
            // The key is the month and state, for example "YYYY-MM" followed by E. A suffix n, v
            // or g then marks count, VAT or grand total.
            const QString key = r.InvoiceDate.toString(QStringLiteral("yyyy-MM")) + r.InvoiceApproved;
            expected[key + QStringLiteral("n")] += 1;
            expected[key + QStringLiteral("v")] += kurus(r.InvoiceVatTotal);
            expected[key + QStringLiteral("g")] += kurus(r.InvoiceGrandTotal);
        }
        // The months come in calendar order, one row each.
        QStringList months;
        for (const TVatoffInvoiceList &r : rows)
            months.append(r.InvoiceDate.toString(QStringLiteral("yyyy-MM")));
        months.removeDuplicates();
        months.sort();
        // Comparing sizes first protects the at(i) in the loop below from running past either
        // list.
        QCOMPARE(report.size(), months.size());
        for (qsizetype i = 0; i < report.size(); ++i) {
            const TVatoffStatusReport &m = report.at(i);
            const QString key = months.at(i);
            // The month number comes from the "yyyy-MM" key, characters 5 and 6.
            QVERIFY2(m.MonthName.startsWith(turkishMonth(key.mid(5).toInt())), qPrintable(m.MonthName));
            QCOMPARE(m.MonthName.endsWith(key.left(4)), years.size() > 1);
            const auto put = [&](const QString &state, int count, double vat, double grand) {
                // A state with nothing in a month is skipped so it adds no zero entries the
                // expected map lacks. The maps are then compared whole.
                if (count == 0 && vat == 0 && grand == 0)
                    return;
                got[key + state + QStringLiteral("n")] += count;
                got[key + state + QStringLiteral("v")] += kurus(vat);
                got[key + state + QStringLiteral("g")] += kurus(grand);
            };
            put(QStringLiteral("E"), m.InvoiceApproved, m.InvoiceApprovedVatTotal, m.InvoiceApprovedGrandTotal);
            put(QStringLiteral("H"), m.InvoiceRejected, m.InvoiceRejectedVatTotal, m.InvoiceRejectedGrandTotal);
            put(QStringLiteral("B"), m.InvoicePending, m.InvoicePendingVatTotal, m.InvoicePendingGrandTotal);
        }
        QCOMPARE(got, expected);
    }
}

// Takes the first fifty invoices of the last 180 days, ordered by date. The product-group report
// must give the same invoices in the same order, with one amount per available group, written with
// a comma and two decimals, adding up to the invoice's sub-total. It then checks a single PGR
// invoice whose group amounts are set by rounding.
void TestVatoffService::productGroupReport()
{
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    TListSearchParams page = wholeList(5);
    page.RecordFrom = 1;
    page.RecordTo = 50;
    page.WhereList = {where(QStringLiteral("VM.InvoiceDate"), QStringLiteral(">="), dayText(QDate::currentDate().addDays(-180)))};
    const auto groups = service->GetAvaliableProductGroups(admin, page);
    // The demo data is expected to give at least four product groups in this window.
    QVERIFY(groups.size() >= 4);
    const auto report = service->getVatoffProductGroupReport(admin, page);
    const auto rows = service->listInvoiceVatoff(admin, page);
    QCOMPARE(report.size(), rows.size());
    QCOMPARE(report.size(), 50);
    for (qsizetype i = 0; i < report.size(); ++i) {
        const TVatoffProductGroupReport &r = report.at(i);
        QCOMPARE(r.InvoiceSerial + r.InvoiceNo, rows.at(i).InvoiceSerial + rows.at(i).InvoiceNo);
        QCOMPARE(r.ProductGroupData.size(), groups.size());
        // The groups share out the sub-total to the kuruş (every demo product has a group).
        qint64 sum = 0;
        for (const QString &text : r.ProductGroupData) {
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d+,\\d\\d$")).match(text).hasMatch(), qPrintable(text));
            sum += kurus(QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble());
        }
        QCOMPARE(sum, kurus(r.InvoiceTotal));
        QCOMPARE(kurus(r.InvoiceGrandTotal), kurus(rows.at(i).InvoiceGrandTotal));
    }

    // One invoice with lines of two groups whose exact shares both round
    // down; together they make 100,01 (half up from 100,005).
    TVatoffInvoice inv = newInvoice(QStringLiteral("PGR"));
    inv.InvoiceNo = nextNumber();
    // The leather line is 3 × 33.3333 = 99.9999, shown as 100,00. The scarf line is 0.0051, shown
    // as 0,01. Their sum, 100.005, rounds half up to 100,01, so the shares add up to the
    // sub-total.
    inv.InvoiceProducts = {line(m_leather, 3, 33.3333, 20), line(m_scarf, 1, 0.0051, 0)};
    QVERIFY(!store(inv).isEmpty());
    const auto mine = service->getVatoffProductGroupReport(
        admin, filtered({where(QStringLiteral("VM.InvoiceSerial"), QStringLiteral("="), QStringLiteral("PGR"))}));
    QCOMPARE(mine.size(), 1);
    QCOMPARE(kurus(mine[0].InvoiceTotal), 10001);
    // The zero-VAT scarf line makes up the special total: 0.0051 rounds to one kuruş.
    QCOMPARE(kurus(mine[0].InvoiceSpecialTotal), 1); // the line without VAT
    QStringList expected;
    // Amounts follow the order of the available groups. Groups with no line in the invoice show
    // 0,00.
    for (const TProductGroupName &g : groups)
        expected.append(g.ProductGroupName == QStringLiteral("DERİ ÜRÜNLERİ")          ? QStringLiteral("100,00")
                        : g.ProductGroupName == QStringLiteral("TEKSTİL VE KONFEKSİYON") ? QStringLiteral("0,01")
                                                                                        : QStringLiteral("0,00"));
    QCOMPARE(mine[0].ProductGroupData, expected);
}

// Saves an invoice with no exit and sets its exit through the flight-plan call. It checks the
// date, time and right rules, the list and count of planned exits, and that an exit can still move
// after printing but not after approval or linking. The whole plan must hold only waiting invoices
// with an exit, ordered by exit date, narrowed to the shop for a shop user.
void TestVatoffService::flightPlan()
{
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    TVatoffInvoice inv = newInvoice(QStringLiteral("FLT"));
    inv.InvoiceNo = nextNumber();
    // An invalid exit date makes the invoice stay out of the flight-plan list until an exit is
    // set.
    inv.LeavingDate = QDate();
    const QString id = store(inv);
    // Each call builds a new exit record from the key alone. The exit date is counted in days from
    // today and the gate is fixed, so only the day, time and user vary.
    const auto plan = [&](const QString &user, int days, const QString &time) {
        TVatoffInvoice exit;
        exit.InvoiceId = id;
        exit.LeavingDate = QDate::currentDate().addDays(days);
        exit.LeavingTime = time;
        exit.TransportTypeId = 0;
        exit.TransportCompanyJourneyNo = QStringLiteral("TK1723");
        exit.CustomId = m_gate;
        return service->flightPlanInvoiceVatoff(token(user), exit);
    };
    const TListSearchParams mine = filtered({where(QStringLiteral("M.InvoiceSerial"), QStringLiteral("="), QStringLiteral("FLT"))});
    QVERIFY(service->listFlightPlanInvoiceVatoff(admin, mine).isEmpty()); // no exit yet
    QCOMPARE(plan(QStringLiteral("ADMIN"), -1, QStringLiteral("10:00")), ResultCode::Refused); // before the invoice date
    // 25:61 is neither a valid hour nor a valid minute.
    QCOMPARE(plan(QStringLiteral("ADMIN"), 2, QStringLiteral("25:61")), ResultCode::Refused);
    QCOMPARE(plan(QStringLiteral("KASA"), 2, QStringLiteral("10:00")), ResultCode::NoRight);
    // A shop user may set the exit of an invoice in their own shop.
    QCOMPARE(plan(QStringLiteral("MAGAZA"), 2, QStringLiteral("23:55")), 0);
    auto rows = service->listFlightPlanInvoiceVatoff(admin, mine);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].LeavingDate, QDate::currentDate().addDays(2));
    QCOMPARE(rows[0].LeavingTime, QStringLiteral("23:55"));
    QCOMPARE(rows[0].TransportCompanyJourneyNo, QStringLiteral("TK1723"));
    QCOMPARE(service->listFlightPlanCountInvoiceVatoff(admin, mine), 1);

    // A printed invoice's exit may still move; an approved one's may not.
    QCOMPARE(service->setPrintCountInvoiceVatoff(admin, service->getInvoiceVatoff(admin, id)), ResultCode::Ok);
    QCOMPARE(plan(QStringLiteral("ADMIN"), 3, QStringLiteral("08:15")), 0);
    QCOMPARE(service->approveInvoiceVatoff(token(QStringLiteral("GUMRUK")), approval(id, QStringLiteral("E"), QStringLiteral("FLT") + inv.InvoiceNo)), ResultCode::Ok);
    QCOMPARE(plan(QStringLiteral("ADMIN"), 4, QStringLiteral("08:15")), VatoffResult::Approved);
    // After the approval the invoice is no longer waiting, so it drops out of the plan count even
    // though its exit is set.
    QCOMPARE(service->listFlightPlanCountInvoiceVatoff(admin, mine), 0); // customs decided: no longer ahead
    link(id);
    // The same request now gets the link code, because the link check comes before, or instead of,
    // the approval one.
    QCOMPARE(plan(QStringLiteral("ADMIN"), 4, QStringLiteral("08:15")), VatoffResult::LinkedToSummary);

    // The whole plan: waiting invoices with an exit, by exit date; the count matches.
    const auto all = service->listFlightPlanInvoiceVatoff(admin, wholeList());
    QCOMPARE(service->listFlightPlanCountInvoiceVatoff(admin, wholeList()), int(all.size()));
    QVERIFY(!all.isEmpty());
    for (qsizetype i = 0; i < all.size(); ++i) {
        QCOMPARE(all[i].InvoiceApproved, QStringLiteral("B"));
        QVERIFY(all[i].LeavingDate.isValid());
        if (i > 0)
            QVERIFY(all[i - 1].LeavingDate <= all[i].LeavingDate);
    }
    // Every row the shop user sees must belong to shop 1; an empty list also passes.
    const QString shop = token(QStringLiteral("MAGAZA"));
    for (const TVatoffInvoiceList &r : service->listFlightPlanInvoiceVatoff(shop, wholeList()))
        QCOMPARE(r.ShopId, m_shop1);
}

// Saves an invoice as the shop user, updates it as the company admin and prints it twice as
// customs. It checks that the service keeps its own print count, sets the print flags, and that
// both info texts name the saver, updater, printer and approver, the formatted total and the
// states.
void TestVatoffService::printCounterAndRecordInfo()
{
    auto service = GetVelstorService();
    TVatoffInvoice inv = newInvoice(QStringLiteral("INF"));
    inv.InvoiceNo = nextNumber();
    // One line of 1234.56 at 0 % VAT, so the grand total is exactly 1.234,56 in the info text.
    inv.InvoiceProducts = {line(m_leather, 1, 1234.56, 0)};
    const QString id = store(inv, QStringLiteral("MAGAZA"));
    QVERIFY(!id.isEmpty());
    const QString admin = token(QStringLiteral("ADMIN"));
    QString info = service->getInvoiceUserInfoVatoff(admin, id);
    // The saver's part of the info text holds the display name, the login in brackets and today's
    // date as dd.MM.yyyy.
    QVERIFY2(info.contains(QStringLiteral("Kaydeden: DERYA KOÇ (MAGAZA), ") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))),
             qPrintable(info));
    QVERIFY2(info.contains(QStringLiteral("Güncelleyen: -")) && info.contains(QStringLiteral("Yazdıran: -")), qPrintable(info));

    TVatoffInvoice loaded = service->getInvoiceVatoff(admin, id);
    QCOMPARE(service->setInvoiceVatoff(token(QStringLiteral("FIRMAYONETICI")), loaded, QStringLiteral("U")), ResultCode::Ok);
    const QString customs = token(QStringLiteral("GUMRUK"));
    // Two prints must give a count of 2, whatever count the client sends.
    loaded.InvoicePrintedCount = 41; // the window's own count does not matter
    QCOMPARE(service->setPrintCountInvoiceVatoff(token(QStringLiteral("KASA")), loaded), ResultCode::NoRight);
    QCOMPARE(service->setPrintCountInvoiceVatoff(customs, loaded), ResultCode::Ok);
    QCOMPARE(service->setPrintCountInvoiceVatoff(customs, loaded), ResultCode::Ok);
    const TVatoffInvoice printed = service->getInvoiceVatoff(admin, id);
    QCOMPARE(printed.InvoicePrinted, QStringLiteral("E"));
    QCOMPARE(printed.InvoicePrintedCount, 2);
    QCOMPARE(printed.InvoicePrintedBy, QStringLiteral("GUMRUK"));
    QCOMPARE(printed.InvoicePrintDate, QDate::currentDate());
    QCOMPARE(service->approveInvoiceVatoff(customs, approval(id, QStringLiteral("E"), QStringLiteral("INF") + inv.InvoiceNo)), ResultCode::Ok);

    info = service->getInvoiceUserInfoVatoff(admin, id);
    for (const QString &part : {QStringLiteral("Güncelleyen: KEMAL ARSLAN (FIRMAYONETICI)"),
                                QStringLiteral("Yazdıran: MURAT GÜNEŞ (GUMRUK)"), QStringLiteral("(2 kez)"),
                                QStringLiteral("Onaylayan: MURAT GÜNEŞ (GUMRUK)"), QStringLiteral("(Onaylı)")})
        QVERIFY2(info.contains(part), qPrintable(info));
    const QString state = service->getInvoiceVatoffInfo(admin, id);
    for (const QString &part : {QStringLiteral("Fatura: INF ") + inv.InvoiceNo, QStringLiteral("Genel Toplam: 1.234,56 TL"),
                                QStringLiteral("Onay Durumu: Onaylı"), QStringLiteral("Basıldı: Evet (2 kez)"),
                                QStringLiteral("İcmal: Bağlı değil")})
        QVERIFY2(state.contains(part), qPrintable(state));
    // An unknown key gets the not-found text instead of an exception. A caller without the right
    // gets an exception even for a key that exists.
    QCOMPARE(service->getInvoiceUserInfoVatoff(admin, QStringLiteral("YOK")), QStringLiteral("Kayıt bilgisi bulunamadı."));
    QVERIFY_THROWS_EXCEPTION(VelstorError, service->getInvoiceUserInfoVatoff(token(QStringLiteral("KASA")), id));
}

// Creates the special-invoice table if it is missing and fills it once with six EXP rows. Because
// the EXP check returns early, calling it from every data row of exportDataSets inserts the rows
// only once per database.
void TestVatoffService::addSpecialInvoices()
{
    // The special invoices come with their own module; a store without it
    // gets the columns the export report reads.
    m_db->run(QStringLiteral("CREATE TABLE IF NOT EXISTS INVOICE_OFT_MASTER (InvoiceId INTEGER PRIMARY KEY AUTOINCREMENT, "
                             "CustomerId INTEGER NOT NULL, InvoiceDate TEXT NOT NULL DEFAULT '', InvoiceSerial TEXT NOT NULL DEFAULT '', "
                             "InvoiceNo TEXT NOT NULL DEFAULT '', ManufacturerInvoiceDate TEXT NOT NULL DEFAULT '', "
                             "ManufacturerInvoiceNo TEXT NOT NULL DEFAULT '', BoxCount TEXT NOT NULL DEFAULT '', "
                             "CustomId INTEGER NOT NULL DEFAULT 0, InvoiceApproved TEXT NOT NULL DEFAULT 'H', "
                             "InvoiceApproveDate TEXT NOT NULL DEFAULT '', InvoiceApproveNo TEXT NOT NULL DEFAULT '', "
                             "CurrencyId INTEGER NOT NULL DEFAULT 0, GoodsValue REAL NOT NULL DEFAULT 0, RecStat INTEGER NOT NULL DEFAULT 1)"));
    if (m_db->value(QStringLiteral("SELECT COUNT(*) FROM INVOICE_OFT_MASTER WHERE InvoiceSerial = 'EXP'")).toInt() > 0)
        return;
    // Looks a currency's definition id up by code (RecordType 7). A missing code gives a null
    // QVariant, bound as NULL.
    const auto currency = [&](const char *code) {
        return m_db->value(QStringLiteral("SELECT DefinitionId FROM DEFINITIONS WHERE RecordType = 7 AND Code = ?"), {QString::fromLatin1(code)});
    };
    // 2019: a year no demo document reaches. Amounts of 0,10 and 0,20 are the
    // ones binary fractions add up wrongly.
    const QList<QVariantList> rows = {
        {m_company1, "2019-03-05", "1", "IFT-1", "2019-03-01", "3", m_gate, "E", "2019-03-07", "TSC-1", currency("USD"), 1234.56, 1},
        {m_company1, "2019-03-20", "2", "IFT-2", "2019-03-18", "2", 0, "H", "", "", currency("EUR"), 0.10, 1},
        {m_company1, "2019-03-06", "9", "IFT-9", "2019-03-01", "7", 0, "E", "2019-03-08", "TSC-9", currency("USD"), 1000.0, 2},
        {m_company1, "2019-04-02", "3", "IFT-3", "2019-03-30", "1", 0, "E", "2019-04-03", "TSC-3", currency("USD"), 0.20, 1},
        {m_company2, "2019-04-15", "4", "IFT-4", "2019-04-10", "5", 0, "E", "2019-04-16", "TSC-4", currency("EUR"), 999.99, 1},
        {m_company2, "2019-04-16", "5", "IFT-5", "2019-04-10", "", 0, "E", "2019-04-17", "TSC-5", currency("TL"), 500.00, 1},
    };
    // The serial is fixed to EXP in the statement, so each row binds thirteen values for the
    // thirteen '?'.
    for (const QVariantList &row : rows)
        m_db->run(QStringLiteral("INSERT INTO INVOICE_OFT_MASTER (CustomerId, InvoiceDate, InvoiceSerial, InvoiceNo, ManufacturerInvoiceNo, "
                                 "ManufacturerInvoiceDate, BoxCount, CustomId, InvoiceApproved, InvoiceApproveDate, InvoiceApproveNo, "
                                 "CurrencyId, GoodsValue, RecStat) VALUES (?, ?, 'EXP', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  row);
}

// Each row gives conditions on the AA list, the invoice numbers the detail set must list in order,
// and the month rows of the summary set. A month row reads "month|count|USD|EUR|boxes". For
// example, March holds invoice 1 (USD 1234.56, 3 boxes) and invoice 2 (EUR 0.10, 2 boxes), which
// gives count 2 and 5 boxes.
void TestVatoffService::exportDataSets_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QList<QStringList>>("conditions"); // field, condition, value
    QTest::addColumn<QStringList>("numbers");           // detail rows, in order
    QTest::addColumn<QStringList>("months");            // "Ay|count|USD|EUR|boxes"
    QTest::addColumn<bool>("refused");
    const QStringList year = {QStringLiteral("YEAR(AA.InvoiceDate)"), QStringLiteral("="), QStringLiteral("2019")};
    const QString admin = QStringLiteral("ADMIN");
    QTest::newRow("one year") << admin << QList<QStringList>{year} << QStringList{"1", "2", "3", "4", "5"}
                              << QStringList{"MART 2019|2|1234.56|0.10|5", "NİSAN 2019|3|0.20|999.99|6"} << false;
    QTest::newRow("approved") << admin << QList<QStringList>{year, {"AA.InvoiceApproved", "=", "E"}} << QStringList{"1", "3", "4", "5"}
                              << QStringList{"MART 2019|1|1234.56|0.00|3", "NİSAN 2019|3|0.20|999.99|6"} << false;
    // Both bounds are inclusive: invoice 4, dated on the upper bound, is kept, and invoice 5, one
    // day later, is not.
    QTest::newRow("invoice dates") << admin
                                   << QList<QStringList>{{"AA.InvoiceDate", ">=", "2019-04-01 00:00:00.000"},
                                                         {"AA.InvoiceDate", "<=", "2019-04-15 00:00:00.000"}}
                                   << QStringList{"3", "4"} << QStringList{"NİSAN 2019|2|0.20|999.99|6"} << false;
    QTest::newRow("one day") << admin << QList<QStringList>{{"AA.InvoiceDate", "=", "2019-03-20 00:00:00.000"}} << QStringList{"2"}
                             << QStringList{"MART 2019|1|0.00|0.10|2"} << false;
    // "%gate" and "%company2" are put in by exportDataSets, because the ids are known only once
    // initTestCase has run.
    QTest::newRow("customs gate") << admin << QList<QStringList>{year, {"AA.CustomId", "=", "%gate"}} << QStringList{"1"}
                                  << QStringList{"MART 2019|1|1234.56|0.00|3"} << false;
    QTest::newRow("one company") << admin << QList<QStringList>{year, {"AA.CustomerId", "=", "%company2"}} << QStringList{"4", "5"}
                                 << QStringList{"NİSAN 2019|2|0.00|999.99|5"} << false;
    // The company admin sees only company 1's rows, 1 to 3, so April holds invoice 3 alone.
    QTest::newRow("company admin sees its company") << QStringLiteral("FIRMAYONETICI") << QList<QStringList>{year}
                                                    << QStringList{"1", "2", "3"}
                                                    << QStringList{"MART 2019|2|1234.56|0.10|5", "NİSAN 2019|1|0.20|0.00|1"} << false;
    QTest::newRow("customs officer") << QStringLiteral("GUMRUK") << QList<QStringList>{year} << QStringList{"1", "2", "3", "4", "5"}
                                     << QStringList{"MART 2019|2|1234.56|0.10|5", "NİSAN 2019|3|0.20|999.99|6"} << false;
    // A quoted value matches nothing and returns empty sets, not a fault.
    QTest::newRow("quote in a value") << admin << QList<QStringList>{year, {"AA.InvoiceApproved", "=", "E' OR '1'='1"}} << QStringList{}
                                      << QStringList{} << false;
    QTest::newRow("cash supervisor has no right") << QStringLiteral("KASA") << QList<QStringList>{year} << QStringList{}
                                                  << QStringList{} << true;
    QTest::newRow("shop user has no right") << QStringLiteral("MAGAZA") << QList<QStringList>{year} << QStringList{} << QStringList{}
                                            << true;
    QTest::newRow("unknown field") << admin << QList<QStringList>{{"AA.Password", "=", "x"}} << QStringList{} << QStringList{} << true;
    // A field of the VAT-off list (prefix M.) is not on this list's allow-list and is refused.
    QTest::newRow("a field of another list") << admin << QList<QStringList>{{"M.InvoiceApproved", "=", "E"}} << QStringList{}
                                             << QStringList{} << true;
}

// Seeds the special invoices and fetches data set 0 (the detail rows) and data set 2 (the monthly
// summary) through the REST client. It compares invoice numbers and month rows with the expected
// ones, then checks that the summary adds up the detail to the kuruş. For the first invoice it
// also checks each joined column.
void TestVatoffService::exportDataSets()
{
    QFETCH(QString, user);
    QFETCH(QList<QStringList>, conditions);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, months);
    QFETCH(bool, refused);
    addSpecialInvoices();
    TListParams params;
    for (const QStringList &c : conditions) {
        QString value = c[2];
        // The placeholders are replaced in the value only, so fields and operators go out exactly
        // as written.
        value.replace(QStringLiteral("%gate"), QString::number(m_gate)).replace(QStringLiteral("%company2"), QString::number(m_company2));
        params.WhereItems.append({c[0], value, QStringLiteral("STRING"), c[1]});
    }
    // A REST client to the same service, separate from the proxy GetVelstorService returns.
    DSRestConnection connection = restConnectionFor(m_service.baseUrl());
    TServerMethodsClient client(&connection);
    if (refused) {
        // Both data sets must refuse, so a check missing from only one of them is caught.
        QVERIFY_THROWS_EXCEPTION(VelstorError, client.GetDataSet(token(user), 0, params));
        QVERIFY_THROWS_EXCEPTION(VelstorError, client.GetDataSet(token(user), 2, params));
        return;
    }
    const TMemTableData detail = client.GetDataSet(token(user), 0, params).value(0);
    const TMemTableData summary = client.GetDataSet(token(user), 2, params).value(0);

    QStringList gotNumbers;
    for (int r = 0; r < detail.rows.size(); ++r)
        gotNumbers.append(detail.value(r, QStringLiteral("Fatura No")).toString());
    QCOMPARE(gotNumbers, numbers);
    QStringList gotMonths;
    for (int r = 0; r < summary.rows.size(); ++r)
        gotMonths.append(QStringLiteral("%1|%2|%3|%4|%5")
                             .arg(summary.value(r, QStringLiteral("Ay")).toString())
                             .arg(summary.value(r, QStringLiteral("Fatura Sayısı")).toInt())
                             .arg(summary.value(r, QStringLiteral("USD İhracat")).toDouble(), 0, 'f', 2)
                             .arg(summary.value(r, QStringLiteral("EUR İhracat")).toDouble(), 0, 'f', 2)
                             .arg(summary.value(r, QStringLiteral("Koli Sayısı")).toInt()));
    QCOMPARE(gotMonths, months);

    // The summary adds up the detail, to the kuruş.
    qint64 count = 0, usd = 0, eur = 0, boxes = 0;
    for (int r = 0; r < summary.rows.size(); ++r) {
        count += summary.value(r, QStringLiteral("Fatura Sayısı")).toInt();
        usd += kurus(summary.value(r, QStringLiteral("USD İhracat")).toDouble());
        eur += kurus(summary.value(r, QStringLiteral("EUR İhracat")).toDouble());
        boxes += summary.value(r, QStringLiteral("Koli Sayısı")).toInt();
    }
    qint64 detailUsd = 0, detailEur = 0, detailBoxes = 0;
    for (int r = 0; r < detail.rows.size(); ++r) {
        // Amounts in other currencies, such as the TL row, count toward neither total, just as the
        // summary leaves them out of its columns.
        const QString code = detail.value(r, QStringLiteral("Döviz Cinsi")).toString();
        const qint64 amount = kurus(detail.value(r, QStringLiteral("Fatura Döviz Tutarı")).toDouble());
        if (code == QLatin1String("USD"))
            detailUsd += amount;
        else if (code == QLatin1String("EUR"))
            detailEur += amount;
        detailBoxes += detail.value(r, QStringLiteral("Koli Sayısı")).toInt();
    }
    QCOMPARE(count, qint64(detail.rows.size()));
    QCOMPARE(usd, detailUsd);
    QCOMPARE(eur, detailEur);
    QCOMPARE(boxes, detailBoxes);

    if (numbers.value(0) == QLatin1String("1")) {
        QCOMPARE(detail.value(0, QStringLiteral("Fatura Tarihi")).toDate(), QDate(2019, 3, 5));
        QCOMPARE(detail.value(0, QStringLiteral("Fatura Seri")).toString(), QStringLiteral("EXP"));
        QCOMPARE(detail.value(0, QStringLiteral("Firma Ünvanı")).toString(), QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."));
        QCOMPARE(detail.value(0, QStringLiteral("Döviz Cinsi")).toString(), QStringLiteral("USD"));
        QCOMPARE(detail.value(0, QStringLiteral("Gümrük")).toString(), QStringLiteral("İSTANBUL HAVALİMANI"));
        QCOMPARE(detail.value(0, QStringLiteral("Tescil Tarihi")).toDate(), QDate(2019, 3, 7));
        QCOMPARE(detail.value(0, QStringLiteral("Tescil No")).toString(), QStringLiteral("TSC-1"));
        QCOMPARE(detail.value(0, QStringLiteral("İFT Tarihi")).toDate(), QDate(2019, 3, 1));
        QCOMPARE(detail.value(0, QStringLiteral("İFT No")).toString(), QStringLiteral("IFT-1"));
    }
}

// Checks that the demo data holds at least ten invoices in each approval and print state and ten
// linked ones, and that every refused invoice has a reason. It also checks three rules straight in
// SQL: each live invoice's sub-total matches its lines, each linked invoice belongs to a valid
// summary, and no invoice is older than 181 days.
void TestVatoffService::demoHoldsEveryState()
{
    auto service = GetVelstorService();
    const QString admin = token(QStringLiteral("ADMIN"));
    const auto count = [&](const TWhereFields &conditions) { return service->listInvoiceVatoff(admin, filtered(conditions)).size(); };
    for (const QString &state : {QStringLiteral("E"), QStringLiteral("H"), QStringLiteral("B")})
        QVERIFY2(count({where(QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), state)}) >= 10, qPrintable(state));
    QVERIFY(count({where(QStringLiteral("M.InvoicePrinted"), QStringLiteral("="), QStringLiteral("E"))}) >= 10);
    QVERIFY(count({where(QStringLiteral("M.InvoicePrinted"), QStringLiteral("="), QStringLiteral("H"))}) >= 10);
    QVERIFY(count({where(QStringLiteral("M.CompendiumConnected"), QStringLiteral("="), QStringLiteral("E"))}) >= 10);
    for (const TVatoffInvoiceList &r :
         service->listInvoiceVatoff(admin, filtered({where(QStringLiteral("M.InvoiceApproved"), QStringLiteral("="), QStringLiteral("H"))})))
        QVERIFY(!r.InvoiceApproveStatus.isEmpty());
    // Demo invoices use these four serials, and there are expected to be at least 300 of them.
    QVERIFY(m_db->value(QStringLiteral("SELECT COUNT(*) FROM INVOICE_VATOFF_MASTER WHERE InvoiceSerial IN ('VA', 'VB', 'VC', 'VD')")).toInt() >= 300);

    // Every stored invoice's totals are its lines' own, to the kuruş, and
    // every linked invoice sits in a live summary of its company.
    QCOMPARE(m_db->value(QStringLiteral(
                             "SELECT COUNT(*) FROM INVOICE_VATOFF_MASTER M WHERE M.RecStat = 1 AND CAST(ROUND(M.InvoiceTotal * 100) AS INTEGER) <> "
                             "(SELECT (SUM(CAST(ROUND(D.LineTotal * 1000000) AS INTEGER)) + 5000) / 10000 FROM INVOICE_VATOFF_DETAIL D "
                             "WHERE D.InvoiceId = M.InvoiceId)"))
                 .toInt(),
             0);
    // The invoices linked by this test's link() are left out. Every other linked invoice must join
    // a summary of type 1 of the same company and be approved; a missing summary also fails,
    // because IS NOT 1 holds for NULL.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM INVOICE_VATOFF_MASTER M LEFT JOIN COMPENDIUM C ON C.CompendiumId = M.CompendiumId "
                                        "WHERE M.CompendiumId <> '' AND M.CompendiumId <> 'TESTICMAL' AND (C.CompendiumType IS NOT 1 "
                                        "OR C.CustomerId <> M.CustomerId OR M.InvoiceApproved <> 'E')"))
                 .toInt(),
             0);
    // ISO dates in the database compare correctly as text.
    QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM INVOICE_VATOFF_MASTER WHERE InvoiceDate < ?"),
                         {QDate::currentDate().addDays(-181).toString(Qt::ISODate)})
                 .toInt(),
             0);
}

// Eight rounds, each with a new number, in which ADMIN and the company admin send the same invoice
// at once. Exactly one save may succeed and the other must get the number-taken code. Exactly one
// live row must have the number.
void TestVatoffService::concurrentSameNumber()
{
    // Two clerks of one company send the same serial and number at the same moment.
    for (int round = 0; round < 8; ++round) {
        TVatoffInvoice inv = newInvoice(QStringLiteral("EŞZ"));
        inv.InvoiceNo = nextNumber();
        // -100 marks a thread whose call never finished, and -99 one whose call threw, so neither
        // can be mistaken for a service code.
        int results[2] = {-100, -100};
        const QString tokens[2] = {token(QStringLiteral("ADMIN")), token(QStringLiteral("FIRMAYONETICI"))};
        // raceTogether is given one task per index, and each task has its own proxy from
        // GetVelstorService. Each task writes only its own slot in results.
        raceTogether(2, [&](int c) {
            return [&, c, service = GetVelstorService()] {
                try {
                    results[c] = service->setInvoiceVatoff(tokens[c], inv, QStringLiteral("S"));
                } catch (const VelstorError &) {
                    results[c] = -99;
                }
            };
        });
        // Sorting makes the check independent of which clerk won.
        QList<int> sorted{results[0], results[1]};
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(sorted, (QList<int>{0, VatoffResult::NumberTaken}));
        QCOMPARE(m_db->value(QStringLiteral("SELECT COUNT(*) FROM INVOICE_VATOFF_MASTER WHERE InvoiceSerial = 'EŞZ' AND InvoiceNo = ? "
                                            "AND RecStat = 1"),
                             {inv.InvoiceNo})
                     .toInt(),
                 1);
    }
}

// Starts a second service, saves invoices to it from a writer thread, and kills the process after
// at least sixty acknowledged saves. The file must pass SQLite's integrity check, every kept
// invoice must be whole, and every acknowledged save must be kept. The service must then start
// again on the same file and list at least as many KIL invoices.
void TestVatoffService::killDuringSaves()
{
    ServiceProcess victim;
    QString error;
    QVERIFY2(victim.start(&error), qPrintable(error));
    // The SOAP endpoint path is added to the base URL; the false passed with it selects a proxy
    // for that URL, not the fixture's service.
    const QString url = victim.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor");
    const QString t = GetVelstorService(false, url)->login(QStringLiteral("ADMIN"), kPasswords.value(QStringLiteral("ADMIN"))).Token;
    QVERIFY(!t.isEmpty());

    // A stream of saves, invoice n with n % 5 + 1 lines of n lira each.
    QMutex mutex;
    // Guarded by mutex, because the writer thread appends while the main thread polls the size.
    QList<int> acknowledged;
    // Copied into every save, so all writes share the serial, tourist and dates and differ only in
    // number and lines.
    TVatoffInvoice base = newInvoice(QStringLiteral("KIL"));
    std::unique_ptr<QThread> writer(QThread::create([&] {
        const auto service = GetVelstorService(false, url);
        // The limit only keeps the loop finite; the kill ends it much earlier, through the
        // exception.
        for (int n = 1; n < 100000; ++n) {
            TVatoffInvoice inv = base;
            inv.InvoiceNo = QString::number(n);
            inv.InvoiceProducts.clear();
            // Invoice n gets n % 5 + 1 lines of n lira. For example, n = 7 gives 3 lines and a
            // sub-total of 21 lira, which the check after the kill expects.
            for (int l = 0; l <= n % 5; ++l)
                inv.InvoiceProducts.append(line(m_leather, 1, n, 20));
            try {
                // Only a return code of 0 counts as acknowledged; a save that was cut off may or
                // may not be on disk.
                if (service->setInvoiceVatoff(t, inv, QStringLiteral("S")) == 0) {
                    QMutexLocker lock(&mutex);
                    acknowledged.append(n);
                }
            } catch (const VelstorError &) {
                return; // the service is gone
            }
        }
    }));
    writer->start();
    // The lambda is called again on each poll and takes the lock each time. The wait lasts up to
    // sixty seconds.
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QMutexLocker lock(&mutex);
        return acknowledged.size() >= 60;
    }(), 60000);
    victim.kill();
    // The writer must have left its loop before the file is opened, or its failing proxy could
    // still be running.
    QVERIFY(writer->wait(30000));

    {
        // The scope closes this connection before the service is started again on the same file.
        DirectDb db(victim.databasePath());
        QCOMPARE(db.value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QSqlQuery q = db.run(QStringLiteral("SELECT M.InvoiceNo, COUNT(D.DetailId), M.InvoiceTotal FROM INVOICE_VATOFF_MASTER M "
                                            "LEFT JOIN INVOICE_VATOFF_DETAIL D ON D.InvoiceId = M.InvoiceId "
                                            "WHERE M.InvoiceSerial = 'KIL' GROUP BY M.InvoiceId"));
        QSet<int> present;
        while (q.next()) {
            const int n = q.value(0).toInt();
            present.insert(n);
            // Every kept invoice must have all of its lines: a master row without its full detail
            // would give a count other than n % 5 + 1.
            QCOMPARE(q.value(1).toInt(), n % 5 + 1);                 // never half written
            // The stored sub-total must equal lines × n lira. For n = 7 that is 3 × 7 × 100 = 2100
            // kuruş.
            QCOMPARE(kurus(q.value(2).toDouble()), qint64(n % 5 + 1) * n * 100);
        }
        QMutexLocker lock(&mutex);
        // The counts are logged, because how many saves land before the kill differs from run to
        // run.
        qInfo("killed after %lld acknowledged saves; %lld invoices kept", qlonglong(acknowledged.size()), qlonglong(present.size()));
        for (const int n : acknowledged)
            QVERIFY2(present.contains(n), qPrintable(QString::number(n)));
    }

    // The service starts again on the same file and serves what was kept.
    QVERIFY2(victim.start(&error), qPrintable(error));
    const QString url2 = victim.baseUrl() + QStringLiteral("/velstor.dll/soap/IVelstor");
    const auto again = GetVelstorService(false, url2);
    const QString t2 = again->login(QStringLiteral("ADMIN"), kPasswords.value(QStringLiteral("ADMIN"))).Token;
    const auto rows = again->listInvoiceVatoff(t2, filtered({where(QStringLiteral("M.InvoiceSerial"), QStringLiteral("="), QStringLiteral("KIL"))}));
    // At least the acknowledged saves must be served. More can be present, from saves written
    // before the kill whose answer never arrived.
    QVERIFY(rows.size() >= acknowledged.size());
}

QTEST_GUILESS_MAIN(TestVatoffService)
#include "tst_vatoff_service.moc"
