// Storage layer of the service: migrations, password hashes, the list engine,
// demo data and the master-data rules that need no HTTP round trip.

#include "AllHandlers.h"
#include "CurrencyHandlers.h"
#include "CustomerHandlers.h"
#include "DefinitionHandlers.h"
#include "FdbsTable.h"
#include "Money.h"
#include "ProductHandlers.h"
#include "Sessions.h"
#include "SoapCodec.h"
#include "UserHandlers.h"
#include "VelstorDocumentRecords.h"
#include "VatoffHandlers.h"
#include "demo/DemoData.h"
#include "store/ListEngine.h"
#include "store/ListTypes.h"
#include "store/PasswordHash.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// init() gives each test a fresh store file in a temporary directory and a registry with every
// handler registered again; cleanup() drops both after the test.
class TestStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void migrationsCreateAndReopen();
    void clientSqlRunsUnchanged();
    void reportSumsDoNotOverflow();
    void passwordHash();
    void passwordWorkHoldsNoWriteLock_data();
    void passwordWorkHoldsNoWriteLock();
    void accountLockEndsAndHidesNames();
    void loginUpgradesHashAndPurgesSessions();
    void paging_data();
    void paging();
    void badRowRangeIsRefused();
    void listColumnsFollowSharedTable_data();
    void listColumnsFollowSharedTable();
    void ordering();
    void likeTypes_data();
    void likeTypes();
    void whereListAllowList_data();
    void whereListAllowList();
    void injectionStaysAValue();
    void whereDatesCompareByDay();
    void demoData();
    void setDefinitionRules();
    void longTextsRefused_data();
    void longTextsRefused();
    void safeRightsOfTwoAgencies();
    void companyUserSeesOwnCompanyOnly();
    void recordsComeBackAsSaved();
    void listAnswersMatchTheRecords_data();
    void listAnswersMatchTheRecords();
    void handlersKeepToOperationTable();

private:
    // The store's own connection; the handler contexts and the direct queries in these tests share
    // it.
    QSqlDatabase db() { return m_store->connection(); }
    RequestContext context(int userType, int customerId = -1);
    // An operation as the dispatcher calls it, with its arguments in wire
    // order, and its answer as the client reads it.
    auto soap(const char *operation)
    {
        // The callable captures this and the operation name, runs the handler through the
        // registry, and then, when the operation table knows the name, encodes and decodes the
        // answer so the test reads what a client would.
        return [this, operation](RequestContext &ctx, const QVariantList &args) {
            const QVariant result = m_registry.callSoap(QString::fromLatin1(operation), ctx, args);
            const OperationInfo *op = findOperation(QString::fromLatin1(operation));
            // Without an entry in the operation table the raw handler result is returned
            // unencoded.
            return op ? soap::decodeResponse(soap::encodeResponse(*op, result), *op) : result;
        };
    }
    void addCustomers(int count);
    TLoginInfo login(const QString &user, const QString &password);
    QStringList codes(const TListSearchParams &params);

    // Owned per test: init() creates both and cleanup() resets them.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Store> m_store;
    // Rebuilt in every init() by assigning an empty registry and registering all handlers again.
    HandlerRegistry m_registry;
};

void TestStore::initTestCase()
{
    // Demo data hashes every demo password; the cost itself is checked in passwordHash().
    PasswordHash::setCost(PasswordHash::minimalCost());
}

void TestStore::init()
{
    // A new temporary directory per test, so each test opens a file that no earlier test has
    // touched.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_store = std::make_unique<Store>(m_dir->filePath(QStringLiteral("velstor.db")));
    QString error;
    QVERIFY2(m_store->open(&error), qPrintable(error));
    // Clearing first matters because addSoap throws logic_error on a name registered twice, as
    // handlersKeepToOperationTable shows.
    m_registry = {};
    registerAllHandlers(m_registry);
}

// Calls login through the registry with a caller of user type 0, without the SOAP encoding that
// soap() adds, and reads the result as TLoginInfo.
TLoginInfo TestStore::login(const QString &user, const QString &password)
{
    RequestContext anonymous = context(0);
    return m_registry.callSoap(QStringLiteral("login"), anonymous, {user, password}).value<TLoginInfo>();
}

void TestStore::cleanup()
{
    // The store is reset before the directory, so its connection is closed before QTemporaryDir
    // deletes the file.
    m_store.reset();
    m_dir.reset();
}

// Builds a caller as the dispatcher would: user id TEST, the given type and customer, and one
// rights byte per menu id taken from the demo rights of that type.
RequestContext TestStore::context(int userType, int customerId)
{
    RequestContext ctx;
    ctx.store = m_store.get();
    ctx.db = db();
    ctx.caller.userId = QStringLiteral("TEST");
    ctx.caller.userType = userType;
    ctx.caller.customerId = customerId;
    // Rights are indexed by menu id: entry n holds the flags for menu n, for n from 0 to
    // kMenuIdCount - 1.
    for (int menu = 0; menu < kMenuIdCount; ++menu) {
        const DemoData::Rights r = DemoData::demoRights(userType, menu);
        // Each granted right gives its bit and a right not granted gives 0; the six results are
        // ORed into one byte.
        const auto bit = [](bool granted, RightKind kind) { return granted ? rightBit(kind) : 0; };
        ctx.caller.rights.append(quint8(bit(r.visible, RightKind::Visible) | bit(r.append, RightKind::Append)
                                        | bit(r.update, RightKind::Update) | bit(r.remove, RightKind::Delete)
                                        | bit(r.print, RightKind::Print) | bit(r.lookup, RightKind::Lookup)));
    }
    return ctx;
}

// Inserts count customers with codes zero-padded to three digits, C001 up to C120 for 120, so
// ordering by code follows insertion order.
void TestStore::addCustomers(int count)
{
    QSqlQuery q(db());
    for (int i = 1; i <= count; ++i) {
        // A failing QVERIFY2 in this loop returns only from addCustomers.
        q.prepare(QStringLiteral("INSERT INTO dbo.CUSTOMERS (CustomerCode, CustomerName) VALUES (?, ?)"));
        q.addBindValue(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("FIRMA %1").arg(i, 3, 10, QLatin1Char('0')));
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
}

// Runs the customer list straight through ListEngine, with no handler and no rights check, and
// collects each row's CustomerCode in the order returned.
QStringList TestStore::codes(const TListSearchParams &params)
{
    QStringList result;
    for (const QSqlRecord &row : ListEngine::run(db(), masterListDefinition(lkCustomers), params))
        result.append(row.value(QStringLiteral("CustomerCode")).toString());
    return result;
}

// Every int, double and text field of a record a value of its own.
template <typename T> static void fillDistinct(T &record, int seed)
{
    // Walks only the properties T declares itself, from propertyOffset on, and gives property i
    // the number seed + i: an int takes it as is, a double takes it plus 0.25, and any other type
    // is written the text V followed by it. With seed 100, the property at index 3 gets 103,
    // 103.25 or V103.
    const QMetaObject &meta = T::staticMetaObject;
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty field = meta.property(i);
        const int n = seed + i;
        if (field.metaType() == QMetaType::fromType<int>())
            field.writeOnGadget(&record, n);
        else if (field.metaType() == QMetaType::fromType<double>())
            field.writeOnGadget(&record, n + 0.25);
        else
            field.writeOnGadget(&record, QStringLiteral("V%1").arg(n));
    }
}

// Builds a page from row from to row to, ordered by column order, with -1 for the LIKE and WHERE
// columns so neither applies.
static TListSearchParams params(int from, int to, int order = 1)
{
    TListSearchParams p;
    p.OrderByColumnID = order;
    p.LikeColumnID = -1;
    p.WhereColumnID = -1;
    p.RecordFrom = from;
    p.RecordTo = to;
    return p;
}

