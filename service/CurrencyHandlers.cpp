#include "CurrencyHandlers.h"

#include "HandlerSupport.h"
#include "VelstorRecords.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

namespace {

QVariant getCurrencyRate(RequestContext &ctx, const OperationArgs &args)
{
    const int currency = args.get<int>("CurrencyId");
    const QDate date = args.get<QDate>("CurrencyRateDate");
    TCurrencyRate rate;
    if (!date.isValid())
        return QVariant::fromValue(rate);
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT R.RateId, R.CurrencyId, D.Code AS CurrencyCode, D.Name AS CurrencyName, "
                                          "R.RateDate AS CurrencyRateDate, R.RateTime AS CurrencyRateTime, R.CurrencyRate "
                                          "FROM dbo.CURRENCY_RATES R JOIN dbo.DEFINITIONS D ON D.DefinitionId = R.CurrencyId "
                                          "WHERE R.CurrencyId = ? AND substr(R.RateDate, 1, 10) = ?"),
                           {currency, Store::dateText(date)});
    if (q.next())
        rate = recordFromRow<TCurrencyRate>(q.record());
    return QVariant::fromValue(rate);
}

QVariant setCurrencyRate(RequestContext &ctx, const OperationArgs &args)
{
    const TCurrencyRate r = args.get<TCurrencyRate>("CurrencyRec");
    const auto op = permittedOperation(ctx, args.get<QString>("Operation"), MenuId::Currencies);
    if (!op)
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("DELETE FROM dbo.CURRENCY_RATES WHERE RateId = ?"), {r.RateId});
    } else {
        if (!r.CurrencyRateDate.isValid() || r.CurrencyRate <= 0
            || !definitionExists(ctx.db, r.CurrencyId, tdDoviz))
            return ResultCode::Refused;
        const QString day = Store::dateText(r.CurrencyRateDate) + QStringLiteral(" 00:00:00.000");
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CURRENCY_RATES WHERE CurrencyId = ? AND RateDate = ? AND RateId <> ?"),
                   {r.CurrencyId, day, op == OperationWord::Update ? r.RateId : -1}))
            return ResultCode::CodeTaken;
        const QString time = r.CurrencyRateTime.isValid() ? r.CurrencyRateTime.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
        const ColumnValues values{
            {"CurrencyId", r.CurrencyId}, {"RateDate", day}, {"RateTime", time}, {"CurrencyRate", r.CurrencyRate}};
        saveRow(ctx, *op, QStringLiteral("dbo.CURRENCY_RATES"), values, QStringLiteral("RateId"), r.RateId);
    }
    transaction.commit();
    return 0;
}

QVariant getCurrencyId(RequestContext &ctx, const OperationArgs &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND RecStat = 1 AND Code = ?"),
                           {int(tdDoviz), args.get<QString>("CurrencyCode").trimmed()});
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

void registerCurrencyHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getCurrencyRate", getCurrencyRate);
    registry.addSoap("setCurrencyRate", setCurrencyRate);
    registry.addSoap("getCurrencyId", getCurrencyId);
}
