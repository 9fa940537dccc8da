/*
 * Manages invoice-book deliveries in dbo.INVOICE_DELIVERY, with SOAP get, set and list and a REST
 * status query. Every read adds deliveryScope, so a caller only ever sees its own company's
 * deliveries, or its own shop's. setInvoiceDelivery validates ownership, the number range and the
 * referenced definitions, then rejects a range that overlaps another block of the same serial.
 * invoiceBookDelivered is the check other modules use to accept a refund.
 */
#include "DeliveryHandlers.h"

#include "HandlerSupport.h"
#include "TaxfreeRules.h"
#include "VelstorDocumentRecords.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

namespace {

using T = ListFieldType;

// findDelivery and the list share this select. The LEFT JOINs keep a delivery whose company, shop
// or definitions are gone, and show an empty name for them.
const QString kDeliverySelect = QStringLiteral(
    "SELECT D.*, COALESCE(C.CustomerName, '') AS CustomerName, COALESCE(S.ShopName, '') AS ShopName, "
    "COALESCE(IT.Name, '') AS InvoiceTypeName, COALESCE(PH.Name, '') AS PrintingHouseName "
    "FROM dbo.INVOICE_DELIVERY D "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = D.CustomerId "
    "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = D.ShopId "
    "LEFT JOIN dbo.DEFINITIONS IT ON IT.DefinitionId = D.InvoiceTypeId "
    "LEFT JOIN dbo.DEFINITIONS PH ON PH.DefinitionId = D.PrintingHouseId");

const ListDefinition &deliveryList()
{
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Fatura Teslimi");
        l.select = kDeliverySelect;
        l.baseWhere = QStringLiteral("D.RecStat = 1");
        l.tieBreaker = QStringLiteral("D.InvoiceDeliveryId");
        // The name columns use the same COALESCE expressions as the select, so sorting and
        // filtering on them match what is shown.
        setGridColumns(l, lkInvoiceDeliveries,
                       {{"InvoiceDeliveryId", {"D.InvoiceDeliveryId"}},
                        {"OperationDate", {"D.OperationDate", T::Date}},
                        {"CustomerName", {"COALESCE(C.CustomerName, '')"}},
                        {"ShopName", {"COALESCE(S.ShopName, '')"}},
                        {"InvoiceSerial", {"D.InvoiceSerial"}},
                        {"InvoiceFirst", {"D.InvoiceFirst", T::Integer}},
                        {"InvoiceLast", {"D.InvoiceLast", T::Integer}},
                        {"PrintYear", {"D.PrintYear", T::Integer}},
                        {"InvoiceTypeName", {"COALESCE(IT.Name, '')"}},
                        {"PrintingHouseName", {"COALESCE(PH.Name, '')"}}});
        // Filter fields are qualified with D, so names shared with the joined tables are not
        // ambiguous.
        allowColumns(l, QStringLiteral("D"),
                     {"CustomerId", "ShopId", "InvoiceFirst", "InvoiceLast", "PrintYear", "InvoiceTypeId", "PrintingHouseId"},
                     T::Integer);
        allowColumns(l, QStringLiteral("D"), {"InvoiceSerial", "InvoiceDeliveryId"}, T::Text);
        allowColumns(l, QStringLiteral("D"), {"OperationDate"}, T::Date);
        return l;
    }();
    return list;
}

// A company's users see their company's deliveries, a shop user its shop's.
QList<ListCondition> deliveryScope(const RequestContext &ctx)
{
    QList<ListCondition> scope = companyScope(ctx, QStringLiteral("D.CustomerId"));
    // A company user is also limited to its own shop, on top of the company scope.
    if (ctx.caller.userType == UserType::CompanyUser)
        scope.append({QStringLiteral("D.ShopId = ?"), {ctx.caller.shopId}});
    return scope;
}

std::optional<TInvoiceDelivery> findDelivery(const RequestContext &ctx, const QString &id)
{
    // The id is trimmed, and the caller's scope is added. A delivery outside the caller's reach
    // therefore looks the same as one that does not exist.
    QString sql = kDeliverySelect + QStringLiteral(" WHERE D.InvoiceDeliveryId = ? AND D.RecStat = 1");
    QVariantList values{id.trimmed()};
    for (const ListCondition &condition : deliveryScope(ctx)) {
        sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        values += condition.values;
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return std::nullopt;
    return recordFromRow<TInvoiceDelivery>(q.record());
}

QVariant getInvoiceDelivery(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, MenuId::InvoiceDelivery);
    return foundOrFault(findDelivery(ctx, args.get<QString>("InvoiceDeliveryID")));
}

