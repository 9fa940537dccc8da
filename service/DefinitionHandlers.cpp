/*
 * Handles master-data definitions in dbo.DEFINITIONS and the REST GetDataSet dispatch.
 * setDefinition inserts, updates or soft-deletes one definition after a rights check and
 * code-uniqueness checks, all in one transaction. GetDataSet finds a handler by data type in a
 * shared table guarded by a mutex, which registerDataSetType fills from any module; type 7 lists
 * definitions through ListEngine. SetPaymentAgencyAuthorisedSafeList rewrites the authorised-safe
 * rows under a payment agency. Each safe name is taken from a live safe definition.
 */
#include "DefinitionHandlers.h"

#include "FdbsTable.h"
#include "HandlerSupport.h"
#include "RestEnvelope.h"
#include "store/Store.h"

#include <QJsonDocument>
#include <climits>
#include <cmath>
#include <QMutex>
#include <QSqlQuery>

namespace {

// Function-local statics are built on first use, so registerDataSetType can run from another
// module's setup in any order.
QMutex &dataSetMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<int, DataSetHandler> &dataSetHandlers()
{
    static QHash<int, DataSetHandler> handlers;
    return handlers;
}

int definitionKind(TDefinitionType type)
{
    const int kind = int(type);
    // A value outside this range is refused with a fault, not with a result code.
    if (kind < tdGumruk || kind > tdOdemeAcentesiYetkiliKasa)
        throw ServiceFault(QStringLiteral("Geçersiz tanım türü"));
    return kind;
}

// The kind a definition hangs under: bank branches under banks, cities under
// countries, authorised safes under payment agencies; -1 for the others.
int parentKind(int kind)
{
    switch (kind) {
    case tdBankaSube: return tdBanka;
    case tdSehir: return tdUlke;
    case tdOdemeAcentesiYetkiliKasa: return tdOdemeAcentesi;
    default: return -1;
    }
}

// The menu whose rights cover a definition kind: its window's, and for the
// authorised safes of a payment agency the safe-rights window's.
int definitionRightsMenu(int kind)
{
    return kind == tdOdemeAcentesiYetkiliKasa ? MenuId::AgencySafeRights : menuForDefinitionKind(kind);
}

QVariant setDefinition(RequestContext &ctx, const OperationArgs &args)
{
    const int kind = definitionKind(args.get<TDefinitionType>("DefinitionType"));
    const TDefinition d = args.get<TDefinition>("Definition");
    const auto op = permittedOperation(ctx, args.get<QString>("Operation"), definitionRightsMenu(kind));
    if (!op)
        return ResultCode::Refused;
    // The existence and duplicate checks run inside the same transaction as the write. Every early
    // return leaves without calling commit().
    StoreTransaction transaction(ctx.db);
    if (op != OperationWord::Store && !definitionExists(ctx.db, d.xID, kind))
        return ResultCode::Refused;
    if (op == OperationWord::Delete) {
        // This is a soft delete. Readers here filter on RecStat = 1, so a row with RecStat 2
        // disappears from lists and lookups.
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DEFINITIONS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE DefinitionId = ?"),
                 {ctx.caller.userId, Store::nowText(), d.xID});
    } else {
        const QString code = d.xCode.trimmed();
        if (code.isEmpty() || d.xName.trimmed().isEmpty())
            return ResultCode::Refused;
        // A zero or negative Owner is stored as 0.
        const int owner = d.Owner > 0 ? d.Owner : 0;
        const int ownerKind = parentKind(kind);
        // A kind that has a parent must name a live parent of that kind. For example, a city needs
        // an owner that is a country.
        if (ownerKind >= 0 && !definitionExists(ctx.db, owner, ownerKind))
            return ResultCode::Refused;
        // A code must be unique per kind and owner among live rows. On Update the row's own id is
        // excluded, so a definition can keep its own code.
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE RecordType = ? AND SeniorOwner = ? AND Code = ? "
                                          "AND RecStat = 1 AND DefinitionId <> ?"),
                   {kind, owner, code, op == OperationWord::Update ? d.xID : -1}))
            return ResultCode::DefinitionExists;
        const ColumnValues values{{"Code", code},   {"Name", d.xName.trimmed()}, {"X1", d.x1},
                                  {"X2", d.x2},     {"X3", d.x3},                {"X4", d.x4},
                                  {"X5", d.x5},     {"SeniorOwner", owner},      {"Commentary", d.Commentary}};
        // Only an insert writes RecordType, so an update never moves a definition to another kind.
        if (op == OperationWord::Store)
            insertRow(ctx.db, QStringLiteral("dbo.DEFINITIONS"),
                      values + ColumnValues{{"CreatedBy", ctx.caller.userId}, {"CreateDate", Store::nowText()}, {"RecordType", kind}});
        else
            updateRow(ctx.db, QStringLiteral("dbo.DEFINITIONS"),
                      values + ColumnValues{{"UpdatedBy", ctx.caller.userId}, {"UpdateDate", Store::nowText()}},
                      QStringLiteral("DefinitionId"), d.xID);
    }
    transaction.commit();
    return ResultCode::Ok;
}