void TestStore::migrationsCreateAndReopen()
{
    // The version after the first open; the reopen below must report the same one.
    const int version = m_store->schemaVersion();
    QVERIFY(version >= 1);
    QSqlQuery q(db());
    // A marker row that shows the reopened store kept the data rather than building the schema
    // again.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO dbo.PARAMETERS (Parameter, Value) VALUES ('X', 'kept')")));

    // A second store on the same file (as after a restart) applies nothing twice.
    const QString path = m_store->filePath();
    // The old Store is destroyed before the new one opens the same path.
    m_store.reset();
    m_store = std::make_unique<Store>(path);
    QString error;
    QVERIFY2(m_store->open(&error), qPrintable(error));
    QCOMPARE(m_store->schemaVersion(), version);
    // The old query still refers to the closed connection, so it is replaced with one on the new
    // connection.
    q = QSqlQuery(db());
    QVERIFY(q.exec(QStringLiteral("SELECT Value FROM PARAMETERS WHERE Parameter = 'X'")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("kept"));
    // Asked through the dbo schema name that the client SQL uses; the file must be in WAL mode,
    // which is also why a -wal file exists to be checked below.
    QVERIFY(q.exec(QStringLiteral("PRAGMA dbo.journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));

    // The file holds password hashes: its owner alone reads it, the journal too.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
    // Neither the main file nor its WAL file may carry any group or other read or write bit.
    for (const QString &file : {path, path + QStringLiteral("-wal")}) {
        QVERIFY2(QFile::exists(file), qPrintable(file));
        QVERIFY2(!(QFile::permissions(file) & others), qPrintable(file));
    }
}

void TestStore::clientSqlRunsUnchanged()
{
    // The demo data supplies the parameter, currency rate and users that the statements below
    // read.
    QVERIFY(DemoData::fill(db()));
    QSqlQuery q(db());
    // Statements as the direct-database windows send them.
    QVERIFY2(q.exec(QStringLiteral(" INSERT INTO INVOICE_TAXFREE_RETURN_TABLE  (ReturnTableId  ,VatRate  ,PriceFirst  ,PriceLast  ,ReturnValue)  "
                                   "VALUES  (99  ,'8'  ,0  ,100  ,5) ")),
             qPrintable(q.lastError().text()));
    // Padding spaces, a table name without dbo and the text '8' for VatRate all pass exactly as
    // the client sends them.
    QVERIFY(q.exec(QStringLiteral(" SELECT    *  FROM    INVOICE_TAXFREE_RETURN_TABLE  WHERE    ReturnTableId=99 AND    VatRate='8' ORDER BY    PriceFirst ASC")));
    QVERIFY(q.next());
    QCOMPARE(q.value(QStringLiteral("ReturnValue")).toDouble(), 5.0);
    // Bracket-quoted names such as [dbo].[USERS] must be accepted; the session id 'none' matches
    // nothing, so only acceptance of the statement is checked.
    QVERIFY(q.exec(QStringLiteral("SELECT U.UserId FROM [dbo].[USERS] U JOIN [dbo].[USER_SESSIONS] USessions ON USessions.[UserId] = U.[UserId] "
                                  "AND U.RecStat=1  AND USessions.[SessionId] = 'none'")));
    QVERIFY(!q.next());
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // The rate date is matched as today's date at midnight with milliseconds; the test only asks
    // that the rate be above 30.
    QVERIFY(q.exec(QStringLiteral("SELECT CurrencyRate FROM CURRENCY_RATES WHERE CurrencyId = 12 AND RateDate = '%1 00:00:00.000'").arg(today)));
    QVERIFY(q.next());
    QVERIFY(q.value(0).toDouble() > 30.0);
    QVERIFY(q.exec(QStringLiteral("SELECT Value FROM dbo.PARAMETERS WHERE Parameter='TAXFREESHAREDACCOUNT'")) && q.next());
    QVERIFY(!q.value(0).toString().isEmpty());
    // CONCAT skips NULL and turns the number into text, so 'A', NULL, 'B', 1 gives AB1.
    QVERIFY(q.exec(QStringLiteral("SELECT YEAR('2024-03-05 10:00:00.000'), MONTH('2024-03-05'), CONCAT('A', NULL, 'B', 1)")) && q.next());
    QCOMPARE(q.value(0).toInt(), 2024);
    QCOMPARE(q.value(1).toInt(), 3);
    QCOMPARE(q.value(2).toString(), QStringLiteral("AB1"));
}

// 100 000 invoices at the amount bound: past 64 bits of kuruş, where
// SQLite's SUM stops with "integer overflow".
void TestStore::reportSumsDoNotOverflow()
{
    // The recursive CTE yields 100000 rows, and each row feeds the same constants to KURUS_SUM.
    QSqlQuery q(db());
    QVERIFY2(q.exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
                                   "SELECT KURUS_SUM(999999999999.99), KURUS_SUM(-0.005), KURUS_SUM(NULL) FROM n")),
             qPrintable(q.lastError().text()));
    QVERIFY(q.next());
    // 999999999999.99 is 99999999999999 kuruş; 100000 of them make 9999999999999900000, above the
    // int64 maximum of about 9.22e18, and the total comes back exact as text.
    QCOMPARE(q.value(0).toString(), QStringLiteral("9999999999999900000"));
    QCOMPARE(kurusFromSql(q.value(0)).toText(2), QStringLiteral("99999999999999000.00"));
    // Each -0.005 counts as -1 kuruş, so 100000 of them sum to -100000 kuruş, which is -1000.00.
    QCOMPARE(kurusFromSql(q.value(1)).toText(2), QStringLiteral("-1000.00")); // -0,005 rounds away from zero
    // A sum over NULL values only stays NULL, and kurusFromSql reads NULL as zero.
    QVERIFY(q.value(2).isNull());
    QCOMPARE(kurusFromSql(q.value(2)).toText(2), QStringLiteral("0.00"));
}

void TestStore::passwordHash()
{
    // The recommended cost is used for this one hash only and is put back to the minimal cost at
    // once, so the rest of the suite stays fast.
    PasswordHash::setCost(PasswordHash::recommendedCost());
    const QString stored = PasswordHash::hash(QStringLiteral("Gizli#2024"));
    PasswordHash::setCost(PasswordHash::minimalCost());
    // The stored text is an argon2id string whose parameters carry the recommended cost, with
    // version, memory, passes and lanes in its prefix.
    QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")), qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("Gizli")));
    QVERIFY(PasswordHash::verify(QStringLiteral("Gizli#2024"), stored));
    // Only the first letter's case differs here, so verification is case sensitive.
    QVERIFY(!PasswordHash::verify(QStringLiteral("gizli#2024"), stored));
    QVERIFY(!PasswordHash::verify(QString(), stored));
    // Same password, fresh salt.
    QVERIFY(PasswordHash::hash(QStringLiteral("Gizli#2024")) != stored);
    // Malformed or weakened stored values never verify.
    QVERIFY(!PasswordHash::verify(QStringLiteral("Gizli#2024"), QStringLiteral("Gizli#2024")));
    // An empty stored value never verifies, whatever the password.
    QVERIFY(!PasswordHash::verify(QStringLiteral("x"), QString()));

    // Hashes of the earlier kind still verify, and ask to be replaced.
    const QString legacy = QStringLiteral("pbkdf2$20000$AAECAwQFBgcICQoLDA0ODw==$2IWjzXeK4UdfIxQB0m8D9VVFoyeJbtphZoEAF5VGcRs=");
    // A pbkdf2 value with 20000 rounds still accepts the right password and nothing else.
    QVERIFY(PasswordHash::verify(QStringLiteral("Gizli#2024"), legacy));
    QVERIFY(!PasswordHash::verify(QStringLiteral("gizli#2024"), legacy));
    QVERIFY(PasswordHash::needsUpgrade(legacy));
    // Lowering the round count in the stored string to 1 makes even the right password fail, so a
    // stored value cannot weaken its own check.
    QString weak = legacy;
    weak.replace(QStringLiteral("$20000$"), QStringLiteral("$1$"));
    QVERIFY(!PasswordHash::verify(QStringLiteral("Gizli#2024"), weak));
    // A hash of another cost than the current one is replaced too.
    QVERIFY(PasswordHash::needsUpgrade(stored));
    // stored was hashed at the recommended cost while the current cost is now minimal, so it asks
    // for an upgrade; a fresh hash at the current cost does not.
    QVERIFY(!PasswordHash::needsUpgrade(PasswordHash::hash(QStringLiteral("Gizli#2024"))));
}

void TestStore::passwordWorkHoldsNoWriteLock_data()
{
    // Each row runs one operation that hashes or checks a password while the hook below probes the
    // lock.
    QTest::addColumn<QString>("operation");
    QTest::newRow("failed login") << QStringLiteral("failed login");
    QTest::newRow("login") << QStringLiteral("login");
    QTest::newRow("setUser") << QStringLiteral("setUser");
    QTest::newRow("SetUserPassword") << QStringLiteral("SetUserPassword");
}

// While a password is hashed or checked, another writer gets the write lock
// at once: the slow work runs outside every transaction.
void TestStore::passwordWorkHoldsNoWriteLock()
{
    QFETCH(QString, operation);
    QVERIFY(DemoData::fill(db()));
    // A second connection to the same file plays the other writer.
    QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
    probe.setDatabaseName(m_store->filePath());
    QVERIFY(probe.open());
    // A busy timeout of 0 makes BEGIN IMMEDIATE fail at once if a write lock is held, instead of
    // waiting.
    QSqlQuery(probe).exec(QStringLiteral("PRAGMA busy_timeout=0"));
    int checks = 0;
    QStringList lockedDuring;
    // Runs during each piece of password work: it tries to take the write lock on the probe
    // connection and rolls back at once if that works, so it never blocks the operation; a failure
    // is recorded with its error text.
    PasswordHash::setWorkHook([&] {
        ++checks;
        QSqlQuery q(probe);
        if (q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            q.exec(QStringLiteral("ROLLBACK"));
        else
            lockedDuring.append(q.lastError().text());
    });
    if (operation == QLatin1String("failed login")) {
        // A wrong password is still checked against the hash, so the hook runs for a failed login
        // too.
        QVERIFY(!login(QStringLiteral("GUMRUK"), QStringLiteral("Yanlis#2024")).State);
    } else if (operation == QLatin1String("login")) {
        QVERIFY(login(QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024")).State);
    } else if (operation == QLatin1String("setUser")) {
        TUserRecord user;
        user.EMail = QStringLiteral("YENI@QELT.EXAMPLE");
        user.UserName = QStringLiteral("YENİ");
        user.UserSurname = QStringLiteral("KULLANICI");
        user.Password = QStringLiteral("Yeni#Sifre1");
        QSqlQuery q(db());
        // The new user needs an existing group; one is picked from the demo data by its GroupType.
        QVERIFY(q.exec(QStringLiteral("SELECT GroupId FROM dbo.USER_GROUPS WHERE GroupType = 4")) && q.next());
        user.GroupId = q.value(0).toInt();
        RequestContext admin = context(1);
        // Arguments go in wire order: token, record, then the operation code S.
        QCOMPARE(soap("setUser")(admin, {QStringLiteral("t"), QVariant::fromValue(user), QStringLiteral("S")}).toInt(), 0);
    } else {
        // context(6) with the user id ACENTE calls the REST handler with a token and two passwords
        // as path parameters and an empty body.
        RequestContext agent = context(6);
        agent.caller.userId = QStringLiteral("ACENTE");
        const QJsonValue answer = (*m_registry.restHandler(QStringLiteral("SetUserPassword")))(
            agent, {QStringLiteral("t"), QStringLiteral("Acente#2024"), QStringLiteral("Yeni/Sifre#1")}, {});
        QCOMPARE(answer.toInt(), 2);
    }
    // The hook is cleared before the probe connection closes, so no later hashing can touch a
    // closed connection.
    PasswordHash::setWorkHook({});
    probe.close();
    // removeDatabase needs every QSqlDatabase copy gone, hence the assignment of an empty one
    // first.
    probe = {};
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    // checks > 0 proves the hook ran, so an empty lockedDuring means the lock was free during the
    // work, not that the work was skipped.
    QVERIFY(checks > 0);
    QVERIFY2(lockedDuring.isEmpty(), qPrintable(lockedDuring.join(QLatin1Char('\n'))));
}

// Too many wrong passwords lock an account for a while, not for ever; until
// the right password is given, a locked account answers like an unknown name.
void TestStore::accountLockEndsAndHidesNames()
{
    QVERIFY(DemoData::fill(db()));
    const QString user = QStringLiteral("GUMRUK");
    const QString password = QStringLiteral("Gumruk#2024");
    // The message for a name that does not exist is the reference every failed attempt must match,
    // so a wrong password on a real name reveals nothing.
    const QString unknown = login(QStringLiteral("NOBODY"), password).StateMessage;
    // kMaxFailedLogins + 2 attempts run past the limit, and the unknown-name message holds even
    // after the lock is set.
    for (int i = 0; i < kMaxFailedLogins + 2; ++i)
        QCOMPARE(login(user, QStringLiteral("Yanlis#2024")).StateMessage, unknown);
    // With the right password the locked account now fails and states the lock with an end time
    // given as hh:mm.
    const TLoginInfo locked = login(user, password);
    QVERIFY(!locked.State);
    QVERIFY2(locked.StateMessage.contains(QRegularExpression(QStringLiteral("kilitlendi!.* saat \\d\\d:\\d\\d "))),
             qPrintable(locked.StateMessage));

    // The period passes.
    QSqlQuery q(db());
    // A LockedUntil far in the past lets the next right login through.
    QVERIFY(q.exec(QStringLiteral("UPDATE dbo.USERS SET LockedUntil = '2000-01-01 00:00:00.000' WHERE UserId = 'GUMRUK'")));
    QVERIFY(login(user, password).State);
    // A good login resets FailCount to 0 and leaves LockedUntil null or empty, both of which read
    // back as an empty QString.
    QVERIFY(q.exec(QStringLiteral("SELECT FailCount, LockedUntil FROM dbo.USERS WHERE UserId = 'GUMRUK'")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);
    QCOMPARE(q.value(1).toString(), QString());
}

// A good login replaces a hash of the earlier kind, and sessions that ended
// do not stay in the store.
void TestStore::loginUpgradesHashAndPurgesSessions()
{
    QVERIFY(DemoData::fill(db()));
    QSqlQuery q(db());
    // KASA's hash is replaced with the same pbkdf2 value that passwordHash() verifies.
    QVERIFY(q.exec(QStringLiteral("UPDATE dbo.USERS SET PasswordHash = 'pbkdf2$20000$AAECAwQFBgcICQoLDA0ODw==$"
                                  "2IWjzXeK4UdfIxQB0m8D9VVFoyeJbtphZoEAF5VGcRs=' WHERE UserId = 'KASA'")));
    const TLoginInfo first = login(QStringLiteral("KASA"), QStringLiteral("Gizli#2024"));
    QVERIFY(first.State);
    QVERIFY(q.exec(QStringLiteral("SELECT PasswordHash FROM dbo.USERS WHERE UserId = 'KASA'")) && q.next());
    // After the good login the stored hash has been rewritten as argon2id.
    QVERIFY2(q.value(0).toString().startsWith(QStringLiteral("$argon2id$")), qPrintable(q.value(0).toString()));
    // Ends the active SELECT before the logout and login below use the same connection.
    q.finish();

    RequestContext anonymous = context(0);
    // Ends the first session through the registry; an active session last seen long ago is then
    // inserted by hand.
    m_registry.callSoap(QStringLiteral("logout"), anonymous, {first.Token});
    QVERIFY(q.exec(QStringLiteral("INSERT INTO dbo.USER_SESSIONS (SessionId, UserId, LoginDate, LastSeen, Active) "
                                  "VALUES ('old', 'KASA', '2000-01-01 00:00:00.000', '2000-01-01 00:00:00.000', 1)")));
    // This login must remove both the logged-out session and the stale one, which leaves a count
    // of 1.
    QVERIFY(login(QStringLiteral("KASA"), QStringLiteral("Gizli#2024")).State);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM dbo.USER_SESSIONS")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1); // only the session just opened
}

void TestStore::paging_data()
{
    // Each row gives RecordFrom, RecordTo, the number of rows expected and the first code
    // expected, over 120 customers from C001 to C120.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    // 120 customers, pages of 50.
    QTest::newRow("first page") << 1 << 50 << 50 << "C001";
    QTest::newRow("second page") << 51 << 100 << 50 << "C051";
    // Rows 101 to 150 of 120 give only the 20 rows C101 to C120.
    QTest::newRow("last page, partly filled") << 101 << 150 << 20 << "C101";
    // A page wholly past the end is empty rather than an error; rows.value(0) then returns an
    // empty string.
    QTest::newRow("page past the end") << 151 << 200 << 0 << "";
    QTest::newRow("single row") << 7 << 7 << 1 << "C007";
    // 0 for both bounds turns paging off and returns all 120 rows.
    QTest::newRow("0 to 0 is the whole list") << 0 << 0 << 120 << "C001";
}

void TestStore::paging()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, count);
    QFETCH(QString, first);
    addCustomers(120);
    const QStringList rows = codes(params(from, to));
    QCOMPARE(rows.size(), count);
    QCOMPARE(rows.value(0), first);
}

void TestStore::badRowRangeIsRefused()
{
    // 0 is allowed only when both bounds are 0; a from above to and a negative from are refused as
    // well.
    QVERIFY_THROWS_EXCEPTION(ServiceFault, codes(params(0, 50)));
    QVERIFY_THROWS_EXCEPTION(ServiceFault, codes(params(50, 1)));
    QVERIFY_THROWS_EXCEPTION(ServiceFault, codes(params(-5, 10)));
}

void TestStore::listColumnsFollowSharedTable_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("customers") << int(lkCustomers);
    QTest::newRow("special-invoice products") << int(lkOFTProducts);
    QTest::newRow("users") << int(lkUsers);
    QTest::newRow("user groups") << int(lkUserGroups);
    QTest::newRow("VAT-off products") << int(lkVatoffProducts);
    QTest::newRow("customer shops") << int(lkCustomerShops);
}

// Each list has exactly the grid columns the client numbers, and every one of
// them sorts and searches.
void TestStore::listColumnsFollowSharedTable()
{
    QFETCH(int, kind);
    // The client's grid column names for this kind; the list definition is compared against them
    // below.
    const QStringList &fields = listColumns(kind);
    QVERIFY(!fields.isEmpty());
    QVERIFY(DemoData::fill(db()));
    int column = -1;
    try {
        const ListDefinition &list = masterListDefinition(kind); // throws when the two disagree
        QCOMPARE(list.columns.size(), fields.size());
        // Each column is tried both as the sort column and as the LIKE column with the text 1 over
        // the whole list; any throw fails the row and names the column.
        for (column = 0; column < fields.size(); ++column) {
            TListSearchParams p = params(0, 0, column);
            p.LikeColumnID = column;
            p.LikeCondition = QStringLiteral("1");
            ListEngine::run(db(), list, p);
        }
    } catch (const std::exception &e) {
        // column is still -1 when the definition itself threw, so the message then names no
        // column.
        const QString where = column < 0 ? QString() : QStringLiteral("column %1 (%2): ").arg(column).arg(fields.value(column));
        QFAIL(qPrintable(where + QString::fromUtf8(e.what())));
    }
}

void TestStore::ordering()
{
    QSqlQuery q(db());
    // Tax offices B, C, A are set against codes A1, A2, A3, so ordering by tax office differs from
    // ordering by code.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO dbo.CUSTOMERS (CustomerCode, CustomerName, TaxOffice) VALUES "
                                  "('A1', 'ZEYTİN', 'B'), ('A2', 'ARMUT', 'C'), ('A3', 'MUZ', 'A')")));
    QCOMPARE(codes(params(0, 0, 1)), (QStringList{"A1", "A2", "A3"}));
    QCOMPARE(codes(params(0, 0, 3)), (QStringList{"A3", "A1", "A2"})); // column 3: tax office
    TListSearchParams descending = params(0, 0, 1);
    // DESC reverses the code order.
    descending.OrderBySortType = QStringLiteral("DESC");
    QCOMPARE(codes(descending), (QStringList{"A3", "A2", "A1"}));
    QVERIFY_THROWS_EXCEPTION(ServiceFault, codes(params(0, 0, 9))); // type 0 has columns 0..8
}

