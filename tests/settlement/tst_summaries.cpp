// Monthly summaries kept in the service's database file and their posting to
// the stand-in ERP: the money of the vouchers, numbering under concurrency,
// documents taken by another summary, and what the ERP holds afterwards.

#include "AppSettings.h"
#include "CompendiumData.h"
#include "CompendiumDocument.h"
#include "ErpTransfer.h"
#include "LoggedInService.h"
#include "ServiceDatabase.h"
#include "StandInErp.h"
#include "TabularReport.h"

#include <QElapsedTimer>
#include <QPdfDocument>
#include <QPdfSelection>

#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QSemaphore>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Parses a decimal literal for the data tables. The result of fromText is dereferenced without a
// check, so every literal passed here must be valid decimal text.
Decimal dec(const char *text)
{
    return *Decimal::fromText(QString::fromLatin1(text));
}

// Reads the stand-in ERP's file as an operator would (sqlite3 on the file).
class ErpFile
{
public:
    explicit ErpFile(const QString &path)
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("erp-reader"));
        m_db.setDatabaseName(path);
        m_db.open();
    }
    ~ErpFile()
    {
        m_db.close();
        // The handle is reset before removeDatabase. Otherwise Qt still sees the connection as in
        // use and warns instead of removing it cleanly.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("erp-reader"));
    }
    // Runs a prepared query with positional bindings and returns the first column of the first
    // row. A failed exec or an empty result gives an invalid QVariant, which reads as 0 or an
    // empty string in the checks.
    QVariant scalar(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery q(m_db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec() || !q.next())
            return {};
        return q.value(0);
    }

private:
    QSqlDatabase m_db;
};

} // namespace

class TestSummaries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void voucherAmounts_data();
    void voucherAmounts();
    void vatoffCommission_data();
    void vatoffCommission();
    void erpMonth_data();
    void erpMonth();

    void taxfreeSummaryPostedAndRemoved();
    void vatoffSummaryOneLinePerGate();
    void refusedLoginAndPostWriteNothing_data();
    void refusedLoginAndPostWriteNothing();
    void concurrentSummariesGetDistinctNumbers();
    void documentTakenInTheMeantimeStopsTheSave();
    void documentChecks_data();
    void documentChecks();
    void documentRefetchAndRecalculate();
    void statementReportPages();

private:
    int customerWithOpen(CompendiumType type);
    CompendiumHeader saveNew(CompendiumType type, int customerId, const QList<CompendiumRow> &rows);
    // Builds the ERP settings from the shared file path and two flags. The flags make the ERP
    // refuse the login or the posting, which the refusal test uses.
    StandInErpSettings erpSettings(bool refuseLogin = false, bool refusePost = false) const
    {
        return {m_erpFile, refuseLogin, refusePost};
    }

    std::unique_ptr<LoggedInService> m_service;
    // The temporary directory lives as long as the test object. That keeps the ERP file under it
    // available to every test function.
    QTemporaryDir m_dir;
    QString m_erpFile;
};

// Starts the logged-in service first, then points the application settings at its SQLite database.
// CompendiumData and ServiceDatabase, opened later in each test, then read the same data. The ERP
// file path sits in a subdirectory of the temporary directory.
void TestSummaries::initTestCase()
{
    m_service = std::make_unique<LoggedInService>();
    QString error;
    QVERIFY2(m_service->start(&error), qPrintable(error));
    appSettings().load({QStringLiteral("tst_summaries"), QStringLiteral("--db-driver"), QStringLiteral("QSQLITE"),
                        QStringLiteral("--db-name"), m_service->service.databasePath()});
    m_erpFile = m_dir.filePath(QStringLiteral("erp/standin.db"));
}

