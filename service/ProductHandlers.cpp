/*
 * Serves two product catalogues, OFT products and Vatoff products, plus the list of product
 * groups. Each catalogue has a get by id or code, and a set that stores, updates or marks a row
 * deleted with RecStat = 2 inside a StoreTransaction. Each also has a list built from a master
 * list definition. Vatoff products carry a CustomerId: a read hands the found row to
 * requireCompany, the list is narrowed by companyScope, and saves by company callers are tied to
 * their own company, while OFT products have no owner column. availableProductGroups sits outside
 * the anonymous namespace and reads product-group definitions directly.
 */
#include "ProductHandlers.h"

#include "HandlerSupport.h"
#include "SoapHandlerTypes.h"
#include "VelstorRecords.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

namespace {

// An id above zero wins over the code; otherwise the trimmed code is looked up. No match returns a
// default TOFTProduct rather than a fault, and BIRIM_KODU is the unit definition's code or empty.
TOFTProduct getOFTProduct(RequestContext &ctx, int id, const QString &productCode)
{
    const QString code = productCode.trimmed();
    const QString select = QStringLiteral("SELECT P.*, COALESCE(U.Code, '') AS BIRIM_KODU FROM dbo.OFT_PRODUCTS P "
                                          "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.BIRIM_ID WHERE P.RecStat = 1 AND ");
    QSqlQuery q = id > 0 ? runQuery(ctx.db, select + QStringLiteral("P.URUN_ID = ?"), {id})
                         : runQuery(ctx.db, select + QStringLiteral("P.URUN_KODU = ?"), {code});
    return q.next() ? recordFromRow<TOFTProduct>(q.record()) : TOFTProduct{};
}

int setOFTProduct(RequestContext &ctx, const TOFTProduct &p, const QString &operation)
{
    // permittedOperation parses the word and checks the right on the OFTProducts menu. Every
    // refusal, missing row or bad field returns Refused, and only a duplicate code is reported
    // apart as CodeTaken.
    const auto op = permittedOperation(ctx, operation, MenuId::OFTProducts);
    if (!op)
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    // Update and delete need a live row with this URUN_ID; store skips the check.
    if (op != OperationWord::Store && !rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.OFT_PRODUCTS WHERE URUN_ID = ? AND RecStat = 1"), {p.URUN_ID}))
        return ResultCode::Refused;
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.OFT_PRODUCTS SET RecStat = 2 WHERE URUN_ID = ?"), {p.URUN_ID});
    } else {
        if (p.URUN_KODU.trimmed().isEmpty() || p.URUN_ADI.trimmed().isEmpty() || p.KDV_ORANI < 0 || p.KDV_ORANI > 100)
            return ResultCode::Refused;
        // Codes are unique among live rows. On store the excluded id is -1, so every live row
        // counts; on update the row itself is excluded, so resaving product 7 with its own code
        // does not collide.
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.OFT_PRODUCTS WHERE URUN_KODU = ? AND RecStat = 1 AND URUN_ID <> ?"),
                   {p.URUN_KODU.trimmed(), op == OperationWord::Update ? p.URUN_ID : -1}))
            return ResultCode::CodeTaken;
        // Code and name are saved trimmed, the same way they were checked, so " A1" and "A1"
        // cannot both exist.
        const ColumnValues values{{"URUN_KODU", p.URUN_KODU.trimmed()},
                                  {"URUN_ADI", p.URUN_ADI.trimmed()},
                                  {"URUN_KISA_ADI", p.URUN_KISA_ADI},
                                  {"URUN_GTIP", p.URUN_GTIP},
                                  {"BIRIM_ID", p.BIRIM_ID},
                                  {"KDV_ORANI", p.KDV_ORANI},
                                  {"MINIMUM_FIYAT", p.MINIMUM_FIYAT},
                                  {"MAKSIMUM_FIYAT", p.MAKSIMUM_FIYAT}};
        saveRow(ctx, *op, QStringLiteral("dbo.OFT_PRODUCTS"), values, QStringLiteral("URUN_ID"), p.URUN_ID);
    }
    transaction.commit();
    return ResultCode::Ok;
}

QVariant listOFTProduct(RequestContext &ctx, const TListSearchParams &params)
{
    return listAnswer<TOFTProduct>(ctx.db, masterListDefinition(lkOFTProducts), params);
}