void TestStore::likeTypes_data()
{
    QTest::addColumn<int>("likeType");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Names: "100% PAMUK", "100X PAMUK", "PAMUK_A", "PAMUKXA", "A\\B"
    QTest::newRow("contains") << 0 << "PAMUK" << QStringList{"N1", "N2", "N3", "N4"};
    QTest::newRow("starts with") << 1 << "PAMUK" << QStringList{"N3", "N4"};
    QTest::newRow("ends with") << 2 << "PAMUK" << QStringList{"N1", "N2"};
    // % in the search text matches only itself: 100% PAMUK starts with 100% but 100X PAMUK does
    // not.
    QTest::newRow("percent is literal") << 1 << "100%" << QStringList{"N1"};
    // _ matches only itself, so PAMUKXA does not end with _A.
    QTest::newRow("underscore is literal") << 2 << "_A" << QStringList{"N3"};
    QTest::newRow("backslash is literal") << 0 << "\\" << QStringList{"N5"};
    // A text of blanks only sets no filter, so all five rows come back.
    QTest::newRow("blanks only search nothing") << 0 << "   " << QStringList{"N1", "N2", "N3", "N4", "N5"};
}

void TestStore::likeTypes()
{
    QFETCH(int, likeType);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("INSERT INTO dbo.CUSTOMERS (CustomerCode, CustomerName) VALUES "
                                  "('N1', '100% PAMUK'), ('N2', '100X PAMUK'), ('N3', 'PAMUK_A'), ('N4', 'PAMUKXA'), ('N5', 'A\\B')")));
    TListSearchParams p = params(0, 0, 1);
    // Searches column 2, the one that holds the names inserted above.
    p.LikeColumnID = 2;
    p.LikeCondition = text;
    p.LikeType = likeType;
    QCOMPARE(codes(p), expected);
}

