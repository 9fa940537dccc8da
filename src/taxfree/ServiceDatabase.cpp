/*
 * Opens one named Qt SQL connection per ServiceDatabase and runs every statement on it. The
 * connection is either an in-memory SQLite database with the service's file attached as dbo, or an
 * ODBC connection built from the settings. Both exec overloads prepare, bind and run the
 * statement, and throw DatabaseError through fail() on any error. The connection name, drawn from
 * a process-wide counter in the constructor, is the only state the methods share: each query looks
 * the connection up by it, and the destructor closes and removes it. dialectText supplies the
 * wording that differs between the two databases, and Transaction uses it to begin, commit or roll
 * back on the same connection.
 */
#include "ServiceDatabase.h"

#include "AppSettings.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");
const QString kOdbcDriver = QStringLiteral("QODBC");

// ODBC connection values in braces when they hold a separator; a closing
// brace inside is doubled, so a value never ends the attribute early.
QString odbcValue(const QString &value)
{
    // A plain value passes through unchanged; one with ';', a brace, or leading or trailing
    // whitespace is wrapped, so "a;b}" becomes "{a;b}}}".
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1Char('}'), QStringLiteral("}}"));
    return QLatin1Char('{') + escaped + QLatin1Char('}');
}

// Qt's connection registry is keyed by name, so each instance needs its own: the atomic counter
// yields service-db-0, service-db-1 and so on, even when instances are created on several threads.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("service-db-%1").arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DatabaseSettings DatabaseSettings::fromAppSettings()
{
    const AppSettings &settings = appSettings();
    DatabaseSettings s;
    s.driver = settings.value(AppSettings::DbDriver).trimmed();
    s.host = settings.value(AppSettings::DbHost).trimmed();
    // A port that is not a number becomes 0, which odbcConnectionText reads as the driver's
    // default.
    s.port = settings.value(AppSettings::DbPort).trimmed().toInt();
    s.name = settings.value(AppSettings::DbName).trimmed();
    s.user = settings.value(AppSettings::DbUser).trimmed();
    // A file database has no password; the keychain is asked only when one is used.
    if (s.driver != kSqliteDriver)
        s.password = settings.secret(AppSettings::DbPasswordSecret);
    return s;
}

QString DatabaseSettings::odbcConnectionText() const
{
    QString text = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;DATABASE=%2;TDS_Version=7.4;ClientCharset=UTF-8")
                       .arg(odbcValue(host), odbcValue(name));
    // Host "srv", name "Tax" and port 5000 give "...;SERVER=srv;DATABASE=Tax;...;PORT=5000"; port
    // 0 adds no PORT attribute.
    if (port > 0)
        text += QStringLiteral(";PORT=%1").arg(port);
    return text;
}

ServiceDatabase::ServiceDatabase(const DatabaseSettings &settings) : m_connectionName(nextConnectionName())
{
    // open() throws DatabaseError on every failure path, so a constructed ServiceDatabase always
    // has its connection open.
    open(settings);
}