// Each row gives one voucher's VAT, its refund (entered negative), its commission, and the split
// the code is expected to make. The rows fit fraction = vat + refund − net − commissionVat and
// commissionVat = net × 0.20 rounded to two places. For example, in "three kuruş", net 0.03 gives
// a VAT of 0.006, which rounds to 0.01, and the fraction is 10.00 − 9.96 − 0.03 − 0.01 = 0.
void TestSummaries::voucherAmounts_data()
{
    QTest::addColumn<Decimal>("vat");
    QTest::addColumn<Decimal>("refund");
    QTest::addColumn<Decimal>("commission");
    QTest::addColumn<Decimal>("net");
    QTest::addColumn<Decimal>("commissionVat");
    QTest::addColumn<Decimal>("fraction");
    QTest::newRow("balanced") << dec("36.00") << dec("-30.00") << dec("6.00") << dec("5.00") << dec("1.00") << dec("0");
    QTest::newRow("a kuruş over") << dec("36.01") << dec("-30.00") << dec("6.00") << dec("5.00") << dec("1.00") << dec("0.01");
    QTest::newRow("parts exceed the VAT") << dec("36.00") << dec("-30.01") << dec("6.00") << dec("5.00") << dec("1.00") << dec("-0.01");
    QTest::newRow("net rounds up") << dec("36.01") << dec("-30.00") << dec("6.01") << dec("5.01") << dec("1.00") << dec("0");
    QTest::newRow("no commission") << dec("18.20") << dec("-18.20") << dec("0") << dec("0") << dec("0") << dec("0");
    QTest::newRow("three kuruş") << dec("10.00") << dec("-9.96") << dec("0.03") << dec("0.03") << dec("0.01") << dec("0");
    QTest::newRow("half kuruş net") << dec("10.00") << dec("-8.98") << dec("1.03") << dec("0.86") << dec("0.17") << dec("-0.01");
}

// Compares the amounts as two-place text, so the checks concern rounding and not the internal
// scale of Decimal. The final equality then checks the raw values of the returned struct.
void TestSummaries::voucherAmounts()
{
    QFETCH(Decimal, vat);
    QFETCH(Decimal, refund);
    QFETCH(Decimal, commission);
    QFETCH(Decimal, net);
    QFETCH(Decimal, commissionVat);
    QFETCH(Decimal, fraction);
    const TaxfreeVoucherAmounts a = taxfreeVoucherAmounts(vat, refund, commission);
    QCOMPARE(a.net.toText(2), net.toText(2));
    QCOMPARE(a.commissionVat.toText(2), commissionVat.toText(2));
    QCOMPARE(a.fraction.toText(2), fraction.toText(2));
    // The voucher balances whatever the rounding did.
    QCOMPARE(a.vat, a.refund + a.commissionVat + a.net + a.fraction);
}

// The rows fit commission = (subTotal − special) × rate / 100, rounded to two places. For example,
// (1000.00 − 200.00) × 2.5% = 20.00. In "half up", 10.10 × 2.5% = 0.2525 gives 0.25. In
// "four-place rate", 1234.56 × 1.7525% = 21.6356… gives 21.64.
void TestSummaries::vatoffCommission_data()
{
    QTest::addColumn<Decimal>("subTotal");
    QTest::addColumn<Decimal>("special");
    QTest::addColumn<Decimal>("rate");
    QTest::addColumn<Decimal>("commission");
    QTest::newRow("special base") << dec("1000.00") << dec("200.00") << dec("2.5") << dec("20.00");
    QTest::newRow("no special base") << dec("1000.00") << dec("0") << dec("2.5") << dec("25.00");
    QTest::newRow("half up") << dec("10.10") << dec("0") << dec("2.5") << dec("0.25");
    QTest::newRow("four-place rate") << dec("1234.56") << dec("0") << dec("1.7525") << dec("21.64");
}

void TestSummaries::vatoffCommission()
{
    QFETCH(Decimal, subTotal);
    QFETCH(Decimal, special);
    QFETCH(Decimal, rate);
    QFETCH(Decimal, commission);
    QCOMPARE(CompendiumData::vatoffCommission(subTotal, special, rate).toText(2), commission.toText(2));
}

// Expects the month as three digits with leading zeros, taken only from the month of the date. The
// day and year do not matter.
void TestSummaries::erpMonth_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("month");
    QTest::newRow("march") << QDate(2026, 3, 31) << "003";
    QTest::newRow("october") << QDate(2026, 10, 1) << "010";
    QTest::newRow("december") << QDate(2026, 12, 15) << "012";
}

void TestSummaries::erpMonth()
{
    QFETCH(QDate, date);
    QFETCH(QString, month);
    QCOMPARE(GetMonthAsERPStandart(date), month);
}

// Picks the customer with the most unsummarised documents of the given type, so the tests that
// follow have rows to work with. For taxfree, a document counts only if it is an active payment
// with a positive cost. For vatoff, it counts only if it is an approved master, and the customer
// must have more than one distinct CustomId. If nothing matches, the scalar presumably yields 0,
// which the callers reject with customer > 0.
int TestSummaries::customerWithOpen(CompendiumType type)
{
    ServiceDatabase db;
    return db
        .scalar(type == CompendiumType::Taxfree
                    ? QStringLiteral("SELECT CustomerId FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE RecStat = 1 AND RecType = 1 AND CompendiumId = '' "
                                     "AND PaymentCost > 0 GROUP BY CustomerId ORDER BY COUNT(*) DESC")
                    : QStringLiteral("SELECT M.CustomerId FROM dbo.INVOICE_VATOFF_MASTER M WHERE M.RecStat = 1 AND M.InvoiceApproved = 'E' "
                                     "AND M.CompendiumId = '' GROUP BY M.CustomerId HAVING COUNT(DISTINCT M.CustomId) > 1 "
                                     "ORDER BY COUNT(*) DESC"))
        .toInt();
}

