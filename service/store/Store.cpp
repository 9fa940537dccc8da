#include "Store.h"

#include "Money.h"
#include "ServiceFault.h"
#include "TextChecks.h"
#include "VelstorCodes.h"

#include <QDir>
#include <QMutex>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QThread>
#include <QUuid>
#include <sqlite3.h>

#include <cmath>
#include <climits>
#include <map>
#include <optional>
#include <unordered_map>

namespace {

// Date parts of 'yyyy-mm-dd...' text; NULL when the text is not a date.
void sqlDatePart(sqlite3_context *ctx, int argc, sqlite3_value **argv, int from, int length)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray value(text ? text : "");
    if (value.size() < from + length) {
        sqlite3_result_null(ctx);
        return;
    }
    bool ok = false;
    const int part = value.mid(from, length).toInt(&ok);
    if (ok)
        sqlite3_result_int(ctx, part);
    else
        sqlite3_result_null(ctx);
}

void sqlYear(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlDatePart(ctx, argc, argv, 0, 4); }
void sqlMonth(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlDatePart(ctx, argc, argv, 5, 2); }
void sqlDay(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlDatePart(ctx, argc, argv, 8, 2); }

// CONCAT as SQL Server has it: NULL arguments count as empty text.
void sqlConcat(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    QByteArray result;
    for (int i = 0; i < argc; ++i) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[i]));
        if (text)
            result.append(text);
    }
    sqlite3_result_text(ctx, result.constData(), int(result.size()), SQLITE_TRANSIENT);
}

// KURUS_SUM(amount): the sum of lira amounts as whole kuruş, each rounded
// half away from zero, added in 128 bits so that no report can overflow
// (SQLite's SUM of integers stops with "integer overflow"). The result is the
// decimal text of the kuruş, NULL for no rows; read it with kurusFromSql.
struct KurusSum
{
    __int128 kurus;
    bool any;
};

void sqlKurusSumStep(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *sum = static_cast<KurusSum *>(sqlite3_aggregate_context(ctx, sizeof(KurusSum)));
    if (!sum || argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const double scaled = std::round(sqlite3_value_double(argv[0]) * 100.0);
    if (!std::isfinite(scaled) || std::fabs(scaled) > 1e30) {
        sqlite3_result_error(ctx, "KURUS_SUM: amount out of range", -1);
        return;
    }
    sum->kurus += __int128(scaled);
    sum->any = true;
}

void sqlKurusSumFinal(sqlite3_context *ctx)
{
    auto *sum = static_cast<KurusSum *>(sqlite3_aggregate_context(ctx, 0));
    if (!sum || !sum->any) {
        sqlite3_result_null(ctx);
        return;
    }
    const bool negative = sum->kurus < 0;
    unsigned __int128 magnitude = negative ? -(unsigned __int128)sum->kurus : (unsigned __int128)sum->kurus;
    char digits[48];
    int at = sizeof digits;
    digits[--at] = '\0';
    do {
        digits[--at] = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        digits[--at] = '-';
    sqlite3_result_text(ctx, digits + at, -1, SQLITE_TRANSIENT);
}

void sqlGetDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    const QByteArray now = Store::nowText().toUtf8();
    sqlite3_result_text(ctx, now.constData(), int(now.size()), SQLITE_TRANSIENT);
}

thread_local QDeadlineTimer t_deadline{QDeadlineTimer::Forever};

// The service's writes go one at a time through this lock, taken before
// SQLite's own: writers then wait their turn here, in order and without
// SQLite's sleep-and-retry, and SQLite's "database is locked" is left to
// other processes writing the same file.
QMutex g_writeLock;
thread_local int t_writeDepth = 0; // this thread holds g_writeLock while above 0

const QString kWriteBusy = QStringLiteral("Servis şu anda çok yoğun, lütfen biraz sonra tekrar deneyiniz.");

bool isWriteStatement(const QString &sql)
{
    const QStringView head = QStringView(sql).trimmed().left(8);
    return head.startsWith(u"INSERT", Qt::CaseInsensitive) || head.startsWith(u"UPDATE", Qt::CaseInsensitive)
        || head.startsWith(u"DELETE", Qt::CaseInsensitive) || head.startsWith(u"REPLACE", Qt::CaseInsensitive);
}

const QString kOverTime = QStringLiteral("İstek izin verilen süreyi aştı; lütfen daha dar bir arama ile tekrar deneyiniz.");

// Asked by SQLite every few thousand steps: a non-zero answer interrupts the statement.
int overTime(void *)
{
    return t_deadline.hasExpired() ? 1 : 0;
}

// Migrations are the files migrations/NNN_name.sql, applied in number order.
std::map<int, QString> migrationScripts()
{
    std::map<int, QString> scripts;
    const QDir dir(QStringLiteral(":/velstor/migrations"));
    static const QRegularExpression numbered(QStringLiteral("^(\\d+)_.*\\.sql$"));
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const auto match = numbered.match(name);
        if (!match.hasMatch())
            continue;
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            scripts[match.captured(1).toInt()] = QString::fromUtf8(file.readAll());
    }
    return scripts;
}