// What a delivery must hold, and whose it may be: a shop of its company, a
// first number not above the last, a known invoice type and printing house.
bool deliveryIsValid(const RequestContext &ctx, const TInvoiceDelivery &d)
{
    const CallerInfo &c = ctx.caller;
    // An ownCompany of -1 skips the company check. Otherwise the delivery must belong to the
    // caller's company, and to the caller's shop for a company user.
    if ((c.ownCompany() != -1 && d.CustomerId != c.ownCompany()) || (c.userType == UserType::CompanyUser && d.ShopId != c.shopId))
        return false;
    // For example, First 1 and Last 50 pass, while First 51 and Last 50 fail. The shop must be
    // live and belong to the named company.
    return !d.InvoiceSerial.trimmed().isEmpty() && d.InvoiceFirst >= 1 && d.InvoiceLast >= d.InvoiceFirst
        && d.PrintYear >= 1900 && d.PrintYear <= 9999
        && rowExists(ctx.db,
                     QStringLiteral("SELECT 1 FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId "
                                    "WHERE S.ShopId = ? AND S.CustomerId = ? AND S.RecStat = 1 AND C.RecStat = 1"),
                     {d.ShopId, d.CustomerId})
        && definitionExists(ctx.db, d.InvoiceTypeId, tdFaturaTipi) && definitionExists(ctx.db, d.PrintingHouseId, tdMatbaa);
}

// Two blocks of one serial of one company may not share a number.
bool overlapsAnotherDelivery(QSqlDatabase db, const TInvoiceDelivery &d, const QString &serial)
{
    // Two ranges overlap when each one starts no later than the other ends. For example, an
    // existing block 1–50 and a new block 40–60 give 1 <= 60 and 50 >= 40, so they overlap. The
    // row's own id is excluded, so an update does not clash with itself.
    return rowExists(db,
                     QStringLiteral("SELECT 1 FROM dbo.INVOICE_DELIVERY WHERE RecStat = 1 AND CustomerId = ? AND InvoiceSerial = ? "
                                    "AND InvoiceFirst <= ? AND InvoiceLast >= ? AND InvoiceDeliveryId <> ?"),
                     {d.CustomerId, serial, d.InvoiceLast, d.InvoiceFirst, d.InvoiceDeliveryId.trimmed()});
}

QVariant setInvoiceDelivery(RequestContext &ctx, const OperationArgs &args)
{
    TInvoiceDelivery d = args.get<TInvoiceDelivery>("InvoiceDelivery");
    int refusal = 0;
    const auto op = permittedOperation(ctx, args.get<QString>("Operation"), MenuId::InvoiceDelivery, &refusal);
    if (!op)
        return refusal;
    StoreTransaction transaction(ctx.db);
    // findDelivery applies the caller's scope, so Update and Delete of a delivery outside that
    // scope report NotFound.
    if (op != OperationWord::Store && !findDelivery(ctx, d.InvoiceDeliveryId))
        return ResultCode::NotFound;
    const QString now = Store::nowText();
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.INVOICE_DELIVERY SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE InvoiceDeliveryId = ?"),
                 {ctx.caller.userId, now, d.InvoiceDeliveryId.trimmed()});
        transaction.commit();
        return ResultCode::Ok;
    }
    // For a new delivery the client's id is dropped. The key comes from newRecordKey, and the
    // overlap check then excludes no stored row.
    if (op == OperationWord::Store)
        d.InvoiceDeliveryId.clear();
    // The serial is stored trimmed and upper-cased. invoiceBookDelivered and deliveryStatus
    // normalise it the same way, so lookups match.
    const QString serial = d.InvoiceSerial.trimmed().toUpper();
    if (!deliveryIsValid(ctx, d))
        return ResultCode::Invalid;
    if (overlapsAnotherDelivery(ctx.db, d, serial))
        return ResultCode::Duplicate;
    ColumnValues values{{"OperationDate", Store::dateText(d.OperationDate)},
                        {"CustomerId", d.CustomerId},
                        {"ShopId", d.ShopId},
                        {"InvoiceSerial", serial},
                        {"InvoiceFirst", d.InvoiceFirst},
                        {"InvoiceLast", d.InvoiceLast},
                        {"PrintYear", d.PrintYear},
                        {"InvoiceTypeId", d.InvoiceTypeId},
                        {"PrintingHouseId", d.PrintingHouseId}};
    if (op == OperationWord::Store)
        insertRow(ctx.db, QStringLiteral("dbo.INVOICE_DELIVERY"),
                  ColumnValues{{"InvoiceDeliveryId", newRecordKey()}} + values
                      + ColumnValues{{"CreatedBy", ctx.caller.userId}, {"CreateDate", now}});
    else
        updateRow(ctx.db, QStringLiteral("dbo.INVOICE_DELIVERY"),
                  values + ColumnValues{{"UpdatedBy", ctx.caller.userId}, {"UpdateDate", now}},
                  QStringLiteral("InvoiceDeliveryId"), d.InvoiceDeliveryId.trimmed());
    transaction.commit();
    return ResultCode::Ok;
}