// Saves a summary with fixed dates in March and April 2026 and a 2.5 rate. The header is passed to
// save by reference, and the tests read the id and number from the copy returned here.
CompendiumHeader TestSummaries::saveNew(CompendiumType type, int customerId, const QList<CompendiumRow> &rows)
{
    ServiceDatabase db;
    CompendiumHeader h;
    h.type = type;
    h.customerId = customerId;
    h.issueDate = QDate(2026, 3, 31);
    h.finalPaymentDate = QDate(2026, 4, 30);
    h.commissionRate = dec("2.5");
    CompendiumData(db).save(h, rows, QStringLiteral("ADMIN"));
    return h;
}

// Follows one taxfree summary through its whole life. It is saved with the next number, posted to
// the ERP, checked in the ERP file and the service database, blocked from removal, cancelled in
// the ERP, and finally removed so its payments become open again.
void TestSummaries::taxfreeSummaryPostedAndRemoved()
{
    ServiceDatabase db;
    CompendiumData data(db);
    const int customer = customerWithOpen(CompendiumType::Taxfree);
    QVERIFY(customer > 0);
    const QList<CompendiumRow> open = data.openDocuments(CompendiumType::Taxfree, customer, {});
    QVERIFY(!open.isEmpty());
    const int highest = db.scalar(QStringLiteral("SELECT MAX(CompendiumNo) FROM dbo.COMPENDIUM")).toInt();
    const CompendiumHeader h = saveNew(CompendiumType::Taxfree, customer, open);
    // The new number is one above the highest already in the table. The id is 32 characters long.
    QCOMPARE(h.number, highest + 1);
    QCOMPARE(h.id.size(), 32);
    QCOMPARE(data.header(h.id).number, h.number);

    // Reopened: the same documents, every rate's VAT rounded on its own.
    const QList<CompendiumRow> rows = data.summaryDocuments(CompendiumType::Taxfree, h.id);
    QCOMPARE(rows.size(), open.size());
    int withCost = 0;
    Decimal vatTotal;
    for (const CompendiumRow &row : rows) {
        withCost += row.cost.isZero() ? 0 : 1;
        vatTotal += taxfreeVoucherAmounts(row.vat, row.refund, row.commission).vat;
        QVERIFY(!row.payableAccount.isEmpty());
    }
    QVERIFY(withCost > 0);
    // After the save, the customer has no open taxfree documents left, so every fetched payment
    // was attached to this summary.
    QVERIFY(data.openDocuments(CompendiumType::Taxfree, customer, {}).isEmpty());

    StandInErp erp(erpSettings());
    ErpTransfer transfer(db, erp, QStringLiteral("erp-secret"));
    QStringList busy;
    // Collects every progress text sent during the post, so the order and content of the busy
    // messages can be checked.
    transfer.onBusyText = [&](const QString &text) { busy << text; };
    const ErpOutcome sent = transfer.send(h, rows, QStringLiteral("120.01.ANK"));
    QVERIFY2(sent.done, qPrintable(sent.messages.join('\n')));
    QCOMPARE(sent.messages, QStringList{QStringLiteral("İcmal muhasebeleştirmesi başarıyla gerçekleştirildi!")});
    QCOMPARE(busy.first(), QStringLiteral("Logo ile iletişim kuruluyor..."));
    QVERIFY(busy.contains(QStringLiteral("Masraflar muhasebeleştiriliyor...")));

    {
        ErpFile file(m_erpFile);
        // Kind 26 documents are counted as one per payment, one per payment with a non-zero cost,
        // and one for the summary itself. For example, 4 payments with 3 costs give 8 documents.
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS WHERE Kind = 26")).toInt(), rows.size() + withCost + 1);
        // The ERP reference is requested only when the header is marked 'E'. Otherwise the value
        // is -1, which the next check rejects.
        const int summaryRef = data.header(h.id).accountancyConnected == QLatin1String("E") ? transfer.GetCompendiumReference(h.id) : -1;
        QVERIFY(summaryRef > 0);
        QCOMPARE(file.scalar(QStringLiteral("SELECT DocNumber FROM DOCUMENTS WHERE Reference = ?"), {summaryRef}).toString(),
                 QStringLiteral("ICMAL_%1").arg(h.number));
        // The summary voucher: one debit of the customer per payment, balanced.
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM LINES WHERE Reference = ? AND Sign = 0 AND GlCode = '120.01.ANK'"),
                             {summaryRef})
                     .toInt(),
                 rows.size());
        // Debit minus credit over the summary's lines must be exactly zero. Both sums are cast to
        // REAL because the columns are compared as numbers here.
        QCOMPARE(file.scalar(QStringLiteral("SELECT SUM(CAST(Debit AS REAL)) - SUM(CAST(Credit AS REAL)) FROM LINES WHERE Reference = ?"),
                             {summaryRef})
                     .toDouble(),
                 0.0);
        // The total debit must equal the sum of each row's VAT, each rounded on its own. Rounding
        // the total instead could differ by a kuruş.
        QCOMPARE(Decimal::fromDouble(
                     file.scalar(QStringLiteral("SELECT SUM(CAST(Debit AS REAL)) FROM LINES WHERE Reference = ?"), {summaryRef}).toDouble()),
                 vatTotal);
        // Income accounts carry the month of the issue date.
        QVERIFY(file.scalar(QStringLiteral("SELECT COUNT(*) FROM LINES WHERE Reference = ? AND GlCode LIKE '%.003'"), {summaryRef}).toInt()
                > 0);
        // Each payment's voucher reference is in the service's database.
        for (const CompendiumRow &row : rows) {
            // Each payment's voucher reference is stored as text in the service database. It is
            // converted to an int to find the matching ERP document, whose number is the invoice
            // serial and number between "ODEME_" and "FT".
            const QString ref = db.scalar(QStringLiteral("SELECT AccountancyPaymentReference FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE TaxfreePaymentId = ?"),
                                          {row.id})
                                    .toString();
            QCOMPARE(file.scalar(QStringLiteral("SELECT DocNumber FROM DOCUMENTS WHERE Reference = ?"), {ref.toInt()}).toString(),
                     QStringLiteral("ODEME_%1%2FT").arg(row.invoiceSerial, row.invoiceNo));
            // Every payment must also point back to the summary's ERP reference, not only to its
            // own voucher.
            QCOMPARE(db.scalar(QStringLiteral("SELECT AccountancyReference FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE TaxfreePaymentId = ?"), {row.id})
                         .toInt(),
                     summaryRef);
        }
    }

    // A posted summary can be neither changed nor deleted.
    CompendiumHeader posted = data.header(h.id);
    // Removal must throw CompendiumConflict while the summary is still posted. Cancelling in the
    // ERP has to come first.
    QVERIFY_THROWS_EXCEPTION(CompendiumConflict, data.remove(posted, QStringLiteral("ADMIN")));

    // Cancelling must empty the ERP file of all documents, set the header back to 'H', and clear
    // every payment's ERP references and flag.
    const ErpOutcome cancelled = transfer.cancel(posted, rows);
    QVERIFY2(cancelled.done, qPrintable(cancelled.messages.join('\n')));
    QCOMPARE(cancelled.messages, QStringList{QStringLiteral("İcmalin muhasebeden silinmesi başarıyla gerçekleştirildi!")});
    {
        ErpFile file(m_erpFile);
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS")).toInt(), 0);
    }
    QCOMPARE(data.header(h.id).accountancyConnected, QStringLiteral("H"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE CompendiumId = ? AND "
                                      "(AccountancyPaymentReference <> '' OR AccountancyExpenseReference <> '' OR AccountancyConnected <> 'H')"),
                       {h.id})
                 .toInt(),
             0);

    // Removal after cancelling is a soft delete. The row stays with RecStat 2, the header lookup
    // returns an empty id, and all the original payments are open again.
    data.remove(data.header(h.id), QStringLiteral("ADMIN"));
    QVERIFY(data.header(h.id).id.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT RecStat FROM dbo.COMPENDIUM WHERE CompendiumId = ?"), {h.id}).toInt(), 2);
    QCOMPARE(data.openDocuments(CompendiumType::Taxfree, customer, {}).size(), open.size());
}