// The statements a connection keeps prepared, by SQL text; a child of the
// connection's driver, so that it is found from the connection alone.
class StatementCache : public QObject
{
public:
    explicit StatementCache(QObject *driver)
        : QObject(driver)
    {
        setObjectName(name());
    }

    static QString name() { return QStringLiteral("velstor_statements"); }
    static StatementCache *of(QSqlDatabase &db)
    {
        QSqlDriver *driver = db.driver();
        return driver ? static_cast<StatementCache *>(driver->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly))
                      : nullptr;
    }

    // The statement of this text, taken out while it is lent; nullopt when none is kept.
    std::optional<QSqlQuery> take(const QString &sql)
    {
        const auto found = m_statements.find(sql);
        if (found == m_statements.end())
            return std::nullopt;
        QSqlQuery q = std::move(found->second);
        m_statements.erase(found);
        return q;
    }

    void giveBack(const QString &sql, QSqlQuery &&q)
    {
        // The texts of a service are few; a flood of distinct ones (a list
        // searched every way there is) starts the cache afresh.
        if (m_statements.size() >= kMaxStatements)
            m_statements.clear();
        m_statements.insert_or_assign(sql, std::move(q));
    }

private:
    static constexpr qsizetype kMaxStatements = 200;
    std::unordered_map<QString, QSqlQuery> m_statements;
};

} // namespace