ServiceDatabase::~ServiceDatabase()
{
    {
        // The handle lives in its own scope so that it is released before removeDatabase; Qt keeps
        // a connection in use while any QSqlDatabase copy of it exists. Passing false looks the
        // connection up without reopening it.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

void ServiceDatabase::open(const DatabaseSettings &settings)
{
    if (settings.driver == kSqliteDriver) {
        m_dialect = Dialect::SQLite;
        // ATTACH would quietly create an empty file: a wrong path is an error.
        if (settings.name.isEmpty() || !QFileInfo(settings.name).isFile())
            throw DatabaseError(QStringLiteral("Veritabanı dosyası bulunamadı: %1 (ayar: db-name)").arg(settings.name));
        QSqlDatabase db = QSqlDatabase::addDatabase(kSqliteDriver, m_connectionName);
        // The main database is an empty in-memory one, and the real file becomes schema dbo, so
        // names such as dbo.COMPENDIUM resolve as they do on SQL Server.
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (!db.open())
            throw DatabaseError(QStringLiteral("Veritabanına bağlanılamadı: ") + db.lastError().text());
        // The path is bound as a value, so quotes or spaces in it need no escaping.
        exec(QStringLiteral("ATTACH DATABASE ? AS dbo"), QVariantList{settings.name});
        // The service writes the same file; wait for its locks instead of failing.
        exec(QStringLiteral("PRAGMA busy_timeout=10000"));
        return;
    }
    if (settings.driver == kOdbcDriver) {
        m_dialect = Dialect::SqlServer;
        // The plugin is checked before addDatabase, so a missing QODBC gives its own message
        // instead of a generic open failure.
        if (!QSqlDatabase::isDriverAvailable(kOdbcDriver))
            throw DatabaseError(QStringLiteral("ODBC veritabanı sürücüsü (QODBC) kurulu değil."));
        QSqlDatabase db = QSqlDatabase::addDatabase(kOdbcDriver, m_connectionName);
        // QODBC takes the whole connection text as the database name; user and password are set
        // apart and never enter that text.
        db.setDatabaseName(settings.odbcConnectionText());
        db.setUserName(settings.user);
        db.setPassword(settings.password);
        if (!db.open())
            throw DatabaseError(QStringLiteral("Veritabanına bağlanılamadı: ") + db.lastError().text());
        return;
    }
    // Any other driver value, including an empty one, is rejected here.
    throw DatabaseError(QStringLiteral("Desteklenmeyen veritabanı sürücüsü: %1 (QSQLITE veya QODBC)").arg(settings.driver));
}

QString ServiceDatabase::dialectText(Text text) const
{
    const bool lite = m_dialect == Dialect::SQLite;
    switch (text) {
    case Text::BeginWrite:
        // SQLite takes the write lock at once; SQL Server locks as it goes
        // and the statements that must serialise ask for it (below).
        return lite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN TRANSACTION");
    case Text::Commit:
        return lite ? QStringLiteral("COMMIT") : QStringLiteral("COMMIT TRANSACTION");
    case Text::Rollback:
        return lite ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TRANSACTION");
    case Text::LockedMaxSummaryNo:
        // UPDLOCK with HOLDLOCK keeps the range locked until the transaction ends, so two writers
        // cannot read the same maximum; on SQLite the lock taken by BEGIN IMMEDIATE already does
        // this.
        return lite ? QStringLiteral("SELECT MAX(CompendiumNo) FROM dbo.COMPENDIUM")
                    : QStringLiteral("SELECT MAX(CompendiumNo) FROM dbo.COMPENDIUM WITH (UPDLOCK, HOLDLOCK)");
    }
    // Reached only for a Text value outside the enum.
    return {};
}

void ServiceDatabase::fail(const QSqlQuery &query) const
{
    const QSqlError error = query.lastError();
    // The database's own message is preferred because it names the failing object; the combined Qt
    // text is the fallback when the driver gives none.
    QString detail = error.databaseText().trimmed();
    if (detail.isEmpty())
        detail = error.text().trimmed();
    throw DatabaseError(QStringLiteral("Veritabanı hatası: ") + detail);
}

QSqlQuery ServiceDatabase::exec(const QString &sql, const QVariantList &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(sql))
        fail(query);
    // Positional binding follows list order, so the values must be in the order of the "?"
    // placeholders.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(query);
    return query;
}

QSqlQuery ServiceDatabase::exec(const QString &sql, const QVariantMap &values)
{
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(sql))
        fail(query);
    // Keys are given without the colon: key "No" binds ":No".
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec())
        fail(query);
    return query;
}

QVariant ServiceDatabase::scalar(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = exec(sql, values);
    // next() moves onto the first row, because exec leaves the query before it.
    return query.next() ? query.value(0) : QVariant();
}

ServiceDatabase::Transaction::Transaction(ServiceDatabase &db) : m_db(db)
{
    // If BEGIN throws, the constructor does not complete and no rollback is attempted for a
    // transaction that never started.
    m_db.exec(m_db.dialectText(Text::BeginWrite));
    m_open = true;
}

ServiceDatabase::Transaction::~Transaction()
{
    if (!m_open)
        return;
    // A destructor must not throw, so it uses a raw QSqlQuery instead of exec(), which throws on
    // failure; the result is ignored.
    QSqlQuery query(QSqlDatabase::database(m_db.m_connectionName, false));
    query.exec(m_db.dialectText(Text::Rollback)); // nothing more to do when this fails too
}

void ServiceDatabase::Transaction::commit()
{
    m_db.exec(m_db.dialectText(Text::Commit));
    // m_open is cleared only after COMMIT succeeds; if COMMIT throws, the destructor still rolls
    // back.
    m_open = false;
}