// A vatoff summary is posted as a single Kind 19 document with one line per gate. Each line's
// price is the sum of grandTotal over that gate's documents.
void TestSummaries::vatoffSummaryOneLinePerGate()
{
    ServiceDatabase db;
    CompendiumData data(db);
    const int customer = customerWithOpen(CompendiumType::Vatoff);
    QVERIFY(customer > 0);
    QList<CompendiumRow> open = data.openDocuments(CompendiumType::Vatoff, customer, {});
    QMap<int, Decimal> perGate;
    for (CompendiumRow &row : open) {
        // Commissions are computed before the save so the stored rows carry them. The check after
        // reopening confirms that the first row still matches the same formula.
        row.vatoffCommission = CompendiumData::vatoffCommission(row.subTotal, row.specialSubTotal, dec("2.5"));
        perGate[row.gateId] += row.grandTotal;
    }
    // At least two gates are required, otherwise one-line-per-gate could not be told apart from a
    // single total.
    QVERIFY(perGate.size() > 1);
    const CompendiumHeader h = saveNew(CompendiumType::Vatoff, customer, open);
    const QList<CompendiumRow> rows = data.summaryDocuments(CompendiumType::Vatoff, h.id);
    QCOMPARE(rows.size(), open.size());
    QCOMPARE(rows.first().vatoffCommission, CompendiumData::vatoffCommission(rows.first().subTotal, rows.first().specialSubTotal, dec("2.5")));

    StandInErp erp(erpSettings());
    ErpTransfer transfer(db, erp, QString());
    const ErpOutcome sent = transfer.send(h, rows, QStringLiteral("120.02.001"));
    QVERIFY2(sent.done, qPrintable(sent.messages.join('\n')));
    const int ref = transfer.GetCompendiumReference(h.id);
    ErpFile file(m_erpFile);
    QCOMPARE(file.scalar(QStringLiteral("SELECT Kind FROM DOCUMENTS WHERE Reference = ?"), {ref}).toInt(), 19);
    QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM LINES WHERE Reference = ?"), {ref}).toInt(), perGate.size());
    QSet<QString> prices;
    for (const Decimal &price : std::as_const(perGate))
        prices << price.toText(2);
    QSet<QString> stored;
    // Lines are numbered from 1. Prices are compared as a set because the test does not fix which
    // gate comes first.
    for (int line = 1; line <= perGate.size(); ++line)
        stored << file.scalar(QStringLiteral("SELECT Price FROM LINES WHERE Reference = ? AND LineNo = ?"), {ref, line}).toString();
    QCOMPARE(stored, prices);
    // AccountancyReference is stored as text, so the ERP reference is bound as a string. Every
    // document in the summary must carry it.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.INVOICE_VATOFF_MASTER WHERE CompendiumId = ? AND AccountancyReference = ?"),
                       {h.id, QString::number(ref)})
                 .toInt(),
             rows.size());
    QVERIFY(transfer.cancel(data.header(h.id), rows).done);
    QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS")).toInt(), 0);
    data.remove(data.header(h.id), QStringLiteral("ADMIN"));
}

