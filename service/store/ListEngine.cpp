#include "ListEngine.h"

#include "ServiceFault.h"
#include "Store.h"

#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlField>
#include <QSqlResult>
#include <QSqlQuery>
#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <sqlite3.h>

namespace {

QString columnText(const ListField &field)
{
    return field.type == ListFieldType::Text ? field.sql : QStringLiteral("CAST(%1 AS TEXT)").arg(field.sql);
}

const ListField &gridColumn(const ListDefinition &list, int id, const char *role)
{
    if (id < 0 || id >= list.columns.size())
        throw ServiceFault(QStringLiteral("%1 listesinde %2 kolonu yok: %3")
                               .arg(list.name, QString::fromUtf8(role))
                               .arg(id));
    return list.columns.at(id);
}

// A value of the given field as it is bound; refuses what the field cannot hold.
QVariant typedValue(const ListField &field, const QString &fieldName, const QString &text)
{
    const QString value = text.trimmed();
    switch (field.type) {
    case ListFieldType::Integer: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (!ok)
            throw ServiceFault(QStringLiteral("%1 için sayı bekleniyor: %2").arg(fieldName, text));
        return number;
    }
    case ListFieldType::Real: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            throw ServiceFault(QStringLiteral("%1 için sayı bekleniyor: %2").arg(fieldName, text));
        return number;
    }
    case ListFieldType::Date: {
        // "yyyy-mm-dd hh:mm:ss.zzz" or just the day; compared by day.
        const QDate day = QDate::fromString(value.left(10), QStringLiteral("yyyy-MM-dd"));
        if (!day.isValid())
            throw ServiceFault(QStringLiteral("%1 için tarih bekleniyor: %2").arg(fieldName, text));
        return day.toString(QStringLiteral("yyyy-MM-dd"));
    }
    case ListFieldType::Text:
        break;
    }
    return text;
}

QString daySql(const ListField &field)
{
    return QStringLiteral("substr(%1, 1, 10)").arg(field.sql);
}

} // namespace

ListDefinition &ListDefinition::column(const QString &sql, ListFieldType type)
{
    columns.append({sql, type});
    return *this;
}

ListDefinition &ListDefinition::allow(const QString &fieldName, const QString &sql, ListFieldType type)
{
    whereFields.insert(fieldName.trimmed().toUpper(), {sql, type});
    return *this;
}

QString ListEngine::escapeLike(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}

ListCondition ListEngine::whereCondition(const ListField &field, const QString &fieldName, const QString &op,
                                         const QString &dataType, const QString &value)
{
    const QString type = dataType.trimmed().toUpper();
    if (!type.isEmpty() && type != QLatin1String("STRING") && type != QLatin1String("INTEGER"))
        throw ServiceFault(QStringLiteral("Bilinmeyen veri tipi: %1").arg(dataType));

    const QString comparison = op.trimmed().toUpper();
    if (comparison == QLatin1String("LIKE")) {
        // The client either sends the bare text or wraps it in "%…%"; both
        // mean "contains", and any other wildcard is taken literally.
        QString text = value.trimmed();
        if (text.size() >= 2 && text.startsWith(QLatin1Char('%')) && text.endsWith(QLatin1Char('%')))
            text = text.mid(1, text.size() - 2);
        return {QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(columnText(field)),
                {QLatin1Char('%') + escapeLike(text) + QLatin1Char('%')}};
    }
    static const QStringList operators = {QStringLiteral("="), QStringLiteral(">="), QStringLiteral("<="),
                                          QStringLiteral("<>")};
    if (!operators.contains(comparison))
        throw ServiceFault(QStringLiteral("Bilinmeyen koşul: %1").arg(op));
    const QString left = field.type == ListFieldType::Date ? daySql(field) : field.sql;
    return {QStringLiteral("%1 %2 ?").arg(left, comparison), {typedValue(field, fieldName, value)}};
}

namespace {

// The WHERE of a list request: the list's own condition, the handler's, the
// search text, the where column and the where list.
struct Filter
{
    QStringList conditions;
    QVariantList values;