const ListDefinition &definitionDataSet()
{
    // The list is built once, and C++ guarantees thread-safe initialisation of this static.
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Tanım");
        l.select = QStringLiteral("SELECT DefinitionId, Code, Name, X1, X2, X3, X4, X5, Commentary, SeniorOwner, RecordType "
                                  "FROM dbo.DEFINITIONS");
        l.baseWhere = QStringLiteral("RecStat = 1");
        l.tieBreaker = QStringLiteral("DefinitionId");
        l.column(QStringLiteral("DefinitionId"), ListFieldType::Integer).column(QStringLiteral("Code")).column(QStringLiteral("Name"));
        // Only these fields can be filtered on by GetDataSet type 7 requests.
        l.allow(QStringLiteral("RecordType"), QStringLiteral("RecordType"), ListFieldType::Integer)
            .allow(QStringLiteral("SeniorOwner"), QStringLiteral("SeniorOwner"), ListFieldType::Integer)
            .allow(QStringLiteral("DefinitionId"), QStringLiteral("DefinitionId"), ListFieldType::Integer)
            .allow(QStringLiteral("Code"), QStringLiteral("Code"), ListFieldType::Text)
            .allow(QStringLiteral("Name"), QStringLiteral("Name"), ListFieldType::Text);
        return l;
    }();
    return list;
}

QJsonArray definitionsDataSet(RequestContext &ctx, const QList<TWhereItem> &items)
{
    TListSearchParams params;
    params.OrderByColumnID = 2;
    params.LikeColumnID = -1;
    params.WhereColumnID = -1;
    // The where items are copied unchanged. ListEngine checks them against the allow-list of
    // definitionDataSet.
    for (const TWhereItem &item : items)
        params.WhereList.append({item.WhereFieldName, item.WhereFieldValue, item.WhereFieldDataType, item.WhereCondition});

    TMemTableData data;
    data.tableName = QStringLiteral("DataSet7");
    // The eleven names follow the select's column order, because row.value(i) reads by position.
    for (const char *name : {"DefinitionId", "Code", "Name", "X1", "X2", "X3", "X4", "X5", "Commentary", "SeniorOwner", "RecordType"}) {
        const QString column = QString::fromLatin1(name);
        const bool number = column == QLatin1String("DefinitionId") || column == QLatin1String("SeniorOwner")
            || column == QLatin1String("RecordType");
        data.columns.append({column, number ? FdbsFieldType::Int32 : FdbsFieldType::WideString, number ? 0 : 200});
    }
    for (const QSqlRecord &row : ListEngine::run(ctx.db, definitionDataSet(), params)) {
        QList<QVariant> values;
        for (int i = 0; i < data.columns.size(); ++i)
            values.append(data.columns.at(i).type == FdbsFieldType::Int32 ? QVariant(row.value(i).toInt()) : QVariant(row.value(i).toString()));
        data.rows.append(values);
    }
    return {writeFdbs(data)};
}

QJsonValue getDataSet(RequestContext &ctx, const QStringList &args, const QJsonValue &body)
{
    bool ok = false;
    const int dataType = args.value(1).toInt(&ok);
    if (!ok)
        throw ServiceFault(QStringLiteral("Geçersiz veri tipi: %1").arg(args.value(1)));
    DataSetHandler handler;
    {
        QMutexLocker lock(&dataSetMutex());
        // The lock is held only while the handler is copied, so a slow handler never blocks
        // registration or other requests.
        handler = dataSetHandlers().value(dataType);
    }
    if (!handler)
        throw ServiceFault(QStringLiteral("Bilinmeyen veri tipi: %1").arg(dataType));
    TListParams params;
    // With no body the request has no where items. A body that fails to parse becomes a
    // ServiceFault.
    if (!body.isNull() && !body.isUndefined()) {
        try {
            params = rest::fromJson<TListParams>(body);
        } catch (const std::exception &) {
            throw ServiceFault(QStringLiteral("Geçersiz liste parametreleri"));
        }
    }
    return handler(ctx, params.WhereItems);
}

