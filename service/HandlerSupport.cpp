/*
 * Shared guards and store helpers for the handlers. Right checks either return a result code or
 * throw a ServiceFault with a Turkish message. Company reach rests on caller.ownCompany(), where
 * -1 means the caller is not bound to one company.
 */
#include "HandlerSupport.h"

#include "store/Store.h"

#include <QSqlQuery>

const QString kNotFound = QStringLiteral("Kayıt bulunamadı.");

std::optional<OperationWord> permittedOperation(const RequestContext &ctx, const QString &text, int menuId, int *refusal)
{
    const std::optional<OperationWord> word = parseOperationWord(text);
    // An unknown operation word is reported as BadOperation before any right is checked.
    const int answer = !word ? ResultCode::BadOperation
                             : !ctx.hasRightFor(menuId, *word) ? ResultCode::NoRight : ResultCode::Ok;
    // refusal may be null when the caller only needs the parsed word.
    if (refusal)
        *refusal = answer;
    return answer == ResultCode::Ok ? word : std::nullopt;
}

bool mayLookAt(const RequestContext &ctx, int menuId)
{
    // Either Lookup or Visible on the menu is enough to read.
    return ctx.hasRight(menuId, RightKind::Lookup) || ctx.hasRight(menuId, RightKind::Visible);
}

void requireLookup(const RequestContext &ctx, int menuId)
{
    requireLookup(ctx, {menuId});
}

void requireLookup(const RequestContext &ctx, std::initializer_list<int> menuIds)
{
    // One permitted menu is enough, so an empty list always throws.
    for (const int menuId : menuIds) {
        if (mayLookAt(ctx, menuId))
            return;
    }
    throw ServiceFault(QStringLiteral("Kayıtları görme yetkiniz yok!"));
}

void requireCompany(const RequestContext &ctx, int customerId)
{
    const int own = ctx.caller.ownCompany();
    // An unbound caller (-1) passes for every customer.
    if (own != -1 && own != customerId)
        throw ServiceFault(QStringLiteral("Bu firmanın kayıtlarına erişim yetkiniz yok!"));
}

QList<ListCondition> companyScope(const RequestContext &ctx, const QString &column)
{
    const int own = ctx.caller.ownCompany();
    if (own == -1)
        return {};
    // This gives, for example, "AA.CustomerId = ?" bound to 5 for a caller of company 5, and no
    // condition for an unbound caller.
    return {{column + QStringLiteral(" = ?"), {own}}};
}

void saveRow(const RequestContext &ctx, OperationWord operation, const QString &table, const ColumnValues &values,
             const QString &keyColumn, const QVariant &key)
{
    if (operation == OperationWord::Store)
        insertRow(ctx.db, table, values);
    else
        updateRow(ctx.db, table, values, keyColumn, key);
}

bool rowExists(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = runQuery(db, sql, values);
    return q.next();
}

bool definitionExists(QSqlDatabase db, int definitionId, int kind)
{
    return rowExists(db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND RecStat = 1"),
                     {definitionId, kind});
}

bool liveRowInReach(const RequestContext &ctx, const QString &table, const QString &keyColumn, int key)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT CustomerId FROM %1 WHERE %2 = ? AND RecStat = 1").arg(table, keyColumn), {key});
    const int own = ctx.caller.ownCompany();
    // This is false for a missing or deleted row, and for a row of another company unless the
    // caller is unbound. The table must have CustomerId and RecStat columns.
    return q.next() && (own == -1 || q.value(0).toInt() == own);
}

int parseId(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    // Surrounding spaces are ignored, so " 42 " gives 42, while empty or non-numeric text gives
    // -1.
    return ok ? id : -1;
}
