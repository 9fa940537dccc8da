/*
 * Serves customers and their shops. customerColumns pairs each store column with its TCustomer
 * field, and that one table drives row reading, written values and the customer list. Every
 * handler checks access first: menu rights through requireLookup, permittedOperation or mayLookAt,
 * and company reach for callers bound to one company, where ownCompany is not -1. Deletes are soft
 * and set RecStat to 2, while reads and uniqueness checks only see rows with RecStat 1. Writes run
 * in a StoreTransaction that is committed only at the end, after all checks have passed.
 */
#include "CustomerHandlers.h"

#include "HandlerSupport.h"
#include "SoapHandlerTypes.h"
#include "VelstorRecords.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

// Each pair is store column first, TCustomer field second. The first pair is the key, which
// setCustomer drops with mid(1). The table is built once on first call and shared after that.
const ColumnFields &customerColumns()
{
    static const ColumnFields columns = {
        {"CustomerId", "FirmaId"}, {"CustomerCode", "FirmaKodu"}, {"CustomerName", "FirmaAdi"},
        {"TaxOffice", "VergiDairesi"}, {"TaxNumber", "VergiDairesiNo"}, {"Address", "Adres"},
        {"CityId", "SehirId"}, {"CountryId", "UlkeId"}, {"Telephone", "Telefon"}, {"Gsm", "Gsm"},
        {"Fax", "Faks"}, {"EMail", "EMail"}, {"AccountCode", "CariHesapKodu"},
        {"OFTAccountCode", "OFTHesapKodu"}, {"VatoffAccountCode", "VatoffHesapKodu"},
        {"TaxfreeAccountCode", "TaxfreeHesapKodu"}, {"CustomerAssistantId", "MusteriTemsilciId"},
        {"AccountantId", "MuhasebeciId"}, {"TaxfreeReturnMethod", "TaxfreeIadeMetodu"},
        {"TaxfreeReturnTableId", "TaxfreeIadeTablosuId"},
        {"TaxfreeTouristRate10", "TaxfreeTuristIadeOrani10"},
        {"TaxfreeTouristRate20", "TaxfreeTuristIadeOrani20"},
        {"TaxfreeCompanyRate10", "TaxfreeFirmaIadeOrani10"},
        {"TaxfreeCompanyRate20", "TaxfreeFirmaIadeOrani20"}, {"VatoffCommissionRate", "VatoffKomisyonOrani"},
        {"OFTCommissionRate", "OFTKomisyonOrani"}, {"OFTCommissionType", "OFTKomisyonTipi"},
        {"ExportCommissionRate", "IhracatKomisyonOrani"}, {"ExportCommissionType", "IhracatKomisyonTipi"},
        {"IsOFTCustomer", "MusteriOft"}, {"IsGcbCustomer", "MusteriGcb"},
        {"IsVatoffCustomer", "MusteriVatoff"}, {"IsTaxfreeCustomer", "MusteriTaxfree"}};
    return columns;
}

namespace {

TCustomer getCustomer(RequestContext &ctx, const QString &customerId)
{
    // A non-numeric id becomes 0 here.
    const int id = customerId.trimmed().toInt();
    // The customer window and the special-invoice approval window read it.
    requireLookup(ctx, {MenuId::Customers, MenuId::OFTFastApprove});
    // The company check runs before the row is read, using the requested id.
    requireCompany(ctx, id);
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT * FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {id});
    // An unknown or soft-deleted customer yields an empty TCustomer.
    return q.next() ? recordFromRow<TCustomer>(q.record(), customerColumns()) : TCustomer{};
}

int setCustomer(RequestContext &ctx, const TCustomer &sent, const QString &operation)
{
    // The record is copied so that code and name can be trimmed before they are checked and saved.
    TCustomer c = sent;
    c.FirmaKodu = c.FirmaKodu.trimmed();
    c.FirmaAdi = c.FirmaAdi.trimmed();
    const auto op = permittedOperation(ctx, operation, MenuId::Customers);
    if (!op)
        return ResultCode::Refused;
    // A company-bound user may only change its own company.
    if (ctx.caller.ownCompany() != -1 && (op != OperationWord::Update || c.FirmaId != ctx.caller.ownCompany()))
        return ResultCode::Refused;
    // By here, a caller bound to company 5 can only be updating FirmaId 5; storing a new customer
    // or deleting one has already been refused.
    StoreTransaction transaction(ctx.db);
    if (op == OperationWord::Delete) {
        // The soft delete only touches a live row and records who deleted it and when.
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMERS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE CustomerId = ? AND RecStat = 1"),
                 {ctx.caller.userId, Store::nowText(), c.FirmaId});
    } else {
        // A code or name that is blank after trimming is refused.
        if (c.FirmaKodu.isEmpty() || c.FirmaAdi.isEmpty())
            return ResultCode::Refused;
        // Codes are unique among live customers. On update the customer's own row is excluded; on
        // store -1 makes every live row count.
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerCode = ? AND RecStat = 1 AND CustomerId <> ?"),
                   {c.FirmaKodu, op == OperationWord::Update ? c.FirmaId : -1}))
            return ResultCode::CodeTaken;
        ColumnValues values = columnValues(c, customerColumns().mid(1)); // the key is the store's to give
        if (op == OperationWord::Store) {
            // Only new rows get creation stamps, and the store assigns the id.
            values += {{"CreatedBy", ctx.caller.userId}, {"CreateDate", Store::nowText()}};
            insertRow(ctx.db, QStringLiteral("dbo.CUSTOMERS"), values);
        } else {
            // Updating an id that is missing or soft-deleted is refused.
            if (!rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {c.FirmaId}))
                return ResultCode::Refused;
            values += {{"UpdatedBy", ctx.caller.userId}, {"UpdateDate", Store::nowText()}};
            updateRow(ctx.db, QStringLiteral("dbo.CUSTOMERS"), values, QStringLiteral("CustomerId"), c.FirmaId);
        }
    }
    transaction.commit();
    return ResultCode::Ok;
}

