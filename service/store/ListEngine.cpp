#include "ListEngine.h"

#include "ServiceFault.h"

#include <QSqlError>
#include <QSqlQuery>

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

ListQuery ListEngine::build(const ListDefinition &list, const TListSearchParams &params,
                            const QList<ListCondition> &extra)
{
    QStringList conditions;
    QVariantList values;
    auto add = [&](const ListCondition &condition) {
        conditions.append(QLatin1Char('(') + condition.sql + QLatin1Char(')'));
        values.append(condition.values);
    };
    if (!list.baseWhere.isEmpty())
        conditions.append(QLatin1Char('(') + list.baseWhere + QLatin1Char(')'));
    for (const ListCondition &condition : extra)
        add(condition);

    const QString likeText = params.LikeCondition.trimmed();
    if (params.LikeColumnID >= 0 && !likeText.isEmpty()) {
        const ListField &field = gridColumn(list, params.LikeColumnID, "arama");
        const QString escaped = escapeLike(likeText);
        QString pattern;
        switch (params.LikeType) {
        case 0: pattern = QLatin1Char('%') + escaped + QLatin1Char('%'); break;
        case 1: pattern = escaped + QLatin1Char('%'); break;
        case 2: pattern = QLatin1Char('%') + escaped; break;
        default: throw ServiceFault(QStringLiteral("Bilinmeyen arama tipi: %1").arg(params.LikeType));
        }
        add({QStringLiteral("%1 LIKE ? ESCAPE '\\'").arg(columnText(field)), {pattern}});
    }

    // A where column without a value is no filter: the list windows send
    // their column with an empty condition when the caller set none.
    if (params.WhereColumnID >= 0 && !params.WhereCondition.trimmed().isEmpty()) {
        const ListField &field = gridColumn(list, params.WhereColumnID, "filtre");
        add(whereCondition(field, QString::number(params.WhereColumnID), QStringLiteral("="),
                           QString(), params.WhereCondition));
    }

    for (const TWhereRecord &item : params.WhereList) {
        const auto found = list.whereFields.constFind(item.WhereFieldName.trimmed().toUpper());
        if (found == list.whereFields.constEnd())
            throw ServiceFault(QStringLiteral("%1 listesinde bu alana göre süzülemez: %2")
                                   .arg(list.name, item.WhereFieldName));
        add(whereCondition(*found, item.WhereFieldName, item.WhereCondition, item.WhereFieldDataType,
                           item.WhereFieldValue));
    }

    QString sql = list.select;
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    const int orderColumn = params.OrderByColumnID < 0 ? 0 : params.OrderByColumnID;
    const ListField &order = gridColumn(list, orderColumn, "sıralama");
    const bool descending = params.OrderBySortType.trimmed().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
    sql += QStringLiteral(" ORDER BY %1 %2").arg(order.sql, descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
    if (!list.tieBreaker.isEmpty())
        sql += QStringLiteral(", ") + list.tieBreaker;

    // Rows are 1-based and inclusive; 0 to 0 is the whole list.
    if (params.RecordFrom != 0 || params.RecordTo != 0) {
        if (params.RecordFrom < 1 || params.RecordTo < params.RecordFrom)
            throw ServiceFault(QStringLiteral("Geçersiz kayıt aralığı: %1 - %2").arg(params.RecordFrom).arg(params.RecordTo));
        sql += QStringLiteral(" LIMIT ? OFFSET ?");
        values << qlonglong(params.RecordTo) - params.RecordFrom + 1 << qlonglong(params.RecordFrom) - 1;
    }
    return {sql, values};
}

QList<QSqlRecord> ListEngine::run(QSqlDatabase db, const ListDefinition &list, const TListSearchParams &params,
                                  const QList<ListCondition> &extra)
{
    const ListQuery query = build(list, params, extra);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(query.sql))
        throw ServiceFault(QStringLiteral("Liste sorgusu hazırlanamadı (%1): %2").arg(list.name, q.lastError().text()));
    for (const QVariant &value : query.values)
        q.addBindValue(value);
    if (!q.exec())
        throw ServiceFault(QStringLiteral("Liste sorgusu çalışmadı (%1): %2").arg(list.name, q.lastError().text()));
    QList<QSqlRecord> rows;
    // The driver builds a record's fields (names, types) anew on every
    // record() call: take that shape once and only fill in the values.
    QSqlRecord shape;
    while (q.next()) {
        if (rows.isEmpty())
            shape = q.record();
        QSqlRecord row = shape;
        for (int i = 0; i < row.count(); ++i)
            row.setValue(i, q.value(i));
        rows.append(std::move(row));
    }
    // A statement cut short (out of time) must not pass for a shorter list.
    if (q.lastError().isValid())
        throw ServiceFault(QStringLiteral("Liste sorgusu yarıda kaldı (%1): %2").arg(list.name, q.lastError().text()));
    return rows;
}