    void add(const ListCondition &condition)
    {
        conditions.append(QLatin1Char('(') + condition.sql + QLatin1Char(')'));
        values.append(condition.values);
    }
    QString sql() const
    {
        return conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
};

Filter filterOf(const ListDefinition &list, const TListSearchParams &params, const QList<ListCondition> &extra)
{
    Filter filter;
    if (!list.baseWhere.isEmpty())
        filter.conditions.append(QLatin1Char('(') + list.baseWhere + QLatin1Char(')'));
    for (const ListCondition &condition : extra)
        filter.add(condition);

    const QString likeText = params.LikeCondition.trimmed();
    if (params.LikeColumnID >= 0 && !likeText.isEmpty()) {
        const ListField &field = gridColumn(list, params.LikeColumnID, "arama");
        const QString escaped = ListEngine::escapeLike(likeText);
        QString pattern;
        switch (params.LikeType) {
        case 0: pattern = QLatin1Char('%') + escaped + QLatin1Char('%'); break;
        case 1: pattern = escaped + QLatin1Char('%'); break;
        case 2: pattern = QLatin1Char('%') + escaped; break;
        default: throw ServiceFault(QStringLiteral("Bilinmeyen arama tipi: %1").arg(params.LikeType));
        }
        filter.add({QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(columnText(field)), {pattern}});
    }

    // A where column without a value is no filter: the list windows send
    // their column with an empty condition when the caller set none.
    if (params.WhereColumnID >= 0 && !params.WhereCondition.trimmed().isEmpty()) {
        const ListField &field = gridColumn(list, params.WhereColumnID, "filtre");
        filter.add(ListEngine::whereCondition(field, QString::number(params.WhereColumnID), QStringLiteral("="), QString(),
                                              params.WhereCondition));
    }

    for (const TWhereRecord &item : params.WhereList) {
        const auto found = list.whereFields.constFind(item.WhereFieldName.trimmed().toUpper());
        if (found == list.whereFields.constEnd())
            throw ServiceFault(QStringLiteral("%1 listesinde bu alana göre süzülemez: %2").arg(list.name, item.WhereFieldName));
        filter.add(ListEngine::whereCondition(*found, item.WhereFieldName, item.WhereCondition, item.WhereFieldDataType,
                                              item.WhereFieldValue));
    }
    return filter;
}

// The expressions of a tie-breaker such as "M.LeavingTime, M.InvoiceId".
QStringList tieParts(const QString &tieBreaker);

// The order column, then the tie-breaker in the same direction, so that a
// descending list is the ascending one reversed and one index serves both.
struct Ordering
{
    QString expression;
    QStringList ties;
    bool descending = false;

    QString direction() const { return descending ? QStringLiteral("DESC") : QStringLiteral("ASC"); }
    QString clause() const
    {
        QString sql = QStringLiteral(" ORDER BY %1 %2").arg(expression, direction());
        for (const QString &tie : ties)
            sql += QStringLiteral(", %1 %2").arg(tie, direction());
        return sql;
    }
};

Ordering orderingOf(const ListDefinition &list, const TListSearchParams &params)
{
    const int column = params.OrderByColumnID < 0 ? 0 : params.OrderByColumnID;
    Ordering ordering;
    const ListField &field = gridColumn(list, column, "sıralama");
    // Texts (names above all) in Turkish order, as the real server sorts them.
    ordering.expression =
        field.type == ListFieldType::Text ? QStringLiteral("(%1) COLLATE TURKISH").arg(field.sql) : field.sql;
    ordering.ties = tieParts(list.tieBreaker);
    ordering.descending = params.OrderBySortType.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    return ordering;
}

// Rows are 1-based and inclusive; 0 to 0 is the whole list.
struct RowRange
{
    qint64 offset = 0;
    qint64 limit = -1; // -1: the whole list

    bool whole() const { return limit < 0; }
};

RowRange rangeOf(const TListSearchParams &params)
{
    if (params.RecordFrom == 0 && params.RecordTo == 0)
        return {};
    if (params.RecordFrom < 1 || params.RecordTo < params.RecordFrom)
        throw ServiceFault(QStringLiteral("Geçersiz kayıt aralığı: %1 - %2").arg(params.RecordFrom).arg(params.RecordTo));
    return {qint64(params.RecordFrom) - 1, qint64(params.RecordTo) - params.RecordFrom + 1};
}

// The statement's own SQLite handle; null with another driver.
sqlite3_stmt *statementHandle(const QSqlQuery &query)
{
    const QSqlResult *result = query.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0)
        return nullptr;
    return *static_cast<sqlite3_stmt *const *>(handle.constData());
}

bool bindDirect(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    if (value.isNull())
        return sqlite3_bind_null(stmt, index) == SQLITE_OK;
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(stmt, index, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
        return sqlite3_bind_double(stmt, index, value.toDouble()) == SQLITE_OK;
    case QMetaType::QString: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
    default:
        return false; // the driver's own conversions
    }
}

} // namespace