void TestStore::whereListAllowList_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("count"); // -1: refused
    QTest::newRow("allowed field") << "C.CustomerName" << "=" << "FIRMA 002" << 1;
    // The field matches without its alias and in any case; <> leaves the two other customers.
    QTest::newRow("allowed, other spelling") << "customername" << "<>" << "FIRMA 002" << 2;
    // LIKE wraps the value in %, so MA 00 matches FIRMA 001 to FIRMA 003.
    QTest::newRow("LIKE adds the wildcards") << "C.CustomerName" << "LIKE" << "MA 00" << 3;
    // With spaces around LIKE the value is used as sent, its own % signs included, so only FIRMA
    // 003 matches.
    QTest::newRow("' LIKE ' with its own %") << "C.CustomerName" << " LIKE " << "%RMA 003%" << 1;
    // Values for an integer field are compared as numbers.
    QTest::newRow("integer field") << "C.CustomerId" << ">=" << "2" << 2;
    // Only the fields the list allows may be filtered, and TaxNumber is not one of them.
    QTest::newRow("unknown field") << "C.TaxNumber" << "=" << "1" << -1;
    QTest::newRow("SQL as field") << "1=1 OR C.CustomerName" << "=" << "x" << -1;
    QTest::newRow("unknown operator") << "C.CustomerName" << "IN" << "(1)" << -1;
    QTest::newRow("operator with SQL") << "C.CustomerName" << "= '' OR 1=1 --" << "x" << -1;
    // A value that is not a whole number for an integer field is refused rather than placed in the
    // SQL.
    QTest::newRow("text for an integer field") << "C.CustomerId" << "=" << "2 OR 1=1" << -1;
}

void TestStore::whereListAllowList()
{
    QFETCH(QString, field);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(int, count);
    addCustomers(3);
    TListSearchParams p = params(0, 0, 1);
    // The WhereList entry holds the field, the value, the data type STRING and the operator, in
    // that order.
    p.WhereList.append({field, value, QStringLiteral("STRING"), op});
    if (count < 0)
        QVERIFY_THROWS_EXCEPTION(ServiceFault, codes(p));
    else
        QCOMPARE(codes(p).size(), count);
}

void TestStore::injectionStaysAValue()
{
    addCustomers(3);
    QSqlQuery q(db());
    // The stored name is the text 1' OR '1'='1 itself; the doubled quotes are SQL escaping.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO dbo.CUSTOMERS (CustomerCode, CustomerName) VALUES ('Q1', '1'' OR ''1''=''1')")));
    const QString attack = QStringLiteral("1' OR '1'='1");
    TListSearchParams p = params(0, 0, 1);
    p.WhereList.append({QStringLiteral("C.CustomerName"), attack, QStringLiteral("STRING"), QStringLiteral("=")});
    // The same text through each of the three filter paths (WhereList, LIKE column, WHERE column)
    // matches only Q1, as a plain value.
    QCOMPARE(codes(p), QStringList{QStringLiteral("Q1")});
    p = params(0, 0, 1);
    p.LikeColumnID = 2;
    p.LikeCondition = attack;
    QCOMPARE(codes(p), QStringList{QStringLiteral("Q1")});
    p = params(0, 0, 1);
    p.WhereColumnID = 2;
    p.WhereCondition = attack;
    QCOMPARE(codes(p), QStringList{QStringLiteral("Q1")});
    // A count of 4 shows that no path changed the table.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM dbo.CUSTOMERS")) && q.next());
    QCOMPARE(q.value(0).toInt(), 4);
}