// Each row refuses one ERP step. The expected text must be the first message of the outcome.
void TestSummaries::refusedLoginAndPostWriteNothing_data()
{
    QTest::addColumn<bool>("refuseLogin");
    QTest::addColumn<bool>("refusePost");
    QTest::addColumn<QString>("message");
    QTest::newRow("login") << true << false << "ERP girişi reddedildi: LOGO kullanıcısı 1 numaralı firmaya bağlanamadı.";
    QTest::newRow("post") << false << true << "Deneme ERP'si kayıtları kabul etmiyor (erp-refuse-post).";
}

// A refused login or a refused post must leave no trace. That means no success message, the header
// still 'H', no ERP reference for the summary, no references on the payments and no ERP documents.
// Afterwards the summary is removed so later tests find the payments open.
void TestSummaries::refusedLoginAndPostWriteNothing()
{
    QFETCH(bool, refuseLogin);
    QFETCH(bool, refusePost);
    QFETCH(QString, message);
    ServiceDatabase db;
    CompendiumData data(db);
    const int customer = customerWithOpen(CompendiumType::Taxfree);
    const CompendiumHeader h = saveNew(CompendiumType::Taxfree, customer, data.openDocuments(CompendiumType::Taxfree, customer, {}));
    const QList<CompendiumRow> rows = data.summaryDocuments(CompendiumType::Taxfree, h.id);
    QVERIFY(!rows.isEmpty());

    StandInErp erp(erpSettings(refuseLogin, refusePost));
    ErpTransfer transfer(db, erp, QString());
    const ErpOutcome outcome = transfer.send(h, rows, QStringLiteral("120.01.ANK"));
    QVERIFY(!outcome.done);
    QVERIFY(!outcome.messages.isEmpty());
    QCOMPARE(outcome.messages.first(), message);
    QVERIFY(!outcome.messages.contains(QStringLiteral("İcmal muhasebeleştirmesi başarıyla gerçekleştirildi!")));
    QCOMPARE(data.header(h.id).accountancyConnected, QStringLiteral("H"));
    QCOMPARE(transfer.GetCompendiumReference(h.id), -1);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE CompendiumId = ? AND "
                                      "(AccountancyPaymentReference <> '' OR AccountancyExpenseReference <> '' OR AccountancyReference <> '')"),
                       {h.id})
                 .toInt(),
             0);
    // The ERP file may not exist yet when the login is refused before anything is written, so it
    // is opened only if present.
    if (QFileInfo::exists(m_erpFile)) {
        ErpFile file(m_erpFile);
        QCOMPARE(file.scalar(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS")).toInt(), 0);
    }
    data.remove(h, QStringLiteral("ADMIN"));
}

// Six threads save summaries at the same moment, and every one of them must get its own number.
// Each thread opens its own ServiceDatabase and writes only its own slot in numbers, so that
// vector needs no lock. Only the shared error list is guarded by the mutex.
void TestSummaries::concurrentSummariesGetDistinctNumbers()
{
    constexpr int kClerks = 6;
    const int customer = customerWithOpen(CompendiumType::Taxfree);
    QSemaphore ready, go;
    std::vector<int> numbers(kClerks, 0);
    QStringList errors;
    QMutex errorLock;
    QList<QThread *> threads;
    for (int i = 0; i < kClerks; ++i) {
        // The ready/go pair holds every thread just before save until all of them have opened a
        // connection. This makes the saves start as close together as possible.
        threads << QThread::create([&, i] {
            try {
                ServiceDatabase db; // a connection of this thread's own
                CompendiumHeader h;
                h.type = CompendiumType::Taxfree;
                h.customerId = customer;
                h.issueDate = QDate(2026, 3, 31);
                h.finalPaymentDate = QDate(2026, 4, 30);
                ready.release();
                go.acquire();
                // The saves are made with no rows, so only numbering is under test and the threads
                // do not compete for documents.
                CompendiumData(db).save(h, {}, QStringLiteral("KASA"));
                numbers[i] = h.number;
            } catch (const std::exception &e) {
                QMutexLocker lock(&errorLock);
                errors << QString::fromUtf8(e.what());
            }
        });
        threads.last()->start();
    }
    ready.acquire(kClerks);
    go.release(kClerks);
    for (QThread *thread : std::as_const(threads)) {
        // Each thread gets up to 60 seconds. A thread that hangs fails the test instead of
        // blocking it.
        QVERIFY(thread->wait(60000));
        delete thread;
    }
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join('\n')));
    const QSet<int> distinct(numbers.cbegin(), numbers.cend());
    // A 0 left in the vector means some thread never got a number. Six distinct values mean no two
    // saves shared one.
    QVERIFY(!distinct.contains(0));
    QCOMPARE(distinct.size(), kClerks);
    ServiceDatabase db;
    // Checks the whole table, including earlier summaries, for any CompendiumNo used twice.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT CompendiumNo FROM dbo.COMPENDIUM GROUP BY CompendiumNo HAVING COUNT(*) > 1)"))
                 .toInt(),
             0);
}