QVariant listInvoiceDelivery(RequestContext &ctx, const OperationArgs &args)
{
    requireLookup(ctx, MenuId::InvoiceDelivery);
    return listAnswer<TInvoiceDelivery>(ctx.db, deliveryList(), args.get<TListSearchParams>("SearchParams"), deliveryScope(ctx));
}

// REST: the shops (with their companies) to which a book holding the serial
// and number was delivered, within the caller's reach; the given company's first.
QJsonValue deliveryStatus(RequestContext &ctx, const QStringList &args, const QJsonValue &)
{
    requireLookup(ctx, {MenuId::TaxfreeRefundEntry, MenuId::AgencyRefundEntry, MenuId::InvoiceDelivery});
    bool ok = false;
    // A number that cannot be parsed gives an empty answer, not a fault.
    const qint64 number = args.value(3).trimmed().toLongLong(&ok);
    if (!ok)
        return QString();
    // Given is true for rows of the company named in args[1]. Sorting by Given DESC puts that
    // company's shops first.
    QString sql = QStringLiteral("SELECT DISTINCT C.CustomerName, S.ShopName, (D.CustomerId = ?) AS Given FROM dbo.INVOICE_DELIVERY D "
                                 "JOIN dbo.CUSTOMERS C ON C.CustomerId = D.CustomerId JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = D.ShopId "
                                 "WHERE D.RecStat = 1 AND D.InvoiceSerial = ? AND D.InvoiceFirst <= ? AND D.InvoiceLast >= ?");
    QVariantList values{parseId(args.value(1)), args.value(2).trimmed().toUpper(), number, number};
    for (const ListCondition &condition : deliveryScope(ctx)) {
        sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        values += condition.values;
    }
    sql += QStringLiteral(" ORDER BY Given DESC, C.CustomerName, S.ShopName");
    QSqlQuery q = runQuery(ctx.db, sql, values);
    QStringList shops;
    while (q.next())
        shops.append(q.value(0).toString() + QStringLiteral(" - ") + q.value(1).toString());
    return shops.join(QStringLiteral(", "));
}

} // namespace

bool invoiceBookDelivered(QSqlDatabase db, int customerId, int shopId, const QString &serial, qint64 number)
{
    // shopId is bound twice: once for the -1 test and once for the comparison.
    return rowExists(db,
                     QStringLiteral("SELECT 1 FROM dbo.INVOICE_DELIVERY WHERE RecStat = 1 AND CustomerId = ? AND (? = -1 OR ShopId = ?) "
                                    "AND InvoiceSerial = ? AND InvoiceFirst <= ? AND InvoiceLast >= ?"),
                     {customerId, shopId, shopId, serial.trimmed().toUpper(), number, number});
}

void registerDeliveryHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getInvoiceDelivery", getInvoiceDelivery);
    registry.addSoap("setInvoiceDelivery", setInvoiceDelivery);
    registry.addSoap("listInvoiceDelivery", listInvoiceDelivery);
    registry.addRest(QStringLiteral("GetTaxfreeInvoiceDeliveryStatus"), deliveryStatus);
}