sqlite3 *sqliteHandle(QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

struct Store::ThreadConnection
{
    QString name;
    ~ThreadConnection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            delete StatementCache::of(db); // its statements go before the connection
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

Store::Store(const QString &filePath)
    : m_filePath(QFileInfo(filePath).absoluteFilePath())
    , m_prefix(QStringLiteral("velstor_store_%1_").arg(QUuid::createUuid().toString(QUuid::Id128)))
{
}

Store::~Store()
{
    // Only this thread's connection can be removed here; the others go with
    // their threads.
    m_connections.setLocalData(nullptr);
}

bool Store::open(QString *error)
{
    // The file holds password hashes: only its owner may read it. SQLite gives
    // the -wal and -shm files the database file's mode.
    {
        const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
        QFile file(m_filePath);
        if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
            file.close();
        if (!file.setPermissions(ownerOnly)) {
            if (error)
                *error = QStringLiteral("Veritabanı dosyasının izinleri ayarlanamadı: %1").arg(m_filePath);
            return false;
        }
    }
    QSqlDatabase db = connection();
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("Veritabanı açılamadı: %1").arg(db.lastError().text());
        return false;
    }
    return migrate(db, error);
}

QSqlDatabase Store::connection()
{
    if (!m_connections.hasLocalData()) {
        auto *holder = new ThreadConnection; // owned by m_connections
        holder->name = m_prefix + QString::number(quintptr(QThread::currentThreadId()));
        m_connections.setLocalData(holder);
        createConnection(holder->name);
    }
    return QSqlDatabase::database(m_connections.localData()->name);
}

QSqlDatabase Store::createConnection(const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    if (!db.open())
        return db;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS dbo"));
    q.addBindValue(m_filePath);
    if (!q.exec()) {
        qWarning("Store: cannot attach %s: %s", qPrintable(m_filePath), qPrintable(q.lastError().text()));
        db.close();
        return db;
    }
    // 16 MB of pages per connection: a list's key index stays in memory, so a
    // jump deep into a long list does not read it from the file again.
    for (const char *pragma : {"PRAGMA dbo.journal_mode=WAL", "PRAGMA dbo.synchronous=FULL", "PRAGMA dbo.cache_size=-16384",
                               "PRAGMA foreign_keys=ON", "PRAGMA busy_timeout=10000"}) {
        if (!q.exec(QString::fromLatin1(pragma)))
            qWarning("Store: %s failed: %s", pragma, qPrintable(q.lastError().text()));
    }
    registerSqlFunctions(db);
    new StatementCache(db.driver()); // owned by the driver
    if (sqlite3 *handle = sqliteHandle(db))
        sqlite3_progress_handler(handle, 4000, overTime, nullptr);
    return db;
}

void Store::setDeadline(QDeadlineTimer deadline)
{
    t_deadline = deadline;
}

void Store::registerSqlFunctions(QSqlDatabase &db)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle)
        return;
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function(handle, "YEAR", 1, flags, nullptr, sqlYear, nullptr, nullptr);
    sqlite3_create_function(handle, "MONTH", 1, flags, nullptr, sqlMonth, nullptr, nullptr);
    sqlite3_create_function(handle, "DAY", 1, flags, nullptr, sqlDay, nullptr, nullptr);
    sqlite3_create_function(handle, "CONCAT", -1, flags, nullptr, sqlConcat, nullptr, nullptr);
    sqlite3_create_function(handle, "GETDATE", 0, SQLITE_UTF8, nullptr, sqlGetDate, nullptr, nullptr);
    sqlite3_create_function(handle, "KURUS_SUM", 1, flags, nullptr, nullptr, sqlKurusSumStep, sqlKurusSumFinal);
    // Names sort as the real server's Turkish collation sorts them (İ after I, not after Z).
    sqlite3_create_collation(handle, "TURKISH", SQLITE_UTF16, nullptr, [](void *, int n1, const void *a, int n2, const void *b) {
        return CompareTurkish(QStringView(static_cast<const char16_t *>(a), n1 / 2),
                              QStringView(static_cast<const char16_t *>(b), n2 / 2));
    });
}

bool Store::execScript(QSqlDatabase &db, const QString &sql, QString *error)
{
    sqlite3 *handle = sqliteHandle(db);
    if (!handle) {
        if (error)
            *error = QStringLiteral("SQLite bağlantısı yok");
        return false;
    }
    char *message = nullptr;
    const int rc = sqlite3_exec(handle, sql.toUtf8().constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        if (error)
            *error = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        sqlite3_free(message);
        return false;
    }
    return true;
}

int Store::schemaVersion()
{
    QSqlQuery q(connection());
    if (q.exec(QStringLiteral("SELECT MAX(Version) FROM dbo.SCHEMA_VERSION")) && q.next())
        return q.value(0).toInt();
    return 0;
}

bool Store::migrate(QSqlDatabase &db, QString *error)
{
    QString message;
    if (!execScript(db,
                    QStringLiteral("CREATE TABLE IF NOT EXISTS dbo.SCHEMA_VERSION ("
                                   "Version INTEGER PRIMARY KEY, AppliedAt TEXT NOT NULL)"),
                    &message)) {
        if (error)
            *error = message;
        return false;
    }
    const int current = schemaVersion();
    for (const auto &[version, script] : migrationScripts()) {
        if (version <= current)
            continue;
        // Each migration and its version row commit together or not at all.
        const QString wrapped = QStringLiteral("BEGIN IMMEDIATE;\n%1\n;INSERT INTO dbo.SCHEMA_VERSION VALUES (%2, '%3');\nCOMMIT;")
                                    .arg(script)
                                    .arg(version)
                                    .arg(nowText());
        if (!execScript(db, wrapped, &message)) {
            execScript(db, QStringLiteral("ROLLBACK"));
            if (error)
                *error = QStringLiteral("Veritabanı güncellemesi %1 başarısız: %2").arg(version).arg(message);
            return false;
        }
    }
    return true;
}

