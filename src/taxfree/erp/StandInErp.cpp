/*
 * Stores posted ERP documents in a local SQLite file through Qt SQL. Each StandInErp owns one
 * named connection: login() opens the file and creates both tables, disconnect() closes and
 * unregisters it, and newDataObject() hands out data objects that carry only that connection name
 * plus kind, firm and period. A data object gathers header fields and per-line field maps in
 * memory until post(), which validates them and writes one DOCUMENTS row and one LINES row per
 * line in a single transaction. Settings flags can make every login or every post fail with a
 * message.
 */
#include "StandInErp.h"

#include "AppSettings.h"
#include "Money.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Each StandInErp gets its own name (standin-erp-0, standin-erp-1, ...), so two instances never
// share an entry in the QSqlDatabase registry; the atomic counter keeps names distinct even when
// instances are made on several threads.
QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("standin-erp-%1").arg(counter.fetchAndAddRelaxed(1));
}

// Both statements use IF NOT EXISTS, so reopening a file that already holds data keeps it. Amounts
// are stored as text, and Header and Fields keep the whole field maps as compact JSON beside the
// columns copied out of them.
const char *const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS DOCUMENTS (Reference INTEGER PRIMARY KEY AUTOINCREMENT, Kind INTEGER NOT NULL, "
    "Firm INTEGER NOT NULL, Period INTEGER NOT NULL, Number TEXT NOT NULL, DocNumber TEXT NOT NULL DEFAULT '', "
    "DocDate TEXT NOT NULL DEFAULT '', Notes TEXT NOT NULL DEFAULT '', Header TEXT NOT NULL, PostedAt TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS LINES (Reference INTEGER NOT NULL REFERENCES DOCUMENTS (Reference) ON DELETE CASCADE, "
    "LineNo INTEGER NOT NULL, Sign INTEGER, GlCode TEXT NOT NULL DEFAULT '', Debit TEXT NOT NULL DEFAULT '0.00', "
    "Credit TEXT NOT NULL DEFAULT '0.00', MasterCode TEXT NOT NULL DEFAULT '', Price TEXT NOT NULL DEFAULT '0.00', "
    "Description TEXT NOT NULL DEFAULT '', Fields TEXT NOT NULL, PRIMARY KEY (Reference, LineNo))",
};

// Dates become ISO yyyy-MM-dd text; every other value goes through QJsonValue::fromVariant.
QJsonObject toJson(const QVariantMap &fields)
{
    QJsonObject json;
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        const QVariant &v = it.value();
        if (v.typeId() == QMetaType::QDate)
            json.insert(it.key(), v.toDate().toString(Qt::ISODate));
        else
            json.insert(it.key(), QJsonValue::fromVariant(v));
    }
    return json;
}

// A missing field is stored as empty text (a null QString would bind as NULL).
QString textOf(const QVariant &value)
{
    const QString text = value.toString();
    return text.isNull() ? QStringLiteral("") : text;
}

// Reads the variant as a double and builds a Decimal from it with 2 as the second argument; a
// missing or non-numeric value reads as 0.0.
Decimal amountOf(const QVariant &value)
{
    return Decimal::fromDouble(value.toDouble(), 2);
}

// One document under construction for a fixed kind, firm and period. It holds no database handle,
// only the connection name, which it looks up on each post or delete.
class StandInDataObject : public IErpDataObject
{
public:
    StandInDataObject(QString connection, int kind, int firm, int period, bool refusePost)
        : m_connection(std::move(connection)), m_kind(kind), m_firm(firm), m_period(period), m_refusePost(refusePost)
    {
    }

    // Clears errors too. post() writes INTERNAL_REFERENCE and NUMBER back into the header, so
    // without newRecord() a second post() would store that same NUMBER again.
    void newRecord() override
    {
        m_header.clear();
        m_lines.clear();
        m_errors.clear();
        m_description.clear();
    }
    void setField(const QString &name, const QVariant &value) override { m_header.insert(name, value); }
    QVariant field(const QString &name) const override { return m_header.value(name); }
    void appendLine() override { m_lines.append(QVariantMap()); }
    int lineCount() const override { return int(m_lines.size()); }
    // Lines are 0-based and must first exist through appendLine(); a call for any other index is
    // ignored.
    void setLineField(int line, const QString &name, const QVariant &value) override
    {
        if (line >= 0 && line < m_lines.size())
            m_lines[line].insert(name, value);
    }
    QStringList validationErrors() const override { return m_errors; }
    QString errorDescription() const override { return m_description; }

