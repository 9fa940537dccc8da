#pragma once

// The service's SQLite store. The database file is attached as schema `dbo`
// to an in-memory main database, so that both `dbo.USERS` and the bare
// `CURRENCY_RATES` (SQLite searches attached schemas for unqualified names)
// work in the same SQL the client sends to the real server's database.
//
// Conventions of the stored data (see migrations/001_core.sql):
// - date columns hold 'yyyy-mm-dd', date-time columns 'yyyy-mm-dd hh:mm:ss.zzz';
// - RecStat 1 = live, 2 = deleted; rows are not removed;
// - new tables are created with a `dbo.` prefix in a new numbered migration.

#include <QDate>
#include <QDeadlineTimer>
#include <QDateTime>
#include <QTime>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QThreadStorage>
#include <QVariant>
#include <memory>
#include <utility>

class Store
{
public:
    explicit Store(const QString &filePath);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

    // Creates or upgrades the file; false with a message when it cannot.
    bool open(QString *error = nullptr);
    QString filePath() const { return m_filePath; }
    int schemaVersion();

    // This thread's connection (created on first use, removed when the thread ends).
    QSqlDatabase connection();
    QSqlDatabase database() { return connection(); }

    // Text forms of stored dates.
    static QString dateText(const QDate &date);          // yyyy-mm-dd, '' for no date (IsNoDate)
    static QString dateTimeText(const QDateTime &value); // yyyy-mm-dd hh:mm:ss.zzz
    static QString nowText();
    static QDate dateFromText(const QString &text);      // accepts both forms; null for no date
    static QTime timeFromText(const QString &text);      // hh:mm:ss[…]; null when it is no time

    // Runs a script of several statements (migrations, tests).
    static bool execScript(QSqlDatabase &db, const QString &sql, QString *error = nullptr);

    // The time budget of the request this thread works on: a statement still
    // running when it is spent is interrupted, and runQuery throws ServiceFault.
    static void setDeadline(QDeadlineTimer deadline);

    // Registers the SQL Server functions the client's SQL uses (YEAR, MONTH,
    // DAY, CONCAT, GETDATE) and the service's exact KURUS_SUM on an open
    // SQLite connection.
    static void registerSqlFunctions(QSqlDatabase &db);

private:
    QSqlDatabase createConnection(const QString &name);
    bool migrate(QSqlDatabase &db, QString *error);

    struct ThreadConnection;
    QString m_filePath;
    QString m_prefix;
    QThreadStorage<ThreadConnection *> m_connections;
};

// The service's turn to write: one writer at a time in the whole process,
// waiting in the service rather than in SQLite's busy loop. Held again by
// the thread that holds it (nested writes), and for no longer than the
// request's deadline allows to wait (then ServiceFault "busy").
class StoreWriteLock
{
public:
    StoreWriteLock();
    ~StoreWriteLock();
    StoreWriteLock(const StoreWriteLock &) = delete;
    StoreWriteLock &operator=(const StoreWriteLock &) = delete;
    void release();

private:
    bool m_held = false;
};

// A write transaction (BEGIN IMMEDIATE, so writers queue instead of
// failing half-way), in the service's write turn; rolls back unless
// commit() was called.
class StoreTransaction
{
public:
    explicit StoreTransaction(QSqlDatabase db);
    ~StoreTransaction();
    StoreTransaction(const StoreTransaction &) = delete;
    StoreTransaction &operator=(const StoreTransaction &) = delete;
    bool commit();
    bool active() const { return m_active; }

private:
    StoreWriteLock m_lock; // taken first, let go last
    QSqlDatabase m_db;
    bool m_active = false;
};

struct sqlite3;
// The SQLite handle under a connection of the QSQLITE driver; nullptr for another driver.
sqlite3 *sqliteHandle(QSqlDatabase &db);

// Prepares and runs a statement with positional values; throws ServiceFault
// with the driver's message when it fails.
QSqlQuery runQuery(QSqlDatabase db, const QString &sql, const QVariantList &values = {});

// A statement prepared once per connection and SQL text, for the reads every
// request makes (the caller's session, list pages): preparing them anew each
// time costs about as much as running them. Only the store's own connections
// keep statements; on any other this prepares afresh. The statement is lent
// for this object's lifetime and reset (finish) when it ends, so read its rows
// before then; a second lender of the same text meanwhile gets one of its own.
class PreparedStatement
{
public:
    PreparedStatement(QSqlDatabase db, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;

    // False, with the driver's message in error(), when the SQL is refused.
    bool isValid() const { return m_valid; }
    QString error() const { return m_error; }
    // Binds the values in order and runs; throws ServiceFault as runQuery does.
    QSqlQuery &exec(const QVariantList &values = {});
    QSqlQuery &query() { return m_query; }

private:
    QSqlQuery m_query;
    QString m_sql;
    QPointer<QObject> m_cache; // where the statement goes back to; null when it was not lent
    bool m_valid = false;
    QString m_error;
};

// The columns of one row and their values, in the order they are written.
using ColumnValues = QList<std::pair<QString, QVariant>>;
// INSERT of a new row; UPDATE of the row whose keyColumn holds key.
QSqlQuery insertRow(QSqlDatabase db, const QString &table, const ColumnValues &values);
QSqlQuery updateRow(QSqlDatabase db, const QString &table, const ColumnValues &values, const QString &keyColumn,
                    const QVariant &key);

class Decimal;
// The value of a KURUS_SUM column as an exact amount in lira (0 for NULL).
Decimal kurusFromSql(const QVariant &value);