QString Store::dateText(const QDate &date)
{
    return IsNoDate(date) ? QString() : date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString Store::dateTimeText(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

QString Store::nowText()
{
    return dateTimeText(QDateTime::currentDateTime());
}

namespace {

// The number of `count` digits at `from`; -1 when one of them is no digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

QDate Store::dateFromText(const QString &text)
{
    // The stored form is read by hand: every date of every listed row comes
    // through here, and a format string is parsed anew on each call. Other
    // text takes the general way.
    if (text.size() >= 10 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')) {
        const int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
        if (year >= 0 && month >= 0 && day >= 0)
            return RealDateOrNull(QDate(year, month, day));
    }
    return RealDateOrNull(QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd")));
}

QTime Store::timeFromText(const QString &text)
{
    if (text.size() >= 8 && text.at(2) == QLatin1Char(':') && text.at(5) == QLatin1Char(':')) {
        const int hour = digitsAt(text, 0, 2), minute = digitsAt(text, 3, 2), second = digitsAt(text, 6, 2);
        if (hour >= 0 && minute >= 0 && second >= 0)
            return QTime(hour, minute, second); // invalid for 25:00:00 and the like
    }
    return QTime::fromString(text.left(8), QStringLiteral("hh:mm:ss"));
}

StoreWriteLock::StoreWriteLock()
{
    if (t_writeDepth > 0) {
        ++t_writeDepth;
        m_held = true;
        return;
    }
    // Waits no longer than the request may take.
    const qint64 waitMs = t_deadline.isForever() ? -1 : qMax<qint64>(0, t_deadline.remainingTime());
    const bool locked = waitMs < 0 ? (g_writeLock.lock(), true) : g_writeLock.tryLock(int(qMin<qint64>(waitMs, INT_MAX)));
    if (!locked)
        throw ServiceFault(kWriteBusy);
    t_writeDepth = 1;
    m_held = true;
}

StoreWriteLock::~StoreWriteLock()
{
    release();
}

void StoreWriteLock::release()
{
    if (!m_held)
        return;
    m_held = false;
    if (--t_writeDepth == 0)
        g_writeLock.unlock();
}

StoreTransaction::StoreTransaction(QSqlDatabase db)
    : m_db(db)
{
    QSqlQuery q(m_db);
    m_active = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (!m_active) {
        m_lock.release();
        throw ServiceFault(QStringLiteral("Veritabanı işlemi başlatılamadı: %1").arg(q.lastError().text()));
    }
}

StoreTransaction::~StoreTransaction()
{
    if (m_active) {
        QSqlQuery q(m_db);
        q.exec(QStringLiteral("ROLLBACK"));
    }
}

bool StoreTransaction::commit()
{
    if (!m_active)
        return false;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("COMMIT")))
        return false;
    m_active = false;
    m_lock.release();
    return true;
}

namespace {

// Records carry "no text" as a null string; the columns hold ''.
QVariant storedValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String(""));
    return value;
}

[[noreturn]] void throwFailed(const QSqlQuery &q)
{
    if (t_deadline.hasExpired())
        throw ServiceFault(kOverTime);
    throw ServiceFault(QStringLiteral("Veritabanı hatası: %1").arg(q.lastError().text()));
}

} // namespace