// Clerk A assembles the open documents, but clerk B saves a summary with the last of them first.
// A's save must then fail as a whole, naming the invoice that was taken. No header may be written
// and none of A's documents may be attached.
void TestSummaries::documentTakenInTheMeantimeStopsTheSave()
{
    ServiceDatabase db;
    CompendiumData data(db);
    const int customer = customerWithOpen(CompendiumType::Taxfree);
    // Clerk A assembles; clerk B takes the last document first.
    const QList<CompendiumRow> assembled = data.openDocuments(CompendiumType::Taxfree, customer, {});
    QVERIFY(assembled.size() >= 2);
    const CompendiumHeader other = saveNew(CompendiumType::Taxfree, customer, {assembled.last()});
    const int summaries = db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.COMPENDIUM")).toInt();

    CompendiumHeader mine;
    mine.type = CompendiumType::Taxfree;
    mine.customerId = customer;
    mine.issueDate = QDate(2026, 3, 31);
    mine.finalPaymentDate = QDate(2026, 4, 30);
    try {
        data.save(mine, assembled, QStringLiteral("ADMIN"));
        QFAIL("saved");
    } catch (const CompendiumConflict &conflict) {
        QVERIFY2(conflict.message().contains(assembled.last().invoiceNo), qPrintable(conflict.message()));
    }
    // The failed save leaves the header without an id and the summary count unchanged, so nothing
    // was half written.
    QVERIFY(mine.id.isEmpty());
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbo.COMPENDIUM")).toInt(), summaries);
    // The other summary keeps its document; none of A's was attached.
    QCOMPARE(data.summaryDocuments(CompendiumType::Taxfree, other.id).size(), 1);
    // Only the document taken by B is missing from the open list. The other documents were not
    // attached by A's failed save.
    QCOMPARE(data.openDocuments(CompendiumType::Taxfree, customer, {}).size(), assembled.size() - 1);
    data.remove(other, QStringLiteral("ADMIN"));
}