void TestStore::whereDatesCompareByDay()
{
    // Dates arrive as "yyyy-mm-dd hh:mm:ss.zzz" and match stored days and date-times.
    ListDefinition list;
    // A list built inline over COMPENDIUM with one column and two filterable fields: a date, and
    // an integer expression over that date.
    list.name = QStringLiteral("Test");
    list.select = QStringLiteral("SELECT CompendiumId FROM dbo.COMPENDIUM COM");
    list.column(QStringLiteral("COM.CompendiumId"));
    list.allow(QStringLiteral("COM.CompendiumDate"), QStringLiteral("COM.CompendiumDate"), ListFieldType::Date);
    list.allow(QStringLiteral("YEAR(COM.CompendiumDate)"), QStringLiteral("YEAR(COM.CompendiumDate)"), ListFieldType::Integer);
    QSqlQuery q(db());
    // The dates are stored at midnight, at a time of day, and with no time at all.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO dbo.COMPENDIUM (CompendiumId, CompendiumNo, CompendiumDate, CustomerId, CompendiumType) VALUES "
                                  "('a', 1, '2024-03-01 00:00:00.000', 1, 1), ('b', 2, '2024-03-31 14:20:00.000', 1, 1), "
                                  "('c', 3, '2025-01-02', 1, 1)")));
    auto run = [&](const QList<TWhereRecord> &where) {
        TListSearchParams p = params(0, 0, 0);
        p.WhereList = where;
        QStringList ids;
        for (const QSqlRecord &row : ListEngine::run(db(), list, p))
            ids.append(row.value(0).toString());
        return ids;
    };
    const QString field = QStringLiteral("COM.CompendiumDate");
    const QString s = QStringLiteral("STRING");
    // = on a date compares the day only, so b at 14:20 matches the midnight value sent.
    QCOMPARE(run({{field, QStringLiteral("2024-03-31 00:00:00.000"), s, QStringLiteral("=")}}), QStringList{"b"});
    // Both bounds include their whole day, so b at 14:20 falls within <= 2024-03-31.
    QCOMPARE(run({{field, QStringLiteral("2024-03-01 00:00:00.000"), s, QStringLiteral(">=")},
                  {field, QStringLiteral("2024-03-31 00:00:00.000"), s, QStringLiteral("<=")}}),
             (QStringList{"a", "b"}));
    // The integer field is an expression; 2025 matches only c, which was stored with no time.
    QCOMPARE(run({{QStringLiteral("YEAR(COM.CompendiumDate)"), QStringLiteral("2025"), s, QStringLiteral("=")}}), QStringList{"c"});
    // Text that is not a date is refused.
    QVERIFY_THROWS_EXCEPTION(ServiceFault, run({{field, QStringLiteral("yesterday"), s, QStringLiteral("=")}}));
}

void TestStore::demoData()
{
    QVERIFY(DemoData::fill(db()));
    QVERIFY(DemoData::fill(db())); // a second run adds nothing
    QSqlQuery q(db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT RecordType) FROM dbo.DEFINITIONS WHERE RecStat = 1")) && q.next());
    QCOMPARE(q.value(0).toInt(), 26);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM dbo.USERS")) && q.next());
    QCOMPARE(q.value(0).toInt(), 6);
    // One row per group, ordered by type: the types must run 1, 2, and so on up to 6, each with 82
    // rights rows covering menu ids 0 to 81.
    QVERIFY(q.exec(QStringLiteral("SELECT G.GroupType, COUNT(*), MIN(R.MenuID), MAX(R.MenuID) FROM dbo.USER_GROUPS G "
                                  "JOIN dbo.USER_GROUP_RIGHTS R ON R.GroupId = G.GroupId GROUP BY G.GroupId ORDER BY G.GroupType")));
    int groups = 0;
    while (q.next()) {
        ++groups;
        QCOMPARE(q.value(0).toInt(), groups);
        QCOMPARE(q.value(1).toInt(), 82);
        QCOMPARE(q.value(2).toInt(), 0);
        QCOMPARE(q.value(3).toInt(), 81);
    }
    QCOMPARE(groups, 6);
    // Every demo login works with its documented password, which keeps the password rules.
    for (const DemoData::Login &login : DemoData::demoLogins) {
        QVERIFY(q.prepare(QStringLiteral("SELECT U.PasswordHash, G.GroupType FROM dbo.USERS U JOIN dbo.USER_GROUPS G ON G.GroupId = U.GroupId WHERE U.UserId = ?")));
        q.addBindValue(QString::fromLatin1(login.userId));
        QVERIFY(q.exec() && q.next());
        QVERIFY(PasswordHash::verify(QString::fromLatin1(login.password), q.value(0).toString()));
        QCOMPARE(q.value(1).toInt(), login.userType);
        const QString password = QString::fromLatin1(login.password);
        // The rules are checked on the plain password from demoLogins: at least 9 characters, a
        // digit, and one of !,#%&*@.
        QVERIFY(password.size() >= 9);
        QVERIFY(password.contains(QRegularExpression(QStringLiteral("[0-9]"))));
        QVERIFY(password.contains(QRegularExpression(QStringLiteral("[!,#%&*@]"))));
    }
    // Three currencies with a rate for today; one layout per document kind.
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT CurrencyId) FROM CURRENCY_RATES WHERE substr(RateDate, 1, 10) = '%1'")
                       .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")))) && q.next());
    // Rate days are compared on their first 10 characters, so any time of day counts as today.
    QCOMPARE(q.value(0).toInt(), 3);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(DISTINCT ItemId) FROM dbo.PRINT_FORMS")) && q.next());
    QCOMPARE(q.value(0).toInt(), 3);
}

