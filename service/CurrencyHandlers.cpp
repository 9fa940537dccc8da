/*
 * Answers three currency operations: reading one day's rate for a currency, saving or deleting a
 * rate, and finding a currency's definition id from its code. Rates are joined to DEFINITIONS for
 * the currency code and name. Writes pass the Currencies menu permission check and then run in one
 * StoreTransaction that is committed only when every check has passed. Each rate's day is stored
 * as date text followed by " 00:00:00.000", and at most one rate per currency per day is allowed.
 */
#include "CurrencyHandlers.h"

#include "HandlerSupport.h"
#include "SoapHandlerTypes.h"
#include "VelstorRecords.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

namespace {

TCurrencyRate getCurrencyRate(RequestContext &ctx, int currency, const QDate &date)
{
    TCurrencyRate rate;
    // An invalid date gives back a default TCurrencyRate without touching the store.
    if (!date.isValid())
        return rate;
    // Only the leading ten characters of RateDate are compared with the date text, so the midnight
    // suffix that setCurrencyRate appends does not stop a match.
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT R.RateId, R.CurrencyId, D.Code AS CurrencyCode, D.Name AS CurrencyName, "
                                          "R.RateDate AS CurrencyRateDate, R.RateTime AS CurrencyRateTime, R.CurrencyRate "
                                          "FROM dbo.CURRENCY_RATES R JOIN dbo.DEFINITIONS D ON D.DefinitionId = R.CurrencyId "
                                          "WHERE R.CurrencyId = ? AND substr(R.RateDate, 1, 10) = ?"),
                           {currency, Store::dateText(date)});
    // With no rate for that currency and day, the default rate is returned.
    if (q.next())
        rate = recordFromRow<TCurrencyRate>(q.record());
    return rate;
}

int setCurrencyRate(RequestContext &ctx, const TCurrencyRate &r, const QString &operation)
{
    const auto op = permittedOperation(ctx, operation, MenuId::Currencies);
    if (!op)
        return ResultCode::Refused;
    // The early returns below leave before the commit, so nothing from a refused call is
    // committed.
    StoreTransaction transaction(ctx.db);
    // A delete removes the row by RateId alone; the date, rate and currency checks apply only to
    // store and update.
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("DELETE FROM dbo.CURRENCY_RATES WHERE RateId = ?"), {r.RateId});
    } else {
        // The currency must be a definition of type tdDoviz, and the rate must be above zero.
        if (!r.CurrencyRateDate.isValid() || r.CurrencyRate <= 0
            || !definitionExists(ctx.db, r.CurrencyId, tdDoviz))
            return ResultCode::Refused;
        const QString day = Store::dateText(r.CurrencyRateDate) + QStringLiteral(" 00:00:00.000");
        // On update the row's own RateId is excluded, so re-saving the same day succeeds; on store
        // -1 is passed so that every other row for that currency and day counts as taken.
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CURRENCY_RATES WHERE CurrencyId = ? AND RateDate = ? AND RateId <> ?"),
                   {r.CurrencyId, day, op == OperationWord::Update ? r.RateId : -1}))
            return ResultCode::CodeTaken;
        // A missing time is saved as "00:00:00".
        const QString time = r.CurrencyRateTime.isValid() ? r.CurrencyRateTime.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
        const ColumnValues values{
            {"CurrencyId", r.CurrencyId}, {"RateDate", day}, {"RateTime", time}, {"CurrencyRate", r.CurrencyRate}};
        // saveRow receives the operation word together with RateId as the key column.
        saveRow(ctx, *op, QStringLiteral("dbo.CURRENCY_RATES"), values, QStringLiteral("RateId"), r.RateId);
    }
    transaction.commit();
    return ResultCode::Ok;
}

int getCurrencyId(RequestContext &ctx, const QString &code)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND RecStat = 1 AND Code = ?"),
                           {int(tdDoviz), code.trimmed()});
    // Returns -1 when no live tdDoviz definition has that code.
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

void registerCurrencyHandlers(HandlerRegistry &registry)
{
    addSoapHandler<SoapOperation::getCurrencyRate>(registry, getCurrencyRate);
    addSoapHandler<SoapOperation::setCurrencyRate>(registry, setCurrencyRate);
    addSoapHandler<SoapOperation::getCurrencyId>(registry, getCurrencyId);
}