void TestSummaries::documentChecks_data()
{
    QTest::addColumn<int>("type");
    // The type is cast to CompendiumType. Codes 0 to 3 blank the customer (-1), the issue date,
    // the final date or the rows. Code 4 clears the commission rate.
    QTest::addColumn<int>("missing"); // 0 customer, 1 issue date, 2 final date, 3 rows, 4 rate, -1 none
    QTest::addColumn<QString>("message");
    QTest::newRow("customer") << 2 << 0 << "Firma seçimi yapınız!";
    QTest::newRow("issue date") << 2 << 1 << "Düzenlenme tarihi boş olamaz!";
    QTest::newRow("final date") << 2 << 2 << "Son ödeme tarihi boş olamaz!";
    QTest::newRow("rows") << 2 << 3 << "İcmale bağlanacak fatura bulunamadı!";
    QTest::newRow("vatoff rate") << 1 << 4 << "Komisyon Oranı belirtilmemiş!";
    // An empty expected message means the check passes. With type 2, a missing rate is not an
    // error.
    QTest::newRow("taxfree needs no rate") << 2 << 4 << "";
}

void TestSummaries::documentChecks()
{
    QFETCH(int, type);
    QFETCH(int, missing);
    QFETCH(QString, message);
    ServiceDatabase db;
    CompendiumDocument doc(db, CompendiumType(type), QStringLiteral("ADMIN"));
    CompendiumHeader &h = doc.record().header;
    // 5 is only a customer id that is not -1. check() is not expected to look it up.
    h.customerId = missing == 0 ? -1 : 5;
    h.issueDate = missing == 1 ? QDate() : QDate(2026, 3, 31);
    h.finalPaymentDate = missing == 2 ? QDate() : QDate(2026, 4, 30);
    h.commissionRate = missing == 4 ? Decimal() : dec("2.5");
    if (missing != 3)
        doc.record().rows.append(CompendiumRow());
    QCOMPARE(doc.check().message, message);
}

// Uses CompendiumDocument end to end. Fetching again does not duplicate rows, an unticked row is
// left out on save, reopening and fetching adds back only what is open, and a new rate is applied
// to every row. Finally the summary is removed and all documents are open again.
void TestSummaries::documentRefetchAndRecalculate()
{
    ServiceDatabase db;
    const int customer = customerWithOpen(CompendiumType::Vatoff);
    CompendiumDocument doc(db, CompendiumType::Vatoff, QStringLiteral("ADMIN"));
    doc.record().header.customerId = customer;
    doc.record().header.commissionRate = dec("2.5");
    doc.record().header.issueDate = QDate(2026, 3, 31);
    doc.record().header.finalPaymentDate = QDate(2026, 4, 30);
    const int fetched = doc.fetchOpenDocuments({});
    QVERIFY(fetched > 1);
    // On a summary that is not yet saved, a second fetch replaces the rows instead of adding to
    // them, so the count is the same both times.
    QCOMPARE(doc.fetchOpenDocuments({}), fetched); // a new summary starts afresh
    QCOMPARE(doc.record().rows.size(), fetched);
    doc.record().rows.last().ticked = false;
    const DocumentResult saved = doc.save();
    QVERIFY2(saved.ok(), qPrintable(saved.text));
    const QString id = doc.record().header.id;
    QVERIFY(!id.isEmpty());

    CompendiumDocument reopened(db, CompendiumType::Vatoff, QStringLiteral("ADMIN"));
    QVERIFY(reopened.load(id));
    QCOMPARE(reopened.record().rows.size(), fetched - 1); // the unticked one stayed out
    // Fetching with a loaded summary adds the open one once, however often.
    QCOMPARE(reopened.fetchOpenDocuments({}), 1);
    QCOMPARE(reopened.fetchOpenDocuments({}), 0);
    QCOMPARE(reopened.record().rows.size(), fetched);

    // A new rate reaches every row, not only the last.
    reopened.record().header.commissionRate = dec("1");
    // The rate change takes effect only through calculateVatoffCommissions. The loop then checks
    // each row against the formula with a rate of 1, and checks the totals against the sum of the
    // rows.
    reopened.calculateVatoffCommissions();
    Decimal expected;
    for (const CompendiumRow &row : reopened.record().rows) {
        QCOMPARE(row.vatoffCommission, CompendiumData::vatoffCommission(row.subTotal, row.specialSubTotal, dec("1")));
        expected += row.vatoffCommission;
    }
    QCOMPARE(reopened.totals().commission, expected);
    QCOMPARE(reopened.totals().count, fetched);
    QVERIFY(reopened.save().ok());
    QCOMPARE(CompendiumData(db).summaryDocuments(CompendiumType::Vatoff, id).size(), fetched);
    QVERIFY(reopened.remove().ok());
    // After removal, the customer's open count is back to the full count that was first fetched.
    QCOMPARE(CompendiumData(db).openDocuments(CompendiumType::Vatoff, customer, {}).size(), fetched);
}