    bool post() override
    {
        m_errors.clear();
        m_description.clear();
        if (m_refusePost) {
            m_description = QStringLiteral("Deneme ERP'si kayıtları kabul etmiyor (erp-refuse-post).");
            return false;
        }
        validate();
        if (!m_errors.isEmpty())
            return false;
        // Looked up by name without opening. After disconnect() the name is unregistered,
        // transaction() returns false and the driver's message becomes the description.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.transaction())
            return failed(db.lastError().text());
        QSqlQuery q(db);
        // Counted inside the transaction, per kind and firm only, not per period.
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM DOCUMENTS WHERE Kind = ? AND Firm = ?"));
        q.addBindValue(m_kind);
        q.addBindValue(m_firm);
        if (!q.exec() || !q.next())
            return rollback(db, q);
        // An empty NUMBER or "~" asks for the next number: with 3 rows already stored for this
        // kind and firm it becomes 00000004 (count + 1, zero-padded to 8 digits). Any other given
        // number is stored as it is.
        QString number = m_header.value(QStringLiteral("NUMBER")).toString();
        if (number.isEmpty() || number == QLatin1String("~"))
            number = QStringLiteral("%1").arg(q.value(0).toInt() + 1, 8, 10, QLatin1Char('0'));
        q.prepare(QStringLiteral("INSERT INTO DOCUMENTS (Kind, Firm, Period, Number, DocNumber, DocDate, Notes, Header, PostedAt) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Bound in column order. textOf turns missing fields into empty text for the NOT NULL
        // columns; an absent or invalid DATE also ends up as empty text.
        for (const QVariant &v : QVariantList{m_kind, m_firm, m_period, number, textOf(m_header.value(QStringLiteral("DOC_NUMBER"))),
                                              textOf(m_header.value(QStringLiteral("DATE")).toDate().toString(Qt::ISODate)),
                                              textOf(m_header.value(QStringLiteral("NOTES1"))),
                                              QString::fromUtf8(QJsonDocument(toJson(m_header)).toJson(QJsonDocument::Compact)),
                                              QDateTime::currentDateTime().toString(Qt::ISODate)})
            q.addBindValue(v);
        if (!q.exec())
            return rollback(db, q);
        // The AUTOINCREMENT key of the new row; every line row refers to it.
        const qint64 reference = q.lastInsertId().toLongLong();
        for (int i = 0; i < m_lines.size(); ++i) {
            const QVariantMap &line = m_lines.at(i);
            q.prepare(QStringLiteral("INSERT INTO LINES (Reference, LineNo, Sign, GlCode, Debit, Credit, MasterCode, Price, Description, Fields) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
            // LineNo counts from 1. SIGN is bound as given, so a missing SIGN stores NULL; PRICE
            // is read at 6 places and written as text at 2.
            for (const QVariant &v :
                 QVariantList{reference, i + 1, line.value(QStringLiteral("SIGN")), textOf(line.value(QStringLiteral("GL_CODE"))),
                              amountOf(line.value(QStringLiteral("DEBIT"))).toText(2),
                              amountOf(line.value(QStringLiteral("CREDIT"))).toText(2),
                              textOf(line.value(QStringLiteral("MASTER_CODE"))),
                              Decimal::fromDouble(line.value(QStringLiteral("PRICE")).toDouble(), 6).toText(2),
                              textOf(line.value(QStringLiteral("DESCRIPTION"))),
                              QString::fromUtf8(QJsonDocument(toJson(line)).toJson(QJsonDocument::Compact))})
                q.addBindValue(v);
            if (!q.exec())
                return rollback(db, q);
        }
        if (!db.commit())
            return failed(db.lastError().text());
        // Written back only after commit, so the caller reads the stored reference and number
        // through field().
        m_header.insert(QStringLiteral("INTERNAL_REFERENCE"), reference);
        m_header.insert(QStringLiteral("NUMBER"), number);
        return true;
    }

    // Deletes only when the reference belongs to this object's kind and firm; an unknown reference
    // or one of another kind or firm changes nothing and reports not found.
    bool deleteByReference(int reference) override
    {
        m_errors.clear();
        m_description.clear();
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("DELETE FROM DOCUMENTS WHERE Reference = ? AND Kind = ? AND Firm = ?"));
        q.addBindValue(reference);
        q.addBindValue(m_kind);
        q.addBindValue(m_firm);
        if (!q.exec())
            return failed(q.lastError().text());
        if (q.numRowsAffected() != 1)
            return failed(QStringLiteral("%1 referanslı belge bulunamadı.").arg(reference));
        q.prepare(QStringLiteral("DELETE FROM LINES WHERE Reference = ?"));
        q.addBindValue(reference);
        q.exec();
        return true;
    }

private:
    void validate()
    {
        if (m_lines.isEmpty())
            m_errors << QStringLiteral("Belgede satır yok.");
        if (m_kind == 26) {
            Decimal debit, credit;
            for (int i = 0; i < m_lines.size(); ++i) {
                const QVariantMap &line = m_lines.at(i);
                if (line.value(QStringLiteral("GL_CODE")).toString().trimmed().isEmpty())
                    m_errors << QStringLiteral("%1. satırın hesap kodu boş.").arg(i + 1);
                debit += amountOf(line.value(QStringLiteral("DEBIT")));
                credit += amountOf(line.value(QStringLiteral("CREDIT")));
            }
            if (debit != credit)
                m_errors << QStringLiteral("Fiş borç (%1) ve alacak (%2) toplamları tutmuyor.").arg(debit.toText(2), credit.toText(2));
        } else if (m_kind == 19) {
            if (m_header.value(QStringLiteral("ARP_CODE")).toString().trimmed().isEmpty())
                m_errors << QStringLiteral("Cari hesap kodu boş.");
            for (int i = 0; i < m_lines.size(); ++i) {
                if (m_lines.at(i).value(QStringLiteral("MASTER_CODE")).toString().trimmed().isEmpty())
                    m_errors << QStringLiteral("%1. satırın hizmet kodu boş.").arg(i + 1);
            }
        }
    }

    // Returns false, so every failure path can end in return failed(...).
    bool failed(const QString &text)
    {
        m_description = text;
        return false;
    }

    // Takes the failing statement's message before rolling back, so the reported text is that
    // statement's error.
    bool rollback(QSqlDatabase &db, const QSqlQuery &q)
    {
        const QString text = q.lastError().text();
        db.rollback();
        return failed(text);
    }

    QString m_connection;
    int m_kind;
    int m_firm;
    int m_period;
    bool m_refusePost;
    QVariantMap m_header;
    QList<QVariantMap> m_lines;
    QStringList m_errors;
    QString m_description;
};

} // namespace

// The path is trimmed, so a setting of only spaces counts as unset and login() then fails with the
// not-configured message.
std::unique_ptr<IErpApplication> createErpApplication()
{
    const AppSettings &s = appSettings();
    return std::make_unique<StandInErp>(
        StandInErpSettings{s.value(AppSettings::ErpDatabase).trimmed(), s.flag(AppSettings::ErpRefuseLogin), s.flag(AppSettings::ErpRefusePost)});
}

StandInErp::StandInErp(StandInErpSettings settings) : m_settings(std::move(settings)), m_connection(nextConnectionName())
{
}

StandInErp::~StandInErp()
{
    disconnect();
}

// Safe to repeat: the connection is closed and removed only while the name is registered. Data
// objects keep the name, so they cannot post again until a new login registers it.
void StandInErp::disconnect()
{
    m_loggedIn = false;
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool StandInErp::openFile()
{
    if (m_settings.file.isEmpty()) {
        m_lastError = QStringLiteral("ERP dosyası ayarlanmamış (erp-db).");
        return false;
    }
    // Creates the folder for a new file; SQLite creates the file itself on open.
    QDir().mkpath(QFileInfo(m_settings.file).absolutePath());
    {
        // The handle lives in its own block so that it is destroyed before disconnect() calls
        // removeDatabase(), which warns while a QSqlDatabase for that name still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_settings.file);
        if (db.open()) {
            QSqlQuery q(db);
            // busy_timeout makes SQLite wait up to 10 s for a lock held by another connection.
            // foreign_keys, off by default per SQLite connection, must be on for the LINES cascade
            // to apply. The first failing statement skips the rest, and its error is reported.
            bool ok = q.exec(QStringLiteral("PRAGMA busy_timeout=10000")) && q.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
            for (const char *statement : kSchema)
                ok = ok && q.exec(QString::fromLatin1(statement));
            if (ok)
                return true;
            m_lastError = QStringLiteral("ERP dosyası hazırlanamadı: ") + q.lastError().text();
        } else {
            m_lastError = QStringLiteral("ERP dosyası açılamadı: ") + db.lastError().text();
        }
    }
    // Any failure unregisters the connection, leaving the object logged out.
    disconnect();
    return false;
}

// Drops any earlier connection first, so a second login reopens the file; the password is ignored
// and any user name is accepted.
bool StandInErp::login(const QString &userName, const QString &password, int firmNr, int periodNr)
{
    Q_UNUSED(password) // the stand-in has no users of its own
    disconnect();
    m_lastError.clear();
    if (m_settings.refuseLogin) {
        m_lastError = QStringLiteral("ERP girişi reddedildi: %1 kullanıcısı %2 numaralı firmaya bağlanamadı.").arg(userName).arg(firmNr);
        return false;
    }
    if (!openFile())
        return false;
    // Firm and period change only on success; data objects made afterwards copy them from here.
    m_loggedIn = true;
    m_firm = firmNr;
    m_period = periodNr;
    return true;
}

std::unique_ptr<IErpDataObject> StandInErp::newDataObject(int kind)
{
    // No data object until a login has succeeded.
    if (!m_loggedIn)
        return nullptr;
    return std::make_unique<StandInDataObject>(m_connection, kind, m_firm, m_period, m_settings.refusePost);
}