void TestStore::setDefinitionRules()
{
    RequestContext admin = context(1);
    // setDefinition is called through soap(), so every answer passes through the SOAP encoding.
    const auto set = soap("setDefinition");
    TDefinition d;
    d.xCode = QStringLiteral("FRA");
    d.xName = QStringLiteral("FRANSA");
    auto call = [&](RequestContext &ctx, const TDefinition &def, const char *op) {
        // Arguments: token, definition kind tdUlke, record and operation code.
        return set(ctx, {QStringLiteral("token"), QVariant::fromValue(tdUlke), QVariant::fromValue(def), QString::fromLatin1(op)}).toInt();
    };
    QCOMPARE(call(admin, d, "S"), 0);
    // A second S with the same code in the same kind answers 100.
    QCOMPARE(call(admin, d, "S"), 100); // same code in the same kind

    QSqlQuery q(db());
    // The saved row's id is read back, so the updates and the cities below can refer to it.
    QVERIFY(q.exec(QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = 3 AND Code = 'FRA'")) && q.next());
    d.xID = q.value(0).toInt();

    // A city needs a live country as its parent; its code is unique within that country.
    auto saveCity = [&](const QString &code, int owner) {
        TDefinition city;
        city.xCode = code;
        city.xName = QStringLiteral("PARİS");
        city.Owner = owner;
        return set(admin, {QStringLiteral("token"), QVariant::fromValue(tdSehir), QVariant::fromValue(city), QStringLiteral("S")}).toInt();
    };
    // Owner -1 names no parent, so the city is refused with -1.
    QCOMPARE(saveCity(QStringLiteral("FRA"), -1), -1);
    QCOMPARE(saveCity(QStringLiteral("FRA"), d.xID), 0); // same code as the country, other kind
    // The same code under the same parent answers 100.
    QCOMPARE(saveCity(QStringLiteral("FRA"), d.xID), 100);
    TDefinition other;
    other.xCode = QStringLiteral("DEU");
    other.xName = QStringLiteral("ALMANYA");
    QCOMPARE(call(admin, other, "S"), 0);
    QVERIFY(q.exec(QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = 3 AND Code = 'DEU'")) && q.next());
    QCOMPARE(saveCity(QStringLiteral("FRA"), q.value(0).toInt()), 0); // same city code, other country
    d.xName = QStringLiteral("FRANSA CUMHURİYETİ");
    // A shop user may not touch countries: refused, nothing changed.
    RequestContext shopUser = context(3, 1);
    QCOMPARE(call(shopUser, d, "U"), -1);
    QCOMPARE(call(shopUser, d, "D"), -1);
    // The name is still FRANSA although d now holds the new name, so the refused calls wrote
    // nothing.
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM dbo.DEFINITIONS WHERE DefinitionId = %1").arg(d.xID)) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("FRANSA"));
    QCOMPARE(call(admin, d, "U"), 0);
    // X is not an operation code and answers -1.
    QCOMPARE(call(admin, d, "X"), -1);
    QCOMPARE(call(admin, d, "D"), 0);
    // After D, saving the same code again succeeds.
    QCOMPARE(call(admin, d, "S"), 0); // a deleted code may be defined again

    // The REST data set lists a kind with its columns in the expected order,
    // filtered as the definition list window filters it.
    const RestHandler *getDataSet = m_registry.restHandler(QStringLiteral("GetDataSet"));
    QVERIFY(getDataSet);
    // Builds one WhereItems entry in the nested fields layout the handler reads.
    auto whereItem = [](const QString &field, const QString &condition, const QString &value) {
        return QJsonObject{{QStringLiteral("fields"),
                            QJsonObject{{QStringLiteral("WhereFieldName"), field},
                                        {QStringLiteral("WhereFieldValue"), value},
                                        {QStringLiteral("WhereFieldDataType"), QStringLiteral("STRING")},
                                        {QStringLiteral("WhereCondition"), condition}}}};
    };
    const QJsonObject body{{QStringLiteral("fields"),
                            QJsonObject{{QStringLiteral("WhereItems"),
                                         QJsonArray{whereItem(QStringLiteral("RecordType"), QStringLiteral("="), QStringLiteral("3")),
                                                    whereItem(QStringLiteral("Code"), QStringLiteral(" LIKE "), QStringLiteral("%FR%"))}}}}};
    // Path parameters are a token and 7; the body filters by record type and a code containing FR,
    // and only the country saved last under its new name matches, not the cities that share its
    // code.
    const QJsonValue answer = (*getDataSet)(admin, {QStringLiteral("token"), QStringLiteral("7")}, body);
    // Parses the REST answer into data sets with named columns and rows.
    const QList<TMemTableData> sets = readFdbsDataSets(answer);
    QCOMPARE(sets.size(), 1);
    QCOMPARE(sets[0].columns.value(0).name, QStringLiteral("DefinitionId"));
    QCOMPARE(sets[0].columns.value(1).name, QStringLiteral("Code"));
    QCOMPARE(sets[0].columns.value(2).name, QStringLiteral("Name"));
    QCOMPARE(sets[0].rows.size(), 1);
    QCOMPARE(sets[0].value(0, QStringLiteral("Name")).toString(), QStringLiteral("FRANSA CUMHURİYETİ"));
}

// The same safe may be authorised for more than one agency, and saving an
// agency's list replaces only that agency's safes.
void TestStore::longTextsRefused_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("stored");
    // A name of exactly 200 characters is stored; one more, or 14 MiB, is refused.
    QTest::newRow("definition name at its cap") << QStringLiteral("setDefinition") << 200 << true;
    QTest::newRow("definition name over its cap") << QStringLiteral("setDefinition") << 201 << false;
    QTest::newRow("huge definition name") << QStringLiteral("setDefinition") << 14 * 1024 * 1024 << false;
    QTest::newRow("customer address at its cap") << QStringLiteral("setCustomer") << 1000 << true;
    QTest::newRow("customer address over its cap") << QStringLiteral("setCustomer") << 1001 << false;
}

// A text longer than its column keeps is refused with a fault that names the
// field, so one user cannot swell the lists every user reads.
void TestStore::longTextsRefused()
{
    QFETCH(QString, operation);
    QFETCH(int, length);
    QFETCH(bool, stored);
    RequestContext admin = context(1);
    // A text made of length copies of A.
    const QString text(length, QLatin1Char('A'));
    QVariantList args;
    if (operation == QLatin1String("setDefinition")) {
        TDefinition d;
        d.xCode = QStringLiteral("UZUN");
        d.xName = text;
        // Arguments in wire order: token, kind, record and operation code S.
        args = {QStringLiteral("t"), QVariant::fromValue(tdGumruk), QVariant::fromValue(d), QStringLiteral("S")};
    } else {
        TCustomer c;
        c.FirmaKodu = QStringLiteral("UZUN");
        c.FirmaAdi = QStringLiteral("UZUN ADRESLİ FİRMA");
        c.Adres = text;
        // setCustomer takes token, record and operation code, with no kind.
        args = {QStringLiteral("t"), QVariant::fromValue(c), QStringLiteral("S")};
    }
    if (stored) {
        // toLatin1 gives the const char * that soap() captures; the temporary lives to the end of
        // the full expression, which covers the call.
        QCOMPARE(soap(operation.toLatin1().constData())(admin, args).toInt(), 0);
        return;
    }
    try {
        soap(operation.toLatin1().constData())(admin, args);
        QFAIL("a text over its cap was stored");
    } catch (const ServiceFault &fault) {
        QVERIFY2(fault.message().contains(QStringLiteral("en fazla")), qPrintable(fault.message()));
    }
}

void TestStore::safeRightsOfTwoAgencies()
{
    QVERIFY(DemoData::fill(db()));
    RequestContext admin = context(1);
    QSqlQuery q(db());
    // Returns -1 when there is no live definition of that kind and code.
    auto idOf = [&](int kind, const QString &code) {
        q.prepare(QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND Code = ? AND RecStat = 1"));
        q.addBindValue(kind);
        q.addBindValue(code);
        return q.exec() && q.next() ? q.value(0).toInt() : -1;
    };
    // Lists the codes of live rows of record type 25 whose SeniorOwner is the given agency,
    // ordered by code.
    auto safesOf = [&](int agency) {
        q.prepare(QStringLiteral("SELECT Code FROM dbo.DEFINITIONS WHERE RecordType = 25 AND SeniorOwner = ? AND RecStat = 1 ORDER BY Code"));
        q.addBindValue(agency);
        QStringList codes;
        if (q.exec())
            while (q.next())
                codes.append(q.value(0).toString());
        return codes;
    };
    // Two agencies and a card from the demo data; all three must exist.
    const int first = idOf(24, QStringLiteral("PA01"));
    const int second = idOf(24, QStringLiteral("PA02"));
    const int card = idOf(20, QStringLiteral("KK01"));
    QVERIFY(first > 0 && second > 0 && card > 0);
    const QStringList firstSafes = safesOf(first);
    QVERIFY(!firstSafes.isEmpty());

    const RestHandler *save = m_registry.restHandler(QStringLiteral("SetPaymentAgencyAuthorisedSafeList"));
    QVERIFY(save);
    // A JSON array holding the first agency's first safe code and the card's id, both as strings.
    const QString keys = QStringLiteral("[\"%1\",\"%2\"]").arg(firstSafes.first()).arg(card);
    // Saves for the second agency with a token, the key array, a second array and the agency id.
    QCOMPARE((*save)(admin, {QStringLiteral("t"), keys, QStringLiteral("[\"A\",\"B\"]"), QString::number(second)}, {}).toInt(), 0);
    QStringList expected{firstSafes.first(), QString::number(card)};
    expected.sort();
    // The second agency now has both entries, while the first keeps its own safes, including the
    // one now shared.
    QCOMPARE(safesOf(second), expected);
    QCOMPARE(safesOf(first), firstSafes);

    // Nothing ticked: two empty arrays clear that agency only.
    QCOMPARE((*save)(admin, {QStringLiteral("t"), QStringLiteral("[]"), QStringLiteral("[]"), QString::number(second)}, {}).toInt(), 0);
    // Two empty arrays cleared the second agency without touching the first.
    QVERIFY(safesOf(second).isEmpty());
    QCOMPARE(safesOf(first), firstSafes);
}

void TestStore::companyUserSeesOwnCompanyOnly()
{
    QVERIFY(DemoData::fill(db()));
    // context(2, 1) is a caller of user type 2 tied to customer id 1.
    RequestContext companyAdmin = context(2, 1);
    const TListSearchParams all = params(0, 0, 2);
    // The whole list is asked for (0 to 0), yet only customer 1 comes back.
    const auto customers = soap("listCustomer")(companyAdmin, {QStringLiteral("t"), QVariant::fromValue(all)})
                               .value<TDatasetCustomers>();
    QCOMPARE(customers.size(), 1);
    QCOMPARE(customers[0].FirmaId, 1);
    const auto products = soap("listVatoffProduct")(companyAdmin, {QStringLiteral("t"), QVariant::fromValue(all)})
                              .value<TDatasetVatoffProducts>();
    QVERIFY(!products.isEmpty());
    for (const TVatoffProduct &p : products)
        QCOMPARE(p.CustomerId, 1);

    // The invoice window looks a code up with the company -1: a company user
    // finds its own product and never another company's.
    const auto getProduct = soap("getVatoffProduct");
    const auto byCode = [&](RequestContext &ctx, const QString &code) {
        // Arguments: token, product id -1, code and company -1.
        return getProduct(ctx, {QStringLiteral("t"), -1, code, -1}).value<TVatoffProduct>();
    };
    QCOMPARE(byCode(companyAdmin, products[0].ProductCode).ProductId, products[0].ProductId);
    // MC001 belongs to customer 2, as the admin's lookup below confirms, so customer 1's caller
    // gets an empty record with ProductId 0.
    QCOMPARE(byCode(companyAdmin, QStringLiteral("MC001")).ProductId, 0);
    // An empty code finds nothing either.
    QCOMPARE(byCode(companyAdmin, QString()).ProductId, 0);

    // Changing another company's product is refused and changes nothing.
    RequestContext admin = context(1);
    QCOMPARE(byCode(admin, QStringLiteral("MC001")).CustomerId, 2);
    // Read by the admin with id 0, code MC001 and company 2.
    TVatoffProduct foreign = soap("getVatoffProduct")(
                                 admin, {QStringLiteral("t"), 0, QStringLiteral("MC001"), 2}).value<TVatoffProduct>();
    QVERIFY(foreign.ProductId > 0);
    foreign.ProductName = QStringLiteral("DEĞİŞTİ");
    const auto setProduct = soap("setVatoffProduct");
    // The refused update returns ResultCode::Refused without throwing, whereas reading another
    // customer throws.
    QCOMPARE(setProduct(companyAdmin, {QStringLiteral("t"), QVariant::fromValue(foreign), QStringLiteral("U")}).toInt(), ResultCode::Refused);
    QVERIFY_THROWS_EXCEPTION(ServiceFault, soap("getCustomer")(companyAdmin, {QStringLiteral("t"), QStringLiteral("2")}));
    // The admin's update of the same record succeeds, so the refusal depended on the caller and
    // not on the record.
    QCOMPARE(setProduct(admin, {QStringLiteral("t"), QVariant::fromValue(foreign), QStringLiteral("U")}).toInt(), ResultCode::Ok);
}

// Every field of a record reaches its column and comes back from it, in the
// record's own names even where the columns are named otherwise.
void TestStore::recordsComeBackAsSaved()
{
    QVERIFY(DemoData::fill(db()));
    RequestContext admin = context(1);

    TCustomer customer;
    // Every field gets its own value from 100 up, so a field saved to or read from the wrong
    // column shows up as a mismatch.
    fillDistinct(customer, 100);
    QCOMPARE(soap("setCustomer")(admin, {QStringLiteral("t"), QVariant::fromValue(customer), QStringLiteral("S")}).toInt(), 0);
    QSqlQuery q(db());
    // The new customer is the one with the highest id.
    QVERIFY(q.exec(QStringLiteral("SELECT MAX(CustomerId) FROM dbo.CUSTOMERS")) && q.next());
    const int id = q.value(0).toInt();
    // The key is taken from the store before comparing, since the read returns the stored id.
    customer.FirmaId = id;
    auto read = [&] {
        return soap("getCustomer")(admin, {QStringLiteral("t"), QString::number(id)}).value<TCustomer>();
    };
    QCOMPARE(read(), customer);
    // Values from 200 up replace every field for the update, and then the key is restored.
    fillDistinct(customer, 200);
    customer.FirmaId = id;
    QCOMPARE(soap("setCustomer")(admin, {QStringLiteral("t"), QVariant::fromValue(customer), QStringLiteral("U")}).toInt(), 0);
    QCOMPARE(read(), customer);
    // Filtering on CustomerId with = must return exactly the same one record through the list
    // path.
    TListSearchParams byId = params(0, 0, 0);
    byId.WhereList.append({QStringLiteral("CustomerId"), QString::number(id), QStringLiteral("STRING"), QStringLiteral("=")});
    QCOMPARE(soap("listCustomer")(admin, {QStringLiteral("t"), QVariant::fromValue(byId)}).value<TDatasetCustomers>(),
             TDatasetCustomers{customer});

    // A rate's day, time and currency come back from their text columns.
    const int usd = soap("getCurrencyId")(admin, {QStringLiteral("t"), QStringLiteral("USD")}).toInt();
    QVERIFY(usd > 0);
    TCurrencyRate rate;
    rate.CurrencyId = usd;
    rate.CurrencyRateDate = QDate(2001, 2, 3);
    rate.CurrencyRateTime = QTime(10, 20, 30);
    rate.CurrencyRate = 1.75;
    QCOMPARE(soap("setCurrencyRate")(admin, {QStringLiteral("t"), QVariant::fromValue(rate), QStringLiteral("S")}).toInt(), 0);
    // Read back by currency id and day.
    const auto stored = soap("getCurrencyRate")(admin, {QStringLiteral("t"), usd, rate.CurrencyRateDate}).value<TCurrencyRate>();
    QVERIFY(stored.RateId > 0);
    rate.RateId = stored.RateId;
    // The read adds the currency's code and name, so the expected record gets them before
    // comparing.
    rate.CurrencyCode = QStringLiteral("USD");
    rate.CurrencyName = QStringLiteral("AMERİKAN DOLARI");
    QCOMPARE(stored, rate);

    // Products and shops too, with the names their joins add.
    QSqlQuery unit(db()), group(db());
    // Any one unit and any one group from the demo data supply valid references for the products.
    QVERIFY(unit.exec(QStringLiteral("SELECT DefinitionId, Code, Name FROM dbo.DEFINITIONS WHERE RecordType = 1 LIMIT 1")) && unit.next());
    QVERIFY(group.exec(QStringLiteral("SELECT DefinitionId, Name FROM dbo.DEFINITIONS WHERE RecordType = 12 LIMIT 1")) && group.next());
    TOFTProduct oft;
    fillDistinct(oft, 10); // small numbers keep the VAT rate valid
    // BIRIM_ID must point to a real unit so that the save passes and the read can join the unit's
    // code.
    oft.BIRIM_ID = unit.value(0).toInt();
    QCOMPARE(soap("setOFTProduct")(admin, {QStringLiteral("t"), QVariant::fromValue(oft), QStringLiteral("S")}).toInt(), 0);
    // Read by id 0 and the product code.
    const auto savedOft = soap("getOFTProduct")(admin, {QStringLiteral("t"), 0, oft.URUN_KODU}).value<TOFTProduct>();
    QVERIFY(savedOft.URUN_ID > 0);
    oft.URUN_ID = savedOft.URUN_ID;
    // The read adds the unit's code through its join.
    oft.BIRIM_KODU = unit.value(1).toString();
    QCOMPARE(savedOft, oft);

    TVatoffProduct vatoff;
    fillDistinct(vatoff, 10);
    vatoff.CustomerId = id;
    vatoff.ProductUnitId = unit.value(0).toInt();
    vatoff.ProductGroupId = group.value(0).toInt();
    QCOMPARE(soap("setVatoffProduct")(admin, {QStringLiteral("t"), QVariant::fromValue(vatoff), QStringLiteral("S")}).toInt(), 0);
    // Read with id 0, the code and the customer id.
    const auto savedVatoff = soap("getVatoffProduct")(admin, {QStringLiteral("t"), 0, vatoff.ProductCode, id}).value<TVatoffProduct>();
    QVERIFY(savedVatoff.ProductId > 0);
    vatoff.ProductId = savedVatoff.ProductId;
    // The read adds the unit and group names through its joins.
    vatoff.ProductUnitName = unit.value(2).toString();
    vatoff.ProductGroupName = group.value(1).toString();
    QCOMPARE(savedVatoff, vatoff);

    TCustomerShopRecord shop;
    shop.CustomerId = id;
    shop.ShopCode = QStringLiteral("S9");
    shop.ShopName = QStringLiteral("TEST ŞUBE");
    QCOMPARE(soap("setCustomerShop")(admin, {QStringLiteral("t"), QVariant::fromValue(shop), QStringLiteral("S")}).toInt(), 0);
    // Lists the shops of customer id, the whole list in one page.
    const auto shops = soap("listCustomerShop")(admin, {QStringLiteral("t"), QString::number(id), QVariant::fromValue(params(0, 0, 0))})
                           .value<TDatasetCustomerShops>();
    QCOMPARE(shops.size(), 1);
    shop.ShopId = shops[0].ShopId;
    // The shop list adds the customer's name, which is FirmaAdi as last saved above.
    shop.CustomerName = customer.FirmaAdi;
    QCOMPARE(shops[0], shop);
}

// Handlers are registered and read their arguments by the operation table's
// names and types; a slip in either must not pass silently.
void TestStore::handlersKeepToOperationTable()
{
    // The table entry gives the argument names and types of getVatoffProduct in wire order.
    const OperationInfo *op = findOperation(u"getVatoffProduct");
    QVERIFY(op);
    // Pairs the positional list with those names.
    const OperationArgs args(*op, {QStringLiteral("t"), 7, QStringLiteral("K1"), 2});
    QCOMPARE(args.get<int>("VatoffProductID"), 7);
    QCOMPARE(args.get<QString>("xProductCode"), QStringLiteral("K1"));
    // A name that is not in the table, or a right name read as the wrong type, throws logic_error
    // instead of returning a default.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, args.get<int>("ProductID"));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, args.get<QString>("VatoffProductID"));

    HandlerRegistry registry;
    const SoapHandler answer = [](RequestContext &, const OperationArgs &args) { return QVariant(args.get<int>("xCustomerId")); };
    // Registering a name the operation table does not have throws; this name has one letter too
    // many.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.addSoap("getVatoffProducts", answer));
    registry.addSoap("getVatoffProduct", answer);
    // A second registration of the same name throws too.
    QVERIFY_THROWS_EXCEPTION(std::logic_error, registry.addSoap("getVatoffProduct", answer));
    RequestContext ctx = context(1);
    // The handler reads xCustomerId, the fourth argument, so the call returns 2.
    QCOMPARE(registry.callSoap(QStringLiteral("getVatoffProduct"), ctx, {QStringLiteral("t"), 7, QStringLiteral("K1"), 2}).toInt(), 2);
}

// Defines main for a run without a GUI application; the functions that follow are members declared
// in the class above.
QTEST_GUILESS_MAIN(TestStore)
// A list page written straight from its rows is, byte for byte, the answer
// the records made from the same rows give: whatever the store holds, every
// way the engine reads a page, with and without fields left blank.
void TestStore::listAnswersMatchTheRecords_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value"); // SQL

    // Each row names a table, a column and the SQL expression stored there, and the row's title is
    // built from all three.
    const auto row = [](const char *table, const char *column, const char *value) {
        QTest::addRow("%s.%s = %s", table, column, value) << QString::fromLatin1(table) << QString::fromLatin1(column)
                                                           << QString::fromUtf8(value);
    };
    // || joins control characters made by char(n) into the text, and a doubled '' inside the
    // literal gives one quote.
    row("CUSTOMERS", "CustomerName", "'Ç&Ğ <İ> \"Ş\" ''ü'' ' || char(13) || char(10) || char(9) || 'x' || char(1) || char(127)");
    row("CUSTOMERS", "CustomerName", "'ok ' || char(128512) || char(65533) || char(2048)"); // beyond the BMP, U+FFFD, U+0800
    row("CUSTOMERS", "CustomerName", "CAST(X'41C3' AS TEXT)");                 // cut short
    row("CUSTOMERS", "CustomerName", "CAST(X'41C0AF42' AS TEXT)");             // overlong
    row("CUSTOMERS", "CustomerName", "CAST(X'EDA080' AS TEXT)");               // a surrogate
    row("CUSTOMERS", "CustomerName", "CAST(X'EFBBBF41EFBFBE' AS TEXT)");       // byte order mark, U+FFFE
    row("CUSTOMERS", "CustomerName", "CAST(X'F4908080' AS TEXT)");             // past U+10FFFF
    row("CUSTOMERS", "CustomerName", "12345");                                 // a number where text is kept
    row("CUSTOMERS", "CustomerName", "X'00FF'");                               // a blob
    row("CUSTOMERS", "CityId", "'abc'");                                        // text in a number field
    row("CUSTOMERS", "CityId", "'42'");
    row("CUSTOMERS", "CityId", "3000000000");                                  // past int
    row("CUSTOMERS", "CityId", "2.75");
    row("CUSTOMERS", "VatoffCommissionRate", "7");
    row("CUSTOMERS", "VatoffCommissionRate", "'1,5'");
    row("CUSTOMERS", "VatoffCommissionRate", "1e308 * 10");                    // infinity
    // A date that does not exist.
    row("INVOICE_VATOFF_MASTER", "InvoiceDate", "'2024-02-30'");
    row("INVOICE_VATOFF_MASTER", "InvoiceDate", "'2024-05-06 07:08:09.010'");
    row("INVOICE_VATOFF_MASTER", "InvoiceDate", "'gün'");
    row("INVOICE_VATOFF_MASTER", "InvoiceDate", "20240506");
    row("INVOICE_VATOFF_MASTER", "TouristNameSurname", "'AYŞE & ' || char(8232) || ' <x>'");
}

// Builds the reference answer: rows become records of T, the fields not chosen by keep are
// blanked, and the list is encoded as a SOAP answer of QList<T> under the operation name list.
template <typename T>
static QByteArray answerOfRecords(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                                  const QList<ListCondition> &extra, const ColumnFields &columns, const RowMapper::FieldChoice &keep)
{
    QList<T> records = recordsFromRows<T>(ListEngine::runRows(db, list, params, extra), columns);
    for (T &record : records)
        RowMapper::blankOthers(&record, T::staticMetaObject, keep);
    OperationInfo op;
    op.name = "list";
    op.result = QMetaType::fromType<QList<T>>();
    return soap::encodeResponse(op, QVariant::fromValue(records));
}

// Builds the answer written straight from the rows by listAnswer; if that gives anything other
// than encoded records, an empty array is returned, and it cannot equal the reference.
template <typename T>
static QByteArray answerOfRows(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                               const QList<ListCondition> &extra, const ColumnFields &columns, const RowMapper::FieldChoice &keep)
{
    const QVariant written = listAnswer<T>(db, list, params, extra, columns, keep);
    if (written.metaType() != QMetaType::fromType<soap::EncodedRecords>())
        return {};
    OperationInfo op;
    op.name = "list";
    op.result = QMetaType::fromType<QList<T>>();
    return soap::encodeResponse(op, written);
}

void TestStore::listAnswersMatchTheRecords()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, value);
    QVERIFY(DemoData::fill(db()));
    QSqlQuery q(db());
    // Writes the value into the row with the lowest rowid, so exactly one row holds it.
    QVERIFY2(q.exec(QStringLiteral("UPDATE dbo.%1 SET %2 = %3 WHERE rowid = (SELECT MIN(rowid) FROM dbo.%1)").arg(table, column, value)),
             qPrintable(q.lastError().text()));
    QCOMPARE(q.numRowsAffected(), 1);

    const bool customers = table == QLatin1String("CUSTOMERS");
    // Customers go through the master customer list with customerColumns, and invoices through
    // vatoffInvoiceList with no column fields.
    const ListDefinition &list = customers ? masterListDefinition(lkCustomers) : vatoffInvoiceList();
    const ColumnFields columns = customers ? customerColumns() : ColumnFields{};
    // Keeps only FirmaId and FirmaAdi, for the names-only way.
    const RowMapper::FieldChoice names = [](QByteArrayView field) { return field == "FirmaId" || field == "FirmaAdi"; };
    // A value the engine cannot bind itself: the driver reads the rows.
    const ListCondition driverBound{QStringLiteral("? IS NOT NULL"), {QDate(2024, 1, 1)}};
    // One way of reading a page: its label, its paging, any extra conditions and which fields to
    // keep.
    struct Way
    {
        const char *what;
        TListSearchParams params;
        QList<ListCondition> extra;
        RowMapper::FieldChoice keep;
    };
    // The whole list, pages 1 to 50 and 2 to 3, a condition the driver must bind, and a names-only
    // field choice together cover how the engine reads a page.
    const QList<Way> ways = {{"whole list", params(0, 0, 2), {}, {}},
                             {"first page", params(1, 50, 2), {}, {}},
                             {"next page", params(2, 3, 2), {}, {}},
                             {"read by the driver", params(1, 50, 2), {driverBound}, {}},
                             {"names only", params(1, 50, 2), {}, names}};
    for (const Way &way : ways) {
        const QByteArray fromRecords = customers ? answerOfRecords<TCustomer>(db(), list, way.params, way.extra, columns, way.keep)
                                                 : answerOfRecords<TVatoffInvoiceList>(db(), list, way.params, way.extra, columns, way.keep);
        const QByteArray fromRows = customers ? answerOfRows<TCustomer>(db(), list, way.params, way.extra, columns, way.keep)
                                              : answerOfRows<TVatoffInvoiceList>(db(), list, way.params, way.extra, columns, way.keep);
        // The reference must hold a reference to #1, so a pair of answers with no records cannot
        // pass by being equal.
        QVERIFY2(fromRecords.contains("href=\"#1\""), way.what);
        // On a mismatch, the first 3000 bytes of both answers are shown.
        QVERIFY2(fromRows == fromRecords, qPrintable(QStringLiteral("%1:\n%2\n%3").arg(QLatin1String(way.what),
                                                                                    QString::fromUtf8(fromRows.left(3000)),
                                                                                    QString::fromUtf8(fromRecords.left(3000)))));
    }
}

#include "tst_store.moc"