// Renders a 500-row statement to a PDF and reads the text back to check the layout. Variables
// appear only on the first page, column headers and page totals on every page, the grand total on
// the last page, and "Page x / n" numbering.
void TestSummaries::statementReportPages()
{
    TabularReport report;
    report.title = QStringLiteral("İCMAL / YOLCU BERABERİ EŞYA FATURA EKSTRESİ");
    report.variables = {{QStringLiteral("FİRMA ÜNVANI:"), QStringLiteral("ANADOLU HALI A.Ş.")},
                        {QStringLiteral("İCMAL TARİHİ / NO:"), QStringLiteral("31.03.2026 / 17")}};
    // The third column is the KDV amount, which is index 2, and pageTotalColumn refers to it.
    // pageTotalValues holds one value per row, in the same order as the rows.
    report.columns = {{QStringLiteral("Fatura No"), 2}, {QStringLiteral("Mağaza"), 3}, {QStringLiteral("KDV"), 1, true}};
    report.pageTotalColumn = 2;
    Decimal total;
    for (int i = 0; i < 500; ++i) {
        // The VAT amounts run from 10.00 to 14.99, one kuruş apart. Their sum, 500 × 10.00 + 4.99
        // × 500 / 2 = 6247.50, must appear on the last page.
        const Decimal vat = Decimal::fromMinorUnits(1000 + i, 2);
        total += vat;
        report.rows << QStringList{QStringLiteral("A %1").arg(100000 + i), QStringLiteral("MERKEZ"), vat.toText(2)};
        report.pageTotalValues << vat;
    }
    report.totals = {{QStringLiteral("Genel KDV Toplamı:"), total.toText(2)}};

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("icmal.pdf"));
    QElapsedTimer timer;
    timer.start();
    QVERIFY(TabularReportRenderer(report).writePdf(pdf));
    // The render time is only logged and does not decide whether the test passes.
    qInfo("500 rows rendered to PDF in %lld ms", timer.elapsed());

    QPdfDocument document;
    QCOMPARE(document.load(pdf), QPdfDocument::Error::None);
    QVERIFY(document.pageCount() > 5);
    const QString first = document.getAllText(0).text();
    QVERIFY(first.contains(QStringLiteral("FİRMA ÜNVANI:")));
    QVERIFY(first.contains(QStringLiteral("Sayfa 1 / %1").arg(document.pageCount())));
    const QString second = document.getAllText(1).text();
    // Column headers repeat; the variables do not.
    QVERIFY(second.contains(QStringLiteral("Fatura No")));
    QVERIFY(!second.contains(QStringLiteral("FİRMA ÜNVANI:")));
    QVERIFY(second.contains(QStringLiteral("Sayfa Sonu KDV Toplamı:")));
    const QString last = document.getAllText(document.pageCount() - 1).text();
    QVERIFY(last.contains(QStringLiteral("Genel KDV Toplamı:")));
    QVERIFY(last.contains(total.toText(2)));
    // Every row is on some page, numbered.
    int rowsSeen = 0;
    // "MERKEZ" appears once in each row and nowhere else in the report. Counting it over all pages
    // therefore confirms that every row was printed exactly once.
    for (int page = 0; page < document.pageCount(); ++page)
        rowsSeen += int(document.getAllText(page).text().count(QStringLiteral("MERKEZ")));
    QCOMPARE(rowsSeen, 500);
}

QTEST_MAIN(TestSummaries)
#include "tst_summaries.moc"