TVatoffProduct getVatoffProduct(RequestContext &ctx, int id, const QString &productCode, int given)
{
    // The product window and the invoice entry (a line's product code) read it.
    requireLookup(ctx, {MenuId::VatoffProducts, MenuId::VatoffInvoiceEntry});
    const QString code = productCode.trimmed();
    // A company of -1 is not given: a company user's own company, else the code alone.
    const int customer = given > 0 ? given : ctx.caller.ownCompany();
    // Neither an id nor a code gives an empty product without touching the database.
    if (id <= 0 && code.isEmpty())
        return {};
    QString sql = QStringLiteral(
        "SELECT P.*, COALESCE(U.Name, '') AS ProductUnitName, COALESCE(PG.Name, '') AS ProductGroupName FROM dbo.VATOFF_PRODUCTS P "
        "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.ProductUnitId "
        "LEFT JOIN dbo.DEFINITIONS PG ON PG.DefinitionId = P.ProductGroupId WHERE P.RecStat = 1 AND ");
    QVariantList values;
    // By id, the company is not part of the query. By code, the search is narrowed to the company
    // when one is known, and the lowest ProductId wins when several rows match.
    if (id > 0) {
        sql += QStringLiteral("P.ProductId = ?");
        values << id;
    } else {
        sql += QStringLiteral("P.ProductCode = ?");
        values << code;
        if (customer > 0) {
            sql += QStringLiteral(" AND P.CustomerId = ?");
            values << customer;
        }
        sql += QStringLiteral(" ORDER BY P.ProductId LIMIT 1");
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return {};
    const auto product = recordFromRow<TVatoffProduct>(q.record());
    // The found row's CustomerId goes to requireCompany before the product is returned, so a
    // lookup by id is still checked against the caller's company.
    requireCompany(ctx, product.CustomerId);
    return product;
}

int setVatoffProduct(RequestContext &ctx, const TVatoffProduct &p, const QString &operation)
{
    const auto op = permittedOperation(ctx, operation, MenuId::VatoffProducts);
    if (!op)
        return ResultCode::Refused;
    const int own = ctx.caller.ownCompany();
    StoreTransaction transaction(ctx.db);
    if (op != OperationWord::Store && !liveRowInReach(ctx, QStringLiteral("dbo.VATOFF_PRODUCTS"), QStringLiteral("ProductId"), p.ProductId))
        return ResultCode::Refused;
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.VATOFF_PRODUCTS SET RecStat = 2 WHERE ProductId = ?"), {p.ProductId});
    } else {
        // -1 from ownCompany means no own company: such a caller may name any live customer, while
        // any other caller must use its own. Both VAT rates must lie in 0..100 inclusive.
        if (p.ProductCode.trimmed().isEmpty() || p.ProductName.trimmed().isEmpty() || (own != -1 && p.CustomerId != own)
            || p.ProductVatRate < 0 || p.ProductVatRate > 100 || p.ProductSpecialVatRate < 0 || p.ProductSpecialVatRate > 100
            || !rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {p.CustomerId}))
            return ResultCode::Refused;
        // Codes are unique per customer, so two customers may share a code but one customer may
        // not use it twice; -1 excludes no row on store.
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.VATOFF_PRODUCTS WHERE CustomerId = ? AND ProductCode = ? AND RecStat = 1 AND ProductId <> ?"),
                   {p.CustomerId, p.ProductCode.trimmed(), op == OperationWord::Update ? p.ProductId : -1}))
            return ResultCode::CodeTaken;
        const ColumnValues values{{"CustomerId", p.CustomerId},
                                  {"ProductCode", p.ProductCode.trimmed()},
                                  {"ProductName", p.ProductName.trimmed()},
                                  {"ProductShortName", p.ProductShortName},
                                  {"ProductGtip", p.ProductGtip},
                                  {"ProductUnitId", p.ProductUnitId},
                                  {"ProductVatRate", p.ProductVatRate},
                                  {"ProductSpecialVatRate", p.ProductSpecialVatRate},
                                  {"ProductGroupId", p.ProductGroupId}};
        saveRow(ctx, *op, QStringLiteral("dbo.VATOFF_PRODUCTS"), values, QStringLiteral("ProductId"), p.ProductId);
    }
    transaction.commit();
    return ResultCode::Ok;
}

QVariant listVatoffProduct(RequestContext &ctx, const TListSearchParams &params)
{
    return listAnswer<TVatoffProduct>(ctx.db, masterListDefinition(lkVatoffProducts), params,
                                      companyScope(ctx, QStringLiteral("P.CustomerId")));
}

QVariant getAvailableProductGroups(RequestContext &ctx, const TListSearchParams &)
{
    // The report sends its invoice filter and page here; the groups are its
    // columns, the same for every page and filter.
    return QVariant::fromValue(availableProductGroups(ctx.db));
}

} // namespace

// Returns every live product-group definition ordered by DefinitionId. The columns are renamed to
// ProductGroupId and ProductGroupName for recordFromRow, and the list is empty when none exist.
TDatasetProductGroupNameList availableProductGroups(QSqlDatabase db)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT DefinitionId AS ProductGroupId, Name AS ProductGroupName FROM dbo.DEFINITIONS "
                                              "WHERE RecordType = ? AND RecStat = 1 ORDER BY DefinitionId"),
                           {int(tdUrunGrubu)});
    TDatasetProductGroupNameList groups;
    while (q.next())
        groups.append(recordFromRow<TProductGroupName>(q.record()));
    return groups;
}

// Registers the seven product operations; getAvailableProductGroups accepts search parameters only
// to fit its operation and ignores them.
void registerProductHandlers(HandlerRegistry &registry)
{
    addSoapHandler<SoapOperation::getOFTProduct>(registry, getOFTProduct);
    addSoapHandler<SoapOperation::setOFTProduct>(registry, setOFTProduct);
    addSoapHandler<SoapOperation::listOFTProduct>(registry, listOFTProduct);
    addSoapHandler<SoapOperation::getVatoffProduct>(registry, getVatoffProduct);
    addSoapHandler<SoapOperation::setVatoffProduct>(registry, setVatoffProduct);
    addSoapHandler<SoapOperation::listVatoffProduct>(registry, listVatoffProduct);
    addSoapHandler<SoapOperation::GetAvaliableProductGroups>(registry, getAvailableProductGroups);
}