QVariant ListEngine::storedValue(sqlite3_stmt *stmt, int i)
{
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qlonglong(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    default: {
        const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    }
}

namespace {

using ListEngine::storedValue;

// A page's rows as a ListRows.
class RowsCollector : public RowSink
{
public:
    void start(const QStringList &columns) override
    {
        m_page = ListRows{columns, {}};
        m_textAbove.assign(size_t(columns.size()), std::nullopt);
    }

    void row(sqlite3_stmt *stmt) override
    {
        const int columns = int(m_page.columns.size());
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i) {
            // A text the row above had in the same column (a customer's name,
            // a country) shares that row's string instead of being converted again.
            std::optional<std::string> &above = m_textAbove[size_t(i)]; // empty: the row above had no text there
            if (sqlite3_column_type(stmt, i) != SQLITE_TEXT) {
                above.reset();
                row.append(storedValue(stmt, i));
                continue;
            }
            const std::string_view text(reinterpret_cast<const char *>(sqlite3_column_text(stmt, i)),
                                        size_t(sqlite3_column_bytes(stmt, i)));
            if (above && *above == text) {
                row.append(m_page.rows.last().at(i));
                continue;
            }
            above.emplace(text);
            row.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
        }
        m_page.rows.append(std::move(row));
    }

    void row(const QVariantList &values) override { m_page.rows.append(values.first(m_page.columns.size())); }

    ListRows take() { return std::move(m_page); }

private:
    ListRows m_page;
    std::vector<std::optional<std::string>> m_textAbove;
};

QStringList columnNames(sqlite3_stmt *stmt)
{
    QStringList names;
    const int columns = sqlite3_column_count(stmt);
    names.reserve(columns);
    for (int i = 0; i < columns; ++i)
        names.append(QString::fromUtf8(sqlite3_column_name(stmt, i)));
    return names;
}

// The page's rows read straight from SQLite, in UTF-8: the driver's own
// stepping converts every text to UTF-16 inside SQLite and copies each row
// twice on the way. False when the statement or a value is not one we bind
// ourselves (the driver then runs it); nothing has reached the sink then.
bool stepDirect(QSqlQuery &q, const QVariantList &values, const ListDefinition &list, RowSink &sink)
{
    sqlite3_stmt *stmt = statementHandle(q);
    if (!stmt || sqlite3_bind_parameter_count(stmt) != values.size())
        return false;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (!bindDirect(stmt, int(i) + 1, values.at(i))) {
            sqlite3_clear_bindings(stmt);
            return false;
        }
    }
    sink.start(columnNames(stmt));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        sink.row(stmt);
    const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(stmt)));
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    // A statement cut short (out of time) must not pass for a shorter list.
    if (!error.isNull())
        throw ServiceFault(QStringLiteral("Liste sorgusu yarıda kaldı (%1): %2").arg(list.name, error));
    return true;
}

void execute(PreparedStatement &statement, const QVariantList &values, const ListDefinition &list, RowSink &sink)
{
    QSqlQuery &q = statement.query();
    if (stepDirect(q, values, list, sink))
        return;
    for (qsizetype i = 0; i < values.size(); ++i)
        q.bindValue(int(i), values.at(i));
    if (!q.exec())
        throw ServiceFault(QStringLiteral("Liste sorgusu çalışmadı (%1): %2").arg(list.name, q.lastError().text()));
    const QSqlRecord shape = q.record();
    QStringList names;
    for (int i = 0; i < shape.count(); ++i)
        names.append(shape.fieldName(i));
    sink.start(names);
    while (q.next()) {
        QVariantList row;
        row.reserve(shape.count());
        for (int i = 0; i < shape.count(); ++i)
            row.append(q.value(i));
        sink.row(row);
    }
    // A statement cut short (out of time) must not pass for a shorter list.
    if (q.lastError().isValid())
        throw ServiceFault(QStringLiteral("Liste sorgusu yarıda kaldı (%1): %2").arg(list.name, q.lastError().text()));
}

// --- The parts of a list's SELECT ---------------------------------------

// A token outside parentheses: a word (upper-cased; names with dots are one
// word), or a parenthesised group, a quoted text or name, or a sign (no word).
struct Token
{
    qsizetype begin = 0;
    qsizetype end = 0;
    QString word;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('.');
}