// Replaces the safes a payment agency may use. xCode and xName are JSON arrays
// of the safes' keys and names (the safe-rights window), or one key and name.
QJsonValue setPaymentAgencyAuthorisedSafeList(RequestContext &ctx, const QStringList &args, const QJsonValue &)
{
    // Either the Append right or the Update right on the safe-rights menu is enough.
    if (!ctx.hasRight(MenuId::AgencySafeRights, RightKind::Append)
        && !ctx.hasRight(MenuId::AgencySafeRights, RightKind::Update))
        return ResultCode::Refused;
    bool ok = false;
    const int agency = args.value(3).toInt(&ok);
    if (!ok || !definitionExists(ctx.db, agency, tdOdemeAcentesi))
        return ResultCode::Refused;
    // When args[1] is not valid JSON the document is null and not an array, so the raw text is
    // used as a single key.
    const QJsonDocument codes = QJsonDocument::fromJson(args.value(1).toUtf8());
    QStringList safeKeys;
    if (codes.isArray()) {
        for (const QJsonValue &value : codes.array()) {
            // A number that is not exactly a key (a fraction, beyond 2^53) is refused, never rounded.
            const double number = value.toDouble();
            // Only a whole number inside int range is used as a key. For example, 12.0 gives "12",
            // while 12.5 gives "?", which fails toInt below and raises a fault before commit.
            const bool exact = value.isDouble() && number == std::floor(number) && std::fabs(number) <= INT_MAX;
            safeKeys.append(value.isString() ? value.toString() : exact ? QString::number(qint64(number)) : QStringLiteral("?"));
        }
    } else {
        safeKeys.append(args.value(1));
    }
    StoreTransaction transaction(ctx.db);
    // Only the array form clears the agency's current list. A single key adds that safe, or
    // replaces its existing row.
    if (codes.isArray())
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DEFINITIONS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? "
                                        "WHERE RecordType = ? AND SeniorOwner = ? AND RecStat = 1"),
                 {ctx.caller.userId, Store::nowText(), int(tdOdemeAcentesiYetkiliKasa), agency});
    for (const QString &key : safeKeys) {
        const int safe = key.trimmed().toInt(&ok);
        // Names come from the safe itself, so the list cannot name a safe that does not exist.
        QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT Name FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND RecStat = 1"),
                               {safe, int(tdIadeNoktasi)});
        if (!ok || !q.next())
            throw ServiceFault(QStringLiteral("Geçersiz kasa: %1").arg(key));
        const QString name = q.value(0).toString();
        // Any live row for the same safe is retired first, so a key repeated in the array leaves
        // only one row.
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DEFINITIONS SET RecStat = 2 WHERE RecordType = ? AND SeniorOwner = ? AND Code = ? AND RecStat = 1"),
                 {int(tdOdemeAcentesiYetkiliKasa), agency, QString::number(safe)});
        runQuery(ctx.db, QStringLiteral("INSERT INTO dbo.DEFINITIONS (RecordType, Code, Name, SeniorOwner, CreatedBy, CreateDate) "
                                        "VALUES (?, ?, ?, ?, ?, ?)"),
                 {int(tdOdemeAcentesiYetkiliKasa), QString::number(safe), name, agency, ctx.caller.userId, Store::nowText()});
    }
    transaction.commit();
    return ResultCode::Ok;
}

} // namespace

void registerDataSetType(int dataType, DataSetHandler handler)
{
    QMutexLocker lock(&dataSetMutex());
    // A second registration for the same data type replaces the first handler.
    dataSetHandlers().insert(dataType, std::move(handler));
}

void registerDefinitionHandlers(HandlerRegistry &registry)
{
    registry.addSoap("setDefinition", setDefinition);
    registerDataSetType(7, definitionsDataSet);
    registry.addRest(QStringLiteral("GetDataSet"), getDataSet);
    // GetDataSet is registered both bare and wrapped in quotes, and both route to the same
    // handler.
    registry.addRest(QStringLiteral("\"GetDataSet\""), getDataSet);
    registry.addRest(QStringLiteral("SetPaymentAgencyAuthorisedSafeList"), setPaymentAgencyAuthorisedSafeList);
}
