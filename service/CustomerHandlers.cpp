#include "CustomerHandlers.h"

#include "HandlerSupport.h"
#include "VelstorRecords.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

namespace {

// The customer columns and the record fields that hold them, the key first.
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

QVariant getCustomer(RequestContext &ctx, const OperationArgs &args)
{
    const int id = args.get<QString>("CustomerId").trimmed().toInt();
    requireCompany(ctx, id);
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT * FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {id});
    return QVariant::fromValue(q.next() ? recordFromRow<TCustomer>(q.record(), customerColumns()) : TCustomer{});
}

QVariant setCustomer(RequestContext &ctx, const OperationArgs &args)
{
    TCustomer c = args.get<TCustomer>("CustomerRecord");
    c.FirmaKodu = c.FirmaKodu.trimmed();
    c.FirmaAdi = c.FirmaAdi.trimmed();
    const std::optional<OperationWord> op = parseOperationWord(args.get<QString>("Operation"));
    if (!op || !ctx.hasRightFor(MenuId::Customers, *op))
        return ResultCode::Refused;
    // A company-bound user may only change its own company.
    if (ctx.caller.ownCompany() != -1 && (op != OperationWord::Update || c.FirmaId != ctx.caller.ownCompany()))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMERS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE CustomerId = ? AND RecStat = 1"),
                 {ctx.caller.userId, Store::nowText(), c.FirmaId});
    } else {
        if (c.FirmaKodu.isEmpty() || c.FirmaAdi.isEmpty())
            return ResultCode::Refused;
        if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerCode = ? AND RecStat = 1 AND CustomerId <> ?"),
                   {c.FirmaKodu, op == OperationWord::Update ? c.FirmaId : -1}))
            return ResultCode::CodeTaken;
        const ColumnFields stored = customerColumns().mid(1); // the key is the store's to give
        const QStringList columns = RowMapper::columnNames(stored);
        QVariantList values = fieldValues(c, stored);
        if (op == OperationWord::Store) {
            QStringList marks(columns.size() + 2, QStringLiteral("?"));
            values << ctx.caller.userId << Store::nowText();
            runQuery(ctx.db,
                     QStringLiteral("INSERT INTO dbo.CUSTOMERS (%1, CreatedBy, CreateDate) VALUES (%2)")
                         .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
        } else {
            if (!rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {c.FirmaId}))
                return ResultCode::Refused;
            values << ctx.caller.userId << Store::nowText() << c.FirmaId;
            runQuery(ctx.db,
                     QStringLiteral("UPDATE dbo.CUSTOMERS SET %1 = ?, UpdatedBy = ?, UpdateDate = ? WHERE CustomerId = ?")
                         .arg(columns.join(QStringLiteral(" = ?, "))),
                     values);
        }
    }
    transaction.commit();
    return 0;
}

QVariant listCustomer(RequestContext &ctx, const OperationArgs &args)
{
    const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkCustomers), args.get<TListSearchParams>("SearchParams"),
                                      companyScope(ctx, QStringLiteral("C.CustomerId")));
    return QVariant::fromValue(recordsFromRows<TCustomer>(rows, customerColumns()));
}

QVariant getCustomerShop(RequestContext &ctx, const OperationArgs &args)
{
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT S.*, C.CustomerName FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId "
                                          "WHERE S.ShopId = ? AND S.RecStat = 1"),
                           {args.get<QString>("CustomerShopId").trimmed().toInt()});
    if (!q.next())
        return QVariant::fromValue(TCustomerShopRecord{});
    const auto shop = recordFromRow<TCustomerShopRecord>(q.record());
    requireCompany(ctx, shop.CustomerId);
    return QVariant::fromValue(shop);
}

QVariant setCustomerShop(RequestContext &ctx, const OperationArgs &args)
{
    const TCustomerShopRecord s = args.get<TCustomerShopRecord>("CustomerShopRecord");
    const std::optional<OperationWord> op = parseOperationWord(args.get<QString>("Operation"));
    if (!op || !ctx.hasRightFor(MenuId::CustomerShops, *op))
        return ResultCode::Refused;
    const int own = ctx.caller.ownCompany();
    StoreTransaction transaction(ctx.db);
    if (op != OperationWord::Store) {
        QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT CustomerId FROM dbo.CUSTOMER_SHOPS WHERE ShopId = ? AND RecStat = 1"), {s.ShopId});
        if (!q.next() || (own != -1 && q.value(0).toInt() != own))
            return ResultCode::Refused;
    }
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMER_SHOPS SET RecStat = 2 WHERE ShopId = ?"), {s.ShopId});
    } else {
        if (s.ShopName.trimmed().isEmpty() || s.ShopCode.trimmed().size() > 3 || (own != -1 && s.CustomerId != own)
            || !rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {s.CustomerId}))
            return ResultCode::Refused;
        if (op == OperationWord::Store)
            runQuery(ctx.db,
                     QStringLiteral("INSERT INTO dbo.CUSTOMER_SHOPS (CustomerId, ShopCode, ShopName, CreatedBy, CreateDate) VALUES (?, ?, ?, ?, ?)"),
                     {s.CustomerId, s.ShopCode.trimmed(), s.ShopName.trimmed(), ctx.caller.userId, Store::nowText()});
        else
            runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMER_SHOPS SET CustomerId = ?, ShopCode = ?, ShopName = ? WHERE ShopId = ?"),
                     {s.CustomerId, s.ShopCode.trimmed(), s.ShopName.trimmed(), s.ShopId});
    }
    transaction.commit();
    return 0;
}

QVariant listCustomerShop(RequestContext &ctx, const OperationArgs &args)
{
    QList<ListCondition> extra = companyScope(ctx, QStringLiteral("S.CustomerId"));
    const QString customer = args.get<QString>("CustomerShopId").trimmed();
    if (!customer.isEmpty()) {
        bool ok = false;
        const int id = customer.toInt(&ok);
        if (!ok)
            throw ServiceFault(QStringLiteral("Geçersiz firma numarası: %1").arg(customer));
        extra.append({QStringLiteral("S.CustomerId = ?"), {id}});
    }
    const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkCustomerShops), args.get<TListSearchParams>("SearchParams"), extra);
    return QVariant::fromValue(recordsFromRows<TCustomerShopRecord>(rows));
}

} // namespace

void registerCustomerHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getCustomer", getCustomer);
    registry.addSoap("setCustomer", setCustomer);
    registry.addSoap("listCustomer", listCustomer);
    registry.addSoap("getCustomerShop", getCustomerShop);
    registry.addSoap("setCustomerShop", setCustomerShop);
    registry.addSoap("listCustomerShop", listCustomerShop);
}