// Empty when quotes or brackets do not close.
std::optional<QList<Token>> topLevelTokens(const QString &sql)
{
    QList<Token> tokens;
    const qsizetype n = sql.size();
    int depth = 0;
    qsizetype groupStart = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const qsizetype start = i;
        QChar close;
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`'))
            close = c;
        else if (c == QLatin1Char('['))
            close = QLatin1Char(']');
        if (!close.isNull()) {
            // A doubled quote inside a quoted text is the quote itself.
            for (++i;; ++i) {
                if (i >= n)
                    return std::nullopt;
                if (sql.at(i) == close) {
                    if (close != QLatin1Char(']') && i + 1 < n && sql.at(i + 1) == close) {
                        ++i;
                        continue;
                    }
                    break;
                }
            }
            ++i;
            if (depth == 0)
                tokens.append({start, i, {}});
        } else if (c == QLatin1Char('(')) {
            if (depth++ == 0)
                groupStart = i;
            ++i;
        } else if (c == QLatin1Char(')')) {
            if (--depth < 0)
                return std::nullopt;
            ++i;
            if (depth == 0)
                tokens.append({groupStart, i, {}});
        } else if (depth > 0 || c.isSpace()) {
            ++i;
        } else if (isWordChar(c)) {
            while (i < n && isWordChar(sql.at(i)))
                ++i;
            tokens.append({start, i, sql.mid(start, i - start).toUpper()});
        } else {
            ++i;
            tokens.append({start, i, {}});
        }
    }
    if (depth != 0)
        return std::nullopt;
    return tokens;
}

QStringList tieParts(const QString &tieBreaker)
{
    const std::optional<QList<Token>> tokens = topLevelTokens(tieBreaker);
    if (!tokens)
        return {tieBreaker.trimmed()};
    QStringList parts;
    qsizetype begin = 0;
    for (const Token &token : *tokens) {
        if (token.end - token.begin == 1 && tieBreaker.at(token.begin) == QLatin1Char(',')) {
            parts.append(tieBreaker.mid(begin, token.begin - begin).trimmed());
            begin = token.end;
        }
    }
    parts.append(tieBreaker.mid(begin).trimmed());
    parts.removeAll(QString());
    return parts;
}

struct JoinClause
{
    QString sql;
    QString alias;
    bool optional = false; // a LEFT JOIN … alias ON …: leaves the rows of the list as they are
};

struct SelectParts
{
    QString columns;        // between SELECT and FROM
    QString from;           // everything after FROM
    QString base;           // the FROM before its first JOIN
    QList<JoinClause> joins;
};

// Null for a SELECT of another shape than "SELECT columns FROM base [joins]".
std::optional<SelectParts> splitSelect(const QString &select)
{
    const std::optional<QList<Token>> parsed = topLevelTokens(select);
    if (!parsed || parsed->size() < 4 || parsed->at(0).word != QLatin1String("SELECT")
        || parsed->at(1).word == QLatin1String("DISTINCT"))
        return std::nullopt;
    const QList<Token> &t = *parsed;
    qsizetype from = -1;
    for (qsizetype i = 1; i < t.size() && from < 0; ++i) {
        if (t.at(i).word == QLatin1String("FROM"))
            from = i;
    }
    if (from < 0 || from + 1 >= t.size())
        return std::nullopt;

    static const QStringList clauses = {"WHERE", "GROUP", "HAVING", "ORDER", "LIMIT", "UNION", "EXCEPT", "INTERSECT", "WINDOW"};
    static const QStringList joinWords = {"LEFT", "RIGHT", "FULL", "OUTER", "INNER", "CROSS", "NATURAL"};
    QList<qsizetype> joinStarts;
    QList<qsizetype> joinWordsAt;
    for (qsizetype i = from + 1; i < t.size(); ++i) {
        if (clauses.contains(t.at(i).word))
            return std::nullopt;
        if (t.at(i).word != QLatin1String("JOIN"))
            continue;
        qsizetype start = i;
        while (start - 1 > from && joinWords.contains(t.at(start - 1).word))
            --start;
        joinStarts.append(start);
        joinWordsAt.append(i);
    }

    SelectParts parts;
    parts.columns = select.mid(t.at(0).end, t.at(from).begin - t.at(0).end).trimmed();
    parts.from = select.mid(t.at(from).end).trimmed();
    const qsizetype baseEnd = joinStarts.isEmpty() ? select.size() : t.at(joinStarts.first()).begin;
    parts.base = select.mid(t.at(from + 1).begin, baseEnd - t.at(from + 1).begin).trimmed();
    for (qsizetype k = 0; k < joinStarts.size(); ++k) {
        const qsizetype begin = t.at(joinStarts.at(k)).begin;
        const qsizetype end = k + 1 < joinStarts.size() ? t.at(joinStarts.at(k + 1)).begin : select.size();
        JoinClause join;
        join.sql = select.mid(begin, end - begin).trimmed();
        bool left = false;
        bool other = false;
        for (qsizetype w = joinStarts.at(k); w < joinWordsAt.at(k); ++w) {
            left = left || t.at(w).word == QLatin1String("LEFT");
            other = other || t.at(w).word == QLatin1String("NATURAL");
        }
        // The joined table (a dotted name, a quoted name, a sub-select), an
        // optional AS, then the alias.
        qsizetype i = joinWordsAt.at(k) + 1;
        while (i + 2 < t.size() && t.at(i + 1).end - t.at(i + 1).begin == 1 && select.at(t.at(i + 1).begin) == QLatin1Char('.'))
            i += 2;
        ++i;
        if (i < t.size() && t.at(i).word == QLatin1String("AS"))
            ++i;
        if (i + 1 < t.size() && !t.at(i).word.isEmpty() && t.at(i + 1).word == QLatin1String("ON")) {
            join.alias = t.at(i).word;
            join.optional = left && !other;
        }
        parts.joins.append(join);
    }
    return parts;
}

bool refersTo(const QString &sql, const QString &alias)
{
    const QRegularExpression use(QStringLiteral("(?<![\\w$.])%1\\s*\\.").arg(QRegularExpression::escape(alias)),
                                 QRegularExpression::CaseInsensitiveOption);
    return sql.contains(use);
}

// The FROM of the key search: the base table, every join that may drop or
// add rows, and the LEFT JOINs the conditions, the order or a kept join's ON
// name. The other LEFT JOINs only bring names, which the page's own rows get
// afterwards; leaving them out lets an index on the base table cover the search.
QString keyFrom(const SelectParts &parts, QString used)
{
    QList<bool> keep(parts.joins.size(), false);
    for (bool grew = true; grew;) {
        grew = false;
        for (qsizetype k = 0; k < parts.joins.size(); ++k) {
            const JoinClause &join = parts.joins.at(k);
            if (keep.at(k) || (join.optional && !refersTo(used, join.alias)))
                continue;
            keep[k] = true;
            used += QLatin1Char(' ') + join.sql;
            grew = true;
        }
    }
    QString from = parts.base;
    for (qsizetype k = 0; k < parts.joins.size(); ++k) {
        if (keep.at(k))
            from += QLatin1Char(' ') + parts.joins.at(k).sql;
    }
    return from;
}

// The split of a list's SELECT and the FROM of its key search depend on our
// own SQL texts alone (the request reaches them only through the column
// table): each is worked out once, not on every page.
template <typename Value> class TextMemo
{
public:
    template <typename Make> Value get(const QString &key, Make make)
    {
        {
            QMutexLocker lock(&m_mutex);
            const auto found = m_values.constFind(key);
            if (found != m_values.constEnd())
                return *found;
        }
        Value value = make();
        QMutexLocker lock(&m_mutex);
        if (m_values.size() >= kMaxValues) // more texts than lists and their orders: start afresh
            m_values.clear();
        m_values.insert(key, value);
        return value;
    }

private:
    static constexpr qsizetype kMaxValues = 1024;
    QMutex m_mutex;
    QHash<QString, Value> m_values;
};

std::optional<SelectParts> selectPartsOf(const QString &select)
{
    static TextMemo<std::optional<SelectParts>> memo;
    return memo.get(select, [&] { return splitSelect(select); });
}

QString keyFromOf(const QString &select, const SelectParts &parts, const QString &used)
{
    static TextMemo<QString> memo;
    return memo.get(select + QLatin1Char('\n') + used, [&] { return keyFrom(parts, used); });
}

// --- Remembered positions -----------------------------------------------

// Any change to a database bumps this: a position is trusted only under the
// value it was found with. Each connection compares its databases' data
// versions (which see its own writes and every other connection's, in this
// process or another) after each page; a connection seen for the first time
// bumps it too, having no earlier version to compare with.
std::atomic<quint64> g_epoch{1};

struct SeenVersions
{
    unsigned main = 0;
    unsigned dbo = 0;
    bool operator==(const SeenVersions &) const = default;
};
thread_local QHash<QString, SeenVersions> t_seenVersions; // by connection name

void noteChanges(QSqlDatabase &db, sqlite3 *handle)
{
    SeenVersions now;
    sqlite3_file_control(handle, "main", SQLITE_FCNTL_DATA_VERSION, &now.main);
    if (sqlite3_db_filename(handle, "dbo"))
        sqlite3_file_control(handle, "dbo", SQLITE_FCNTL_DATA_VERSION, &now.dbo);
    const auto seen = t_seenVersions.constFind(db.connectionName());
    if (seen != t_seenVersions.constEnd() && *seen == now)
        return;
    t_seenVersions.insert(db.connectionName(), now);
    ++g_epoch;
}

// The last row of a page served: its order value and tie-breaker values,
// and how many rows of the list come up to and including it.
struct Position
{
    qint64 rows = 0;
    QVariant order;
    QVariantList keys;
    quint64 epoch = 0;
    quint64 stamp = 0;
};

class PositionCache
{
public:
    // The furthest position of the query at or before `rows`, found under `epoch`.
    std::optional<Position> nearest(const QString &query, qint64 rows, quint64 epoch)
    {
        QMutexLocker lock(&m_mutex);
        const auto entry = m_entries.find(query);
        if (entry == m_entries.end())
            return std::nullopt;
        entry->stamp = ++m_clock;
        QMap<qint64, Position> &positions = entry->positions;
        for (auto it = positions.upperBound(rows); it != positions.begin();) {
            --it;
            if (it->epoch == epoch) {
                it->stamp = m_clock;
                return *it;
            }
        }
        return std::nullopt;
    }

    void remember(const QString &query, Position position)
    {
        QMutexLocker lock(&m_mutex);
        if (!m_entries.contains(query) && m_entries.size() >= kQueries)
            dropOldest(m_entries);
        Entry &entry = m_entries[query];
        entry.stamp = position.stamp = ++m_clock;
        for (auto it = entry.positions.begin(); it != entry.positions.end();)
            it = it->epoch == position.epoch ? std::next(it) : entry.positions.erase(it);
        if (!entry.positions.contains(position.rows) && entry.positions.size() >= kPositionsPerQuery)
            dropOldest(entry.positions);
        entry.positions.insert(position.rows, position);
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_entries.clear();
    }

private:
    // Enough for the pages a few users keep going back and forth between.
    static constexpr qsizetype kQueries = 256;
    static constexpr qsizetype kPositionsPerQuery = 32;

    struct Entry
    {
        QMap<qint64, Position> positions;
        quint64 stamp = 0;
    };

    template <typename Container> static void dropOldest(Container &items)
    {
        auto oldest = items.begin();
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it->stamp < oldest->stamp)
                oldest = it;
        }
        items.erase(oldest);
    }

    QMutex m_mutex;
    QHash<QString, Entry> m_entries;
    quint64 m_clock = 0;
};

PositionCache &positionCache()
{
    static PositionCache cache;
    return cache;
}

// A bound value as it goes back into a statement: text stays text, even empty.
QVariant boundValue(QVariant value)
{
    if (!value.isNull() && value.typeId() == QMetaType::QString && value.toString().isNull())
        return QString(QLatin1String(""));
    return value;
}

void appendValue(QString &text, const QVariant &value)
{
    const QString shown = value.isNull()                           ? QString()
                          : value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 17)
                                                                   : value.toString();
    text += QStringLiteral("%1:%2:").arg(value.isNull() ? -1 : value.typeId()).arg(shown.size()) + shown;
}

// --- A page found by its keys -------------------------------------------

// A list whose SQL does not take the keyed form is told once, not per page.
void warnOnce(const QString &list, const QString &error)
{
    static QMutex mutex;
    static QSet<QString> told;
    QMutexLocker lock(&mutex);
    if (told.contains(list))
        return;
    told.insert(list);
    qWarning("ListEngine: %s is paged the plain way: %s", qPrintable(list), qPrintable(error));
}

// How many plain index steps one row skipped after a position costs, about
// (the position's condition is checked on each).
constexpr qint64 kSkipCostAfterPosition = 8;

// Passes a page's rows on without the order value and keys the engine adds
// after the list's own columns, which it keeps for the last row.
class KeyTaker : public RowSink
{
public:
    KeyTaker(RowSink &inner, int added, Position *last)
        : m_inner(inner)
        , m_added(added)
        , m_last(last)
        , m_keys(size_t(added))
    {
    }

    void start(const QStringList &columns) override
    {
        m_first = int(columns.size()) - m_added;
        m_rows = 0;
        m_fromDriver = false;
        m_inner.start(columns.first(m_first));
    }

    // The keys of every row are kept as SQLite gives them, reusing the same
    // room; only the last row's become values.
    void row(sqlite3_stmt *stmt) override
    {
        for (int k = 0; k < m_added; ++k)
            m_keys[size_t(k)].take(stmt, m_first + k);
        ++m_rows;
        m_inner.row(stmt);
    }

    void row(const QVariantList &values) override
    {
        m_fromDriver = true;
        m_last->order = boundValue(values.value(m_first));
        m_last->keys.clear();
        for (int i = m_first + 1; i < m_first + m_added; ++i)
            m_last->keys.append(boundValue(values.value(i)));
        ++m_rows;
        m_inner.row(values.first(m_first));
    }

    // How many rows came; the last one's keys go to the position.
    qsizetype finish()
    {
        if (m_rows > 0 && !m_fromDriver) {
            m_last->order = boundValue(m_keys[0].value());
            m_last->keys.clear();
            for (size_t k = 1; k < m_keys.size(); ++k)
                m_last->keys.append(boundValue(m_keys[k].value()));
        }
        return m_rows;
    }

private:
    struct Key
    {
        int type = SQLITE_NULL;
        qlonglong integer = 0;
        double real = 0;
        std::string bytes;

        void take(sqlite3_stmt *stmt, int column)
        {
            type = sqlite3_column_type(stmt, column);
            if (type == SQLITE_INTEGER) {
                integer = sqlite3_column_int64(stmt, column);
            } else if (type == SQLITE_FLOAT) {
                real = sqlite3_column_double(stmt, column);
            } else if (type != SQLITE_NULL) {
                const void *data = type == SQLITE_BLOB ? sqlite3_column_blob(stmt, column) : sqlite3_column_text(stmt, column);
                bytes.assign(static_cast<const char *>(data), size_t(sqlite3_column_bytes(stmt, column)));
            }
        }

        // As storedValue() reads the column.
        QVariant value() const
        {
            switch (type) {
            case SQLITE_INTEGER: return integer;
            case SQLITE_FLOAT: return real;
            case SQLITE_BLOB: return QByteArray(bytes.data(), qsizetype(bytes.size()));
            case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
            default: return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
            }
        }
    };

    RowSink &m_inner;
    int m_added;
    Position *m_last;
    std::vector<Key> m_keys;
    int m_first = 0;
    qsizetype m_rows = 0;
    bool m_fromDriver = false;
};

class KeyedPage
{
public:
    KeyedPage(const ListDefinition &list, const SelectParts &parts, const Filter &filter, const Ordering &ordering)
        : m_list(list)
        , m_filter(filter)
        , m_ordering(ordering)
    {
        QString used = m_filter.conditions.join(QLatin1Char(' '));
        used += QLatin1Char(' ') + ordering.expression + QLatin1Char(' ') + ordering.ties.join(QLatin1Char(' '));
        m_keyFrom = keyFromOf(list.select, parts, used);
        m_columns = parts.columns;
        m_from = parts.from;
    }

    // The page's rows into `sink`, and how many there were; null when the
    // list's SQL does not take this form (the caller pages it the plain way).
    std::optional<qsizetype> rows(QSqlDatabase db, const RowRange &range, RowSink &sink)
    {
        sqlite3 *handle = sqliteHandle(db);
        // Inside a transaction the rows may be this connection's own, not yet
        // committed: nothing is taken from or given to the other requests.
        const bool shared = handle && sqlite3_get_autocommit(handle);
        const QString query = shared ? signature(handle) : QString();
        quint64 epoch = g_epoch.load();
        std::optional<Position> start = shared ? positionCache().nearest(query, range.offset, epoch) : std::nullopt;
        // Rows skipped after a position each pass the position's condition,
        // which costs several times a plain step along the index: a position
        // far before the page is worth less than starting from the top.
        if (start && (range.offset - start->rows) * kSkipCostAfterPosition > range.offset)
            start.reset();
        Position last;
        std::optional<qsizetype> page = fetch(db, range, start, &last, sink);
        if (!page || !shared)
            return page;
        noteChanges(db, handle);
        if (start && g_epoch.load() != start->epoch) {
            // The list changed while the position was used: from the top again.
            epoch = g_epoch.load();
            page = fetch(db, range, std::nullopt, &last, sink);
            if (!page)
                return page;
        }
        const bool keyed = std::none_of(last.keys.cbegin(), last.keys.cend(), [](const QVariant &key) { return key.isNull(); });
        if (*page > 0 && keyed) {
            last.rows = range.offset + *page;
            last.epoch = epoch;
            positionCache().remember(query, last);
        }
        return page;
    }

private:
    QString signature(sqlite3 *handle) const
    {
        QString text = m_keyFrom + m_filter.sql() + m_ordering.clause() + QLatin1Char('\n') + m_list.select + QLatin1Char('\n');
        for (const char *schema : {"main", "dbo"}) {
            const char *file = sqlite3_db_filename(handle, schema);
            text += QString::fromUtf8(file ? file : "-") + QLatin1Char('\n');
        }
        for (const QVariant &value : m_filter.values)
            appendValue(text, value);
        return text;
    }

    // The keys of the page (after `start` when given), then the page's rows
    // joined to them. The last row's order value and keys go to *last.
    std::optional<qsizetype> fetch(QSqlDatabase db, const RowRange &range, const std::optional<Position> &start,
                                   Position *last, RowSink &sink) const
    {
        QStringList conditions = m_filter.conditions;
        QVariantList values = m_filter.values;
        qint64 skip = range.offset;
        if (start) {
            conditions.append(after(*start, &values));
            skip = range.offset - start->rows;
        }
        const QString where = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        QStringList keyColumns, outerColumns, join;
        for (qsizetype i = 0; i < m_ordering.ties.size(); ++i) {
            const QString name = QStringLiteral("PAGE_KEY%1").arg(i + 1);
            keyColumns.append(QStringLiteral("%1 AS %2").arg(m_ordering.ties.at(i), name));
            outerColumns.append(QStringLiteral("PAGE_KEYS.") + name);
            join.append(QStringLiteral("%1 = PAGE_KEYS.%2").arg(m_ordering.ties.at(i), name));
        }
        const QString keys = QStringLiteral("SELECT %1 AS PAGE_ORDER, %2 FROM %3%4%5 LIMIT ? OFFSET ?")
                                 .arg(m_ordering.expression, keyColumns.join(QStringLiteral(", ")), m_keyFrom, where, m_ordering.clause());
        values << range.limit << skip;
        const QString sql = QStringLiteral("SELECT %1, PAGE_KEYS.PAGE_ORDER, %2 FROM (%3) AS PAGE_KEYS CROSS JOIN %4 WHERE %5%6")
                                .arg(m_columns, outerColumns.join(QStringLiteral(", ")), keys, m_from,
                                     join.join(QStringLiteral(" AND ")), m_ordering.clause());
        PreparedStatement q(db, sql);
        if (!q.isValid()) {
            warnOnce(m_list.name, q.error());
            return std::nullopt;
        }
        KeyTaker taker(sink, int(m_ordering.ties.size()) + 1, last);
        execute(q, values, m_list, taker);
        return taker.finish();
    }

    // Rows after the position in the order of the list. NULL order values
    // come first in ascending order, last in descending.
    QString after(const Position &start, QVariantList *values) const
    {
        const QString &o = m_ordering.expression;
        const QString t = m_ordering.ties.join(QStringLiteral(", "));
        const QString marks = QStringList(m_ordering.ties.size(), QStringLiteral("?")).join(QStringLiteral(", "));
        if (start.order.isNull()) {
            *values << start.keys;
            return m_ordering.descending ? QStringLiteral("(%1 IS NULL AND (%2) < (%3))").arg(o, t, marks)
                                         : QStringLiteral("((%1 IS NULL AND (%2) > (%3)) OR %1 IS NOT NULL)").arg(o, t, marks);
        }
        *values << start.order << start.keys;
        return m_ordering.descending ? QStringLiteral("((%1, %2) < (?, %3) OR %1 IS NULL)").arg(o, t, marks)
                                     : QStringLiteral("(%1, %2) > (?, %3)").arg(o, t, marks);
    }

    const ListDefinition &m_list;
    Filter m_filter;
    Ordering m_ordering;
    QString m_keyFrom;
    QString m_columns;
    QString m_from;
};

} // namespace

ListQuery ListEngine::build(const ListDefinition &list, const TListSearchParams &params, const QList<ListCondition> &extra)
{
    const Filter filter = filterOf(list, params, extra);
    const Ordering ordering = orderingOf(list, params);
    const RowRange range = rangeOf(params);
    ListQuery query{list.select + filter.sql() + ordering.clause(), filter.values};
    if (!range.whole()) {
        query.sql += QStringLiteral(" LIMIT ? OFFSET ?");
        query.values << range.limit << range.offset;
    }
    return query;
}

void ListEngine::runInto(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                         const QList<ListCondition> &extra, RowSink &sink)
{
    const RowRange range = rangeOf(params);
    if (!range.whole() && !list.tieBreaker.isEmpty()) {
        if (const std::optional<SelectParts> parts = selectPartsOf(list.select)) {
            KeyedPage page(list, *parts, filterOf(list, params, extra), orderingOf(list, params));
            if (page.rows(db, range, sink))
                return;
        }
    }
    const ListQuery query = build(list, params, extra);
    PreparedStatement q(db, query.sql);
    if (!q.isValid())
        throw ServiceFault(QStringLiteral("Liste sorgusu hazırlanamadı (%1): %2").arg(list.name, q.error()));
    execute(q, query.values, list, sink);
}

ListRows ListEngine::runRows(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                             const QList<ListCondition> &extra)
{
    RowsCollector rows;
    runInto(db, list, params, extra, rows);
    return rows.take();
}

QList<QSqlRecord> ListEngine::run(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                                  const QList<ListCondition> &extra)
{
    return runRows(db, list, params, extra).records();
}

QList<QSqlRecord> ListRows::records() const
{
    QSqlRecord shape;
    for (const QString &name : columns)
        shape.append(QSqlField(name));
    QList<QSqlRecord> records;
    records.reserve(rows.size());
    for (const QVariantList &row : rows) {
        QSqlRecord record = shape;
        for (int i = 0; i < row.size(); ++i)
            record.setValue(i, row.at(i));
        records.append(std::move(record));
    }
    return records;
}

void ListEngine::forgetPositions()
{
    positionCache().clear();
}
