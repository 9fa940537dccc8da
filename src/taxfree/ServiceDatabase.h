#pragma once

// The direct connection to the service's database that the refund-table,
// summary and ERP windows use. Two kinds of database stand behind it:
//
// - the local service's SQLite file, opened with the file attached as schema
//   "dbo", so "dbo."-qualified statements run unchanged;
// - the real server's SQL Server, through ODBC (FreeTDS) and Qt's QODBC.
//
// Statements keep to a subset both understand; the few places where the two
// differ are asked of dialectText(). Every value is bound, never pasted into
// the text. Failures throw DatabaseError, which the service-call helper shows.

#include "SharedError.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

struct DatabaseSettings
{
    QString driver;   // "QSQLITE" or "QODBC"
    QString host;     // ODBC: server address
    int port = 0;     // ODBC: 0 for the driver's default
    QString name;     // SQLite: the service's database file; ODBC: the database
    QString user;     // ODBC only
    QString password; // ODBC only; from the keychain or QELT_DB_PASSWORD

    // The db-* settings of this run and the db-password secret.
    static DatabaseSettings fromAppSettings();
    // The ODBC connection text for FreeTDS (without user and password, which
    // the driver is given apart).
    QString odbcConnectionText() const;
};

class DatabaseError : public SharedError
{
public:
    using SharedError::SharedError;
};

class ServiceDatabase
{
public:
    enum class Dialect { SQLite, SqlServer };
    // The statements whose text differs between the two databases.
    enum class Text {
        BeginWrite,   // a transaction that holds the write lock from its first statement
        Commit,
        Rollback,
        LockedMaxSummaryNo, // highest summary number, read under the write lock
    };

    explicit ServiceDatabase(const DatabaseSettings &settings = DatabaseSettings::fromAppSettings());
    ~ServiceDatabase();
    ServiceDatabase(const ServiceDatabase &) = delete;
    ServiceDatabase &operator=(const ServiceDatabase &) = delete;

    Dialect dialect() const { return m_dialect; }
    QString dialectText(Text text) const;

    // Runs one statement with its values bound in order ("?" placeholders) or
    // by name (":Name" placeholders, values as a QVariantMap). The query is
    // positioned before its first row.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {});
    QSqlQuery exec(const QString &sql, const QVariantMap &values);
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    // One unit of work: begun with the write lock, rolled back unless
    // commit() is reached (an exception on the way leaves nothing half done).
    class Transaction
    {
    public:
        explicit Transaction(ServiceDatabase &db);
        ~Transaction();
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;
        void commit();

    private:
        ServiceDatabase &m_db;
        bool m_open = false;
    };

private:
    void open(const DatabaseSettings &settings);
    [[noreturn]] void fail(const QSqlQuery &query) const;

    QString m_connectionName;
    Dialect m_dialect = Dialect::SQLite;
};