QVariant listCustomer(RequestContext &ctx, const TListSearchParams &params)
{
    // Company choice lists need the names only, not rates or account codes.
    RowMapper::FieldChoice keep;
    // When the caller may look at Customers, keep stays default and no fields are narrowed.
    if (!mayLookAt(ctx, MenuId::Customers))
        keep = [](QByteArrayView field) { return field == "FirmaId" || field == "FirmaKodu" || field == "FirmaAdi"; };
    // The condition from companyScope is built on C.CustomerId.
    return listAnswer<TCustomer>(ctx.db, masterListDefinition(lkCustomers), params,
                                 companyScope(ctx, QStringLiteral("C.CustomerId")), customerColumns(), keep);
}

TCustomerShopRecord getCustomerShop(RequestContext &ctx, const QString &shopId)
{
    // The menu check comes first. The company check has to wait for the row, because the shop's
    // company is only known once it is read.
    requireLookup(ctx, MenuId::CustomerShops);
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT S.*, C.CustomerName FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId "
                                          "WHERE S.ShopId = ? AND S.RecStat = 1"),
                           {shopId.trimmed().toInt()});
    // A missing shop returns empty before any company check.
    if (!q.next())
        return {};
    const auto shop = recordFromRow<TCustomerShopRecord>(q.record());
    requireCompany(ctx, shop.CustomerId);
    return shop;
}

int setCustomerShop(RequestContext &ctx, const TCustomerShopRecord &s, const QString &operation)
{
    const auto op = permittedOperation(ctx, operation, MenuId::CustomerShops);
    if (!op)
        return ResultCode::Refused;
    const int own = ctx.caller.ownCompany();
    StoreTransaction transaction(ctx.db);
    // Update and delete need a live shop that liveRowInReach accepts; this is checked inside the
    // transaction.
    if (op != OperationWord::Store && !liveRowInReach(ctx, QStringLiteral("dbo.CUSTOMER_SHOPS"), QStringLiteral("ShopId"), s.ShopId))
        return ResultCode::Refused;
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMER_SHOPS SET RecStat = 2 WHERE ShopId = ?"), {s.ShopId});
    } else {
        // The name must be non-blank and the code at most three characters after trimming, so
        // "ABCD" is refused while an empty code passes. A bound caller may only use its own
        // company, and the company must be a live customer.
        if (s.ShopName.trimmed().isEmpty() || s.ShopCode.trimmed().size() > 3 || (own != -1 && s.CustomerId != own)
            || !rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {s.CustomerId}))
            return ResultCode::Refused;
        const ColumnValues values{{"CustomerId", s.CustomerId}, {"ShopCode", s.ShopCode.trimmed()}, {"ShopName", s.ShopName.trimmed()}};
        // Creation stamps are added on store only; an update writes just the three shop fields.
        if (op == OperationWord::Store)
            insertRow(ctx.db, QStringLiteral("dbo.CUSTOMER_SHOPS"),
                      values + ColumnValues{{"CreatedBy", ctx.caller.userId}, {"CreateDate", Store::nowText()}});
        else
            updateRow(ctx.db, QStringLiteral("dbo.CUSTOMER_SHOPS"), values, QStringLiteral("ShopId"), s.ShopId);
    }
    transaction.commit();
    return ResultCode::Ok;
}

// CustomerShopId names the company whose shops are listed.
QVariant listCustomerShop(RequestContext &ctx, const QString &customerShopId, const TListSearchParams &params)
{
    // The company-scope condition is always applied, whatever the caller sends.
    QList<ListCondition> extra = companyScope(ctx, QStringLiteral("S.CustomerId"));
    const QString customer = customerShopId.trimmed();
    // A blank value lists every shop in scope; "12" adds S.CustomerId = 12; a non-numeric value
    // throws a ServiceFault.
    if (!customer.isEmpty()) {
        bool ok = false;
        const int id = customer.toInt(&ok);
        if (!ok)
            throw ServiceFault(QStringLiteral("Geçersiz firma numarası: %1").arg(customer));
        extra.append({QStringLiteral("S.CustomerId = ?"), {id}});
    }
    return listAnswer<TCustomerShopRecord>(ctx.db, masterListDefinition(lkCustomerShops),
                                           params, extra);
}

} // namespace

// Each of the six customer and shop operations is bound to its handler here.
void registerCustomerHandlers(HandlerRegistry &registry)
{
    addSoapHandler<SoapOperation::getCustomer>(registry, getCustomer);
    addSoapHandler<SoapOperation::setCustomer>(registry, setCustomer);
    addSoapHandler<SoapOperation::listCustomer>(registry, listCustomer);
    addSoapHandler<SoapOperation::getCustomerShop>(registry, getCustomerShop);
    addSoapHandler<SoapOperation::setCustomerShop>(registry, setCustomerShop);
    addSoapHandler<SoapOperation::listCustomerShop>(registry, listCustomerShop);
}