QSqlQuery runQuery(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    // A write outside a transaction takes its turn like one.
    std::optional<StoreWriteLock> turn;
    if (t_writeDepth == 0 && isWriteStatement(sql))
        turn.emplace();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw ServiceFault(QStringLiteral("Veritabanı hatası: %1").arg(q.lastError().text()));
    for (const QVariant &value : values)
        q.addBindValue(storedValue(value));
    if (!q.exec())
        throwFailed(q);
    return q;
}

PreparedStatement::PreparedStatement(QSqlDatabase db, const QString &sql)
    : m_query(db)
    , m_sql(sql)
{
    StatementCache *cache = StatementCache::of(db);
    if (cache) {
        if (std::optional<QSqlQuery> kept = cache->take(sql)) {
            m_query = std::move(*kept);
            m_cache = cache;
            m_valid = true;
            return;
        }
    }
    m_query.setForwardOnly(true);
    m_valid = m_query.prepare(sql);
    if (!m_valid)
        m_error = m_query.lastError().text();
    else if (cache)
        m_cache = cache;
}

PreparedStatement::~PreparedStatement()
{
    if (!m_valid || !m_cache)
        return;
    // Reset, so that the statement holds no read open on the connection.
    m_query.finish();
    static_cast<StatementCache *>(m_cache.data())->giveBack(m_sql, std::move(m_query));
}

QSqlQuery &PreparedStatement::exec(const QVariantList &values)
{
    if (!m_valid)
        throw ServiceFault(QStringLiteral("Veritabanı hatası: %1").arg(m_error));
    for (qsizetype i = 0; i < values.size(); ++i)
        m_query.bindValue(int(i), storedValue(values.at(i)));
    if (!m_query.exec())
        throwFailed(m_query);
    return m_query;
}

namespace {

// The longest text a column keeps: what the windows let one type, and no more
// than the data sets declare for their text columns (200).
qsizetype textCap(const QString &column)
{
    if (column == QLatin1String("PrintForm"))
        return 1024 * 1024; // a layout, pictures not included
    if (column == QLatin1String("PasswordHash"))
        return 512;
    if (column == QLatin1String("Notes") || column == QLatin1String("Commentary") || column == QLatin1String("Address")
        || column == QLatin1String("InvoiceNote") || column == QLatin1String("InvoiceApproveStatus"))
        return 1000;
    return 200;
}

// Refuses a text longer than its column keeps; nothing is cut short silently.
void checkTextLengths(const ColumnValues &values)
{
    for (const auto &[column, value] : values) {
        if (value.typeId() != QMetaType::QString)
            continue;
        const qsizetype cap = textCap(column);
        if (value.toString().size() > cap)
            throw ServiceFault(QStringLiteral("%1 alanı en fazla %2 karakter olabilir.").arg(column).arg(cap));
    }
}

} // namespace

QSqlQuery insertRow(QSqlDatabase db, const QString &table, const ColumnValues &values)
{
    checkTextLengths(values);
    QStringList columns;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        columns.append(column);
        bound.append(value);
    }
    const QStringList marks(columns.size(), QStringLiteral("?"));
    return runQuery(db,
                    QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    bound);
}

QSqlQuery updateRow(QSqlDatabase db, const QString &table, const ColumnValues &values, const QString &keyColumn,
                    const QVariant &key)
{
    checkTextLengths(values);
    QStringList assignments;
    QVariantList bound;
    for (const auto &[column, value] : values) {
        assignments.append(column + QStringLiteral(" = ?"));
        bound.append(value);
    }
    bound.append(key);
    return runQuery(db,
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                        .arg(table, assignments.join(QStringLiteral(", ")), keyColumn),
                    bound);
}

Decimal kurusFromSql(const QVariant &value)
{
    const QString text = value.toString().trimmed();
    const bool negative = text.startsWith(QLatin1Char('-'));
    __int128 kurus = 0;
    for (qsizetype i = negative ? 1 : 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9' || i > 36)
            throw ServiceFault(QStringLiteral("Veritabanı hatası: tutar okunamadı."));
        kurus = kurus * 10 + (c - u'0');
    }
    return Decimal::fromWideMinorUnits(negative ? -kurus : kurus, 2);
}
