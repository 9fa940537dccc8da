/*
 * Handlers for master data: customers, customer shops, currency rates, definitions, two product
 * tables and product groups over SOAP, plus a REST data-set reader and the list of safes a payment
 * agency may use. Each set… handler reads an operation word, checks the caller's right for its
 * menu and opens a StoreTransaction. For Update and Delete it first confirms the target row is
 * live and, where rows carry a company, in the caller's reach. Delete marks rows RecStat = 2,
 * except currency rates, which are removed outright. Store and Update check required fields, then
 * check the code for a clash with another live row before writing, and the handler commits and
 * returns 0; a refusal returns a ResultCode before commit. Data-set readers live in a
 * mutex-guarded map keyed by a numeric type, which getDataSet consults per request.
 */
#include "MasterDataHandlers.h"

#include "FdbsTable.h"
#include "RestClient.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QJsonDocument>
#include <QMutex>
#include <QSqlRecord>

namespace {

QMutex &dataSetMutex()
{
    // A function-local static, built on first call and shared by every thread that registers or
    // looks up data-set handlers.
    static QMutex mutex;
    return mutex;
}

QHash<int, DataSetHandler> &dataSetHandlers()
{
    static QHash<int, DataSetHandler> handlers;
    return handlers;
}

void requireCompany(const RequestContext &ctx, int customerId)
{
    // Callers that are not company-bound get -1 and pass for any company.
    const int own = ctx.caller.ownCompany();
    if (own != -1 && own != customerId)
        throw ServiceFault(QStringLiteral("Bu firmanın kayıtlarına erişim yetkiniz yok!"));
}

QList<ListCondition> companyScope(const RequestContext &ctx, const QString &column)
{
    const int own = ctx.caller.ownCompany();
    if (own == -1)
        return {};
    // One condition with a placeholder bound to the caller's company, e.g. "C.CustomerId = ?" with
    // 42; unbound callers get no condition at all.
    return {{column + QStringLiteral(" = ?"), {own}}};
}

bool exists(QSqlDatabase db, const QString &sql, const QVariantList &values)
{
    // True when the query yields at least one row; the callers select a constant, so only
    // existence counts.
    QSqlQuery q = runQuery(db, sql, values);
    return q.next();
}

// --- customers -------------------------------------------------------------

// The customer columns and the record fields that hold them, the key first.
const ColumnFields &customerColumns()
{
    // The key must stay first: setCustomer drops it with mid(1) so the store assigns new IDs.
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

QVariant getCustomer(RequestContext &ctx, const QVariantList &args)
{
    // Text that is no number becomes 0; the company check runs on the requested ID before any
    // read.
    const int id = args.value(1).toString().trimmed().toInt();
    requireCompany(ctx, id);
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT * FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {id});
    // A missing or deleted customer yields an empty TCustomer, not a fault.
    return QVariant::fromValue(q.next() ? recordFromRow<TCustomer>(q.record(), customerColumns()) : TCustomer{});
}

QVariant setCustomer(RequestContext &ctx, const QVariantList &args)
{
    TCustomer c = args.value(1).value<TCustomer>();
    c.FirmaKodu = c.FirmaKodu.trimmed();
    c.FirmaAdi = c.FirmaAdi.trimmed();
    const std::optional<OperationWord> op = parseOperationWord(args.value(2).toString());
    // An unknown operation word and a missing right both give Refused.
    if (!op || !ctx.hasRightFor(MenuId::Customers, *op))
        return ResultCode::Refused;
    // A company-bound user may only change its own company.
    if (ctx.caller.ownCompany() != -1 && (op != OperationWord::Update || c.FirmaId != ctx.caller.ownCompany()))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    // Delete does not check that the row exists; the RecStat = 1 condition only keeps an already
    // deleted customer from being stamped again.
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMERS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE CustomerId = ? AND RecStat = 1"),
                 {ctx.caller.userId, Store::nowText(), c.FirmaId});
    } else {
        if (c.FirmaKodu.isEmpty() || c.FirmaAdi.isEmpty())
            return ResultCode::Refused;
        // On Store, -1 is passed as the ID to exclude, so every live row with the code counts; on
        // Update, the customer's own row is skipped.
        if (exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerCode = ? AND RecStat = 1 AND CustomerId <> ?"),
                   {c.FirmaKodu, op == OperationWord::Update ? c.FirmaId : -1}))
            return ResultCode::CodeTaken;
        const ColumnFields stored = customerColumns().mid(1); // the key is the store's to give
        const QStringList columns = RowMapper::columnNames(stored);
        QVariantList values = fieldValues(c, stored);
        if (op == OperationWord::Store) {
            // Two more placeholders than columns, for CreatedBy and CreateDate appended to values.
            QStringList marks(columns.size() + 2, QStringLiteral("?"));
            values << ctx.caller.userId << Store::nowText();
            runQuery(ctx.db,
                     QStringLiteral("INSERT INTO dbo.CUSTOMERS (%1, CreatedBy, CreateDate) VALUES (%2)")
                         .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                     values);
        } else {
            // Update needs the customer to be live; the UPDATE itself then matches on the key
            // alone.
            if (!exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {c.FirmaId}))
                return ResultCode::Refused;
            values << ctx.caller.userId << Store::nowText() << c.FirmaId;
            // join(" = ?, ") puts a marker between names and the literal " = ?" closes the last
            // one: columns A, B give "SET A = ?, B = ?, UpdatedBy = ?, …". The values follow that
            // order, with the key last for WHERE.
            runQuery(ctx.db,
                     QStringLiteral("UPDATE dbo.CUSTOMERS SET %1 = ?, UpdatedBy = ?, UpdateDate = ? WHERE CustomerId = ?")
                         .arg(columns.join(QStringLiteral(" = ?, "))),
                     values);
        }
    }
    transaction.commit();
    return 0;
}

QVariant listCustomer(RequestContext &ctx, const QVariantList &args)
{
    const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkCustomers), args.value(1).value<TListSearchParams>(),
                                      companyScope(ctx, QStringLiteral("C.CustomerId")));
    return QVariant::fromValue(recordsFromRows<TCustomer>(rows, customerColumns()));
}

// --- shops -----------------------------------------------------------------

QVariant getCustomerShop(RequestContext &ctx, const QVariantList &args)
{
    // The customer name is joined in for the record; the company is known only after reading,
    // hence the reach check below.
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT S.*, C.CustomerName FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId "
                                          "WHERE S.ShopId = ? AND S.RecStat = 1"),
                           {args.value(1).toString().trimmed().toInt()});
    if (!q.next())
        return QVariant::fromValue(TCustomerShopRecord{});
    const auto shop = recordFromRow<TCustomerShopRecord>(q.record());
    // A bound caller reading another company's shop gets a fault, while a missing shop gives an
    // empty record.
    requireCompany(ctx, shop.CustomerId);
    return QVariant::fromValue(shop);
}

QVariant setCustomerShop(RequestContext &ctx, const QVariantList &args)
{
    const TCustomerShopRecord s = args.value(1).value<TCustomerShopRecord>();
    const std::optional<OperationWord> op = parseOperationWord(args.value(2).toString());
    if (!op || !ctx.hasRightFor(MenuId::CustomerShops, *op))
        return ResultCode::Refused;
    const int own = ctx.caller.ownCompany();
    StoreTransaction transaction(ctx.db);
    // For Update and Delete, the stored row's company must be the caller's; the record's
    // CustomerId is not trusted for this.
    if (op != OperationWord::Store) {
        QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT CustomerId FROM dbo.CUSTOMER_SHOPS WHERE ShopId = ? AND RecStat = 1"), {s.ShopId});
        if (!q.next() || (own != -1 && q.value(0).toInt() != own))
            return ResultCode::Refused;
    }
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.CUSTOMER_SHOPS SET RecStat = 2 WHERE ShopId = ?"), {s.ShopId});
    } else {
        // The new CustomerId must also be the caller's company, so a bound caller cannot move a
        // shop away; the trimmed code may be empty but not longer than 3, and the company must be
        // live.
        if (s.ShopName.trimmed().isEmpty() || s.ShopCode.trimmed().size() > 3 || (own != -1 && s.CustomerId != own)
            || !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {s.CustomerId}))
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

QVariant listCustomerShop(RequestContext &ctx, const QVariantList &args)
{
    QList<ListCondition> extra = companyScope(ctx, QStringLiteral("S.CustomerId"));
    const QString customer = args.value(1).toString().trimmed();
    // An empty customer argument means no filter; text that is no number is a fault rather than 0.
    if (!customer.isEmpty()) {
        bool ok = false;
        const int id = customer.toInt(&ok);
        if (!ok)
            throw ServiceFault(QStringLiteral("Geçersiz firma numarası: %1").arg(customer));
        // This filter is added next to the company scope, not in place of it.
        extra.append({QStringLiteral("S.CustomerId = ?"), {id}});
    }
    const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkCustomerShops), args.value(2).value<TListSearchParams>(), extra);
    return QVariant::fromValue(recordsFromRows<TCustomerShopRecord>(rows));
}

// --- currencies --------------------------------------------------------------

QVariant getCurrencyRate(RequestContext &ctx, const QVariantList &args)
{
    const int currency = args.value(1).toInt();
    const QDate date = args.value(2).toDate();
    TCurrencyRate rate;
    // An invalid date returns an empty rate without touching the store.
    if (!date.isValid())
        return QVariant::fromValue(rate);
    // Only the first 10 characters of RateDate are compared, so any time part stored with the day
    // still matches.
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

QVariant setCurrencyRate(RequestContext &ctx, const QVariantList &args)
{
    const TCurrencyRate r = args.value(1).value<TCurrencyRate>();
    const std::optional<OperationWord> op = parseOperationWord(args.value(2).toString());
    if (!op || !ctx.hasRightFor(MenuId::Currencies, *op))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    if (op == OperationWord::Delete) {
        // Rates are deleted outright and without an existence check, unlike the soft deletes
        // elsewhere.
        runQuery(ctx.db, QStringLiteral("DELETE FROM dbo.CURRENCY_RATES WHERE RateId = ?"), {r.RateId});
    } else {
        // The currency must be a live definition of kind 7 and the rate strictly positive.
        if (!r.CurrencyRateDate.isValid() || r.CurrencyRate <= 0
            || !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = 7 AND RecStat = 1"),
                       {r.CurrencyId}))
            return ResultCode::Refused;
        // Every rate of a day is stored with a midnight timestamp, so the clash check below finds
        // one rate per currency per day by exact match.
        const QString day = Store::dateText(r.CurrencyRateDate) + QStringLiteral(" 00:00:00.000");
        if (exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CURRENCY_RATES WHERE CurrencyId = ? AND RateDate = ? AND RateId <> ?"),
                   {r.CurrencyId, day, op == OperationWord::Update ? r.RateId : -1}))
            return ResultCode::CodeTaken;
        // A missing time is stored as midnight.
        const QString time = r.CurrencyRateTime.isValid() ? r.CurrencyRateTime.toString(QStringLiteral("hh:mm:ss")) : QStringLiteral("00:00:00");
        if (op == OperationWord::Store)
            runQuery(ctx.db, QStringLiteral("INSERT INTO dbo.CURRENCY_RATES (CurrencyId, RateDate, RateTime, CurrencyRate) VALUES (?, ?, ?, ?)"),
                     {r.CurrencyId, day, time, r.CurrencyRate});
        else
            runQuery(ctx.db, QStringLiteral("UPDATE dbo.CURRENCY_RATES SET CurrencyId = ?, RateDate = ?, RateTime = ?, CurrencyRate = ? WHERE RateId = ?"),
                     {r.CurrencyId, day, time, r.CurrencyRate, r.RateId});
    }
    transaction.commit();
    return 0;
}

QVariant getCurrencyId(RequestContext &ctx, const QVariantList &args)
{
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = 7 AND RecStat = 1 AND Code = ?"),
                           {args.value(1).toString().trimmed()});
    // -1 when no live definition of kind 7 has the trimmed code.
    return q.next() ? q.value(0).toInt() : -1;
}

// --- definitions -------------------------------------------------------------

int definitionKind(const QVariant &value)
{
    bool ok = false;
    const int kind = value.toInt(&ok);
    // Text that is no integer, or a kind outside 0..25, is a fault, not a refusal.
    if (!ok || kind < 0 || kind > 25)
        throw ServiceFault(QStringLiteral("Geçersiz tanım türü"));
    return kind;
}

// The kind a definition hangs under: bank branches under banks, cities under
// countries, authorised safes under payment agencies; -1 for the others.
int parentKind(int kind)
{
    switch (kind) {
    case 5: return 4;
    case 6: return 3;
    case 25: return 24;
    default: return -1;
    }
}

// The menu whose rights cover a definition kind: its window's, and for the
// authorised safes of a payment agency the safe-rights window's.
int definitionRightsMenu(int kind)
{
    // The rights menu follows the kind, so one handler serves windows with different rights.
    return kind == tdOdemeAcentesiYetkiliKasa ? MenuId::AgencySafeRights : menuForDefinitionKind(kind);
}

QVariant setDefinition(RequestContext &ctx, const QVariantList &args)
{
    const int kind = definitionKind(args.value(1));
    const TDefinition d = args.value(2).value<TDefinition>();
    const std::optional<OperationWord> op = parseOperationWord(args.value(3).toString());
    if (!op || !ctx.hasRightFor(definitionRightsMenu(kind), *op))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    // Update and Delete require a live definition of this very kind, so an ID of another kind is
    // refused.
    if (op != OperationWord::Store && !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND RecStat = 1"),
                                {d.xID, kind}))
        return ResultCode::Refused;
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DEFINITIONS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE DefinitionId = ?"),
                 {ctx.caller.userId, Store::nowText(), d.xID});
    } else {
        const QString code = d.xCode.trimmed();
        if (code.isEmpty() || d.xName.trimmed().isEmpty())
            return ResultCode::Refused;
        // A negative or zero owner is stored as 0.
        const int owner = d.Owner > 0 ? d.Owner : 0;
        const int ownerKind = parentKind(kind);
        // Kinds with a parent need a live owner of that parent kind; an owner of 0 would then be
        // refused unless such a row existed.
        if (ownerKind >= 0
            && !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = ? AND RecStat = 1"),
                       {owner, ownerKind}))
            return ResultCode::Refused;
        // Codes must be unique only within the same kind and the same owner.
        if (exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE RecordType = ? AND SeniorOwner = ? AND Code = ? "
                                          "AND RecStat = 1 AND DefinitionId <> ?"),
                   {kind, owner, code, op == OperationWord::Update ? d.xID : -1}))
            return ResultCode::CodeTaken;
        // The shared values end with CreatedBy/CreateDate for Store and are reused as
        // UpdatedBy/UpdateDate for Update; Store appends the kind, Update the key.
        const QVariantList values{code, d.xName.trimmed(), d.x1, d.x2, d.x3, d.x4, d.x5, owner, d.Commentary, ctx.caller.userId,
                                  Store::nowText()};
        if (op == OperationWord::Store)
            runQuery(ctx.db,
                     QStringLiteral("INSERT INTO dbo.DEFINITIONS (Code, Name, X1, X2, X3, X4, X5, SeniorOwner, Commentary, CreatedBy, "
                                    "CreateDate, RecordType) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                     QVariantList(values) << kind);
        else
            runQuery(ctx.db,
                     QStringLiteral("UPDATE dbo.DEFINITIONS SET Code = ?, Name = ?, X1 = ?, X2 = ?, X3 = ?, X4 = ?, X5 = ?, SeniorOwner = ?, "
                                    "Commentary = ?, UpdatedBy = ?, UpdateDate = ? WHERE DefinitionId = ?"),
                     QVariantList(values) << d.xID);
    }
    transaction.commit();
    return 0;
}

// --- special-invoice products -----------------------------------------------

QVariant getOFTProduct(RequestContext &ctx, const QVariantList &args)
{
    const int id = args.value(1).toInt();
    const QString code = args.value(2).toString().trimmed();
    const QString select = QStringLiteral("SELECT P.*, COALESCE(U.Code, '') AS BIRIM_KODU FROM dbo.OFT_PRODUCTS P "
                                          "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.BIRIM_ID WHERE P.RecStat = 1 AND ");
    // A positive ID wins; otherwise the trimmed code is searched, even when empty.
    QSqlQuery q = id > 0 ? runQuery(ctx.db, select + QStringLiteral("P.URUN_ID = ?"), {id})
                         : runQuery(ctx.db, select + QStringLiteral("P.URUN_KODU = ?"), {code});
    return QVariant::fromValue(q.next() ? recordFromRow<TOFTProduct>(q.record()) : TOFTProduct{});
}

QVariant setOFTProduct(RequestContext &ctx, const QVariantList &args)
{
    const TOFTProduct p = args.value(1).value<TOFTProduct>();
    const std::optional<OperationWord> op = parseOperationWord(args.value(2).toString());
    if (!op || !ctx.hasRightFor(MenuId::OFTProducts, *op))
        return ResultCode::Refused;
    StoreTransaction transaction(ctx.db);
    if (op != OperationWord::Store && !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.OFT_PRODUCTS WHERE URUN_ID = ? AND RecStat = 1"), {p.URUN_ID}))
        return ResultCode::Refused;
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.OFT_PRODUCTS SET RecStat = 2 WHERE URUN_ID = ?"), {p.URUN_ID});
    } else {
        // The VAT rate must lie in 0..100 inclusive.
        if (p.URUN_KODU.trimmed().isEmpty() || p.URUN_ADI.trimmed().isEmpty() || p.KDV_ORANI < 0 || p.KDV_ORANI > 100)
            return ResultCode::Refused;
        // Product codes are unique across the whole table, with no company.
        if (exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.OFT_PRODUCTS WHERE URUN_KODU = ? AND RecStat = 1 AND URUN_ID <> ?"),
                   {p.URUN_KODU.trimmed(), op == OperationWord::Update ? p.URUN_ID : -1}))
            return ResultCode::CodeTaken;
        const QVariantList values{p.URUN_KODU.trimmed(), p.URUN_ADI.trimmed(), p.URUN_KISA_ADI, p.URUN_GTIP, p.BIRIM_ID,
                                  p.KDV_ORANI, p.MINIMUM_FIYAT, p.MAKSIMUM_FIYAT};
        if (op == OperationWord::Store)
            runQuery(ctx.db, QStringLiteral("INSERT INTO dbo.OFT_PRODUCTS (URUN_KODU, URUN_ADI, URUN_KISA_ADI, URUN_GTIP, BIRIM_ID, "
                                            "KDV_ORANI, MINIMUM_FIYAT, MAKSIMUM_FIYAT) VALUES (?,?,?,?,?,?,?,?)"),
                     values);
        else
            runQuery(ctx.db, QStringLiteral("UPDATE dbo.OFT_PRODUCTS SET URUN_KODU = ?, URUN_ADI = ?, URUN_KISA_ADI = ?, URUN_GTIP = ?, "
                                            "BIRIM_ID = ?, KDV_ORANI = ?, MINIMUM_FIYAT = ?, MAKSIMUM_FIYAT = ? WHERE URUN_ID = ?"),
                     QVariantList(values) << p.URUN_ID);
    }
    transaction.commit();
    return 0;
}

QVariant listOFTProduct(RequestContext &ctx, const QVariantList &args)
{
    const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkOFTProducts), args.value(1).value<TListSearchParams>());
    return QVariant::fromValue(recordsFromRows<TOFTProduct>(rows));
}

// --- VAT-off products --------------------------------------------------------

QVariant getVatoffProduct(RequestContext &ctx, const QVariantList &args)
{
    const int id = args.value(1).toInt();
    const QString code = args.value(2).toString().trimmed();
    // A company of -1 is not given: a company user's own company, else the code alone.
    const int customer = args.value(3).toInt() > 0 ? args.value(3).toInt() : ctx.caller.ownCompany();
    if (id <= 0 && code.isEmpty())
        return QVariant::fromValue(TVatoffProduct{});
    QString sql = QStringLiteral(
        "SELECT P.*, COALESCE(U.Name, '') AS ProductUnitName, COALESCE(PG.Name, '') AS ProductGroupName FROM dbo.VATOFF_PRODUCTS P "
        "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.ProductUnitId "
        "LEFT JOIN dbo.DEFINITIONS PG ON PG.DefinitionId = P.ProductGroupId WHERE P.RecStat = 1 AND ");
    QVariantList values;
    // An ID lookup ignores the company argument; reach is checked on the row read.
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
        // The same code may exist under several companies; the lowest ProductId is taken.
        sql += QStringLiteral(" ORDER BY P.ProductId LIMIT 1");
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return QVariant::fromValue(TVatoffProduct{});
    const auto product = recordFromRow<TVatoffProduct>(q.record());
    // A row found outside a bound caller's company ends in a fault, even after a successful
    // lookup.
    requireCompany(ctx, product.CustomerId);
    return QVariant::fromValue(product);
}

QVariant setVatoffProduct(RequestContext &ctx, const QVariantList &args)
{
    const TVatoffProduct p = args.value(1).value<TVatoffProduct>();
    const std::optional<OperationWord> op = parseOperationWord(args.value(2).toString());
    if (!op || !ctx.hasRightFor(MenuId::VatoffProducts, *op))
        return ResultCode::Refused;
    const int own = ctx.caller.ownCompany();
    StoreTransaction transaction(ctx.db);
    if (op != OperationWord::Store) {
        QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT CustomerId FROM dbo.VATOFF_PRODUCTS WHERE ProductId = ? AND RecStat = 1"), {p.ProductId});
        // As with shops, reach is judged from the stored row before an Update or Delete.
        if (!q.next() || (own != -1 && q.value(0).toInt() != own))
            return ResultCode::Refused;
    }
    if (op == OperationWord::Delete) {
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.VATOFF_PRODUCTS SET RecStat = 2 WHERE ProductId = ?"), {p.ProductId});
    } else {
        // Both VAT rates must lie in 0..100, the company must be the caller's (when bound) and
        // live.
        if (p.ProductCode.trimmed().isEmpty() || p.ProductName.trimmed().isEmpty() || (own != -1 && p.CustomerId != own)
            || p.ProductVatRate < 0 || p.ProductVatRate > 100 || p.ProductSpecialVatRate < 0 || p.ProductSpecialVatRate > 100
            || !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {p.CustomerId}))
            return ResultCode::Refused;
        // Product codes are unique per company: the same code under two companies is allowed.
        if (exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.VATOFF_PRODUCTS WHERE CustomerId = ? AND ProductCode = ? AND RecStat = 1 AND ProductId <> ?"),
                   {p.CustomerId, p.ProductCode.trimmed(), op == OperationWord::Update ? p.ProductId : -1}))
            return ResultCode::CodeTaken;
        const QVariantList values{p.CustomerId, p.ProductCode.trimmed(), p.ProductName.trimmed(), p.ProductShortName, p.ProductGtip,
                                  p.ProductUnitId, p.ProductVatRate, p.ProductSpecialVatRate, p.ProductGroupId};
        if (op == OperationWord::Store)
            runQuery(ctx.db, QStringLiteral("INSERT INTO dbo.VATOFF_PRODUCTS (CustomerId, ProductCode, ProductName, ProductShortName, ProductGtip, "
                                            "ProductUnitId, ProductVatRate, ProductSpecialVatRate, ProductGroupId) VALUES (?,?,?,?,?,?,?,?,?)"),
                     values);
        else
            runQuery(ctx.db, QStringLiteral("UPDATE dbo.VATOFF_PRODUCTS SET CustomerId = ?, ProductCode = ?, ProductName = ?, ProductShortName = ?, "
                                            "ProductGtip = ?, ProductUnitId = ?, ProductVatRate = ?, ProductSpecialVatRate = ?, "
                                            "ProductGroupId = ? WHERE ProductId = ?"),
                     QVariantList(values) << p.ProductId);
    }
    transaction.commit();
    return 0;
}

QVariant listVatoffProduct(RequestContext &ctx, const QVariantList &args)
{
    const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkVatoffProducts), args.value(1).value<TListSearchParams>(),
                                      companyScope(ctx, QStringLiteral("P.CustomerId")));
    return QVariant::fromValue(recordsFromRows<TVatoffProduct>(rows));
}

const ListDefinition &productGroupList()
{
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Ürün Grubu");
        l.select = QStringLiteral("SELECT D.DefinitionId AS ProductGroupId, D.Name AS ProductGroupName FROM dbo.DEFINITIONS D");
        // Lists live definitions of kind 12 only; the tie-breaker gives rows with equal sort
        // values a fixed order.
        l.baseWhere = QStringLiteral("D.RecordType = 12 AND D.RecStat = 1");
        l.tieBreaker = QStringLiteral("D.DefinitionId");
        l.column(QStringLiteral("D.DefinitionId"), ListFieldType::Integer).column(QStringLiteral("D.Name"));
        return l;
    }();
    return list;
}

QVariant getAvailableProductGroups(RequestContext &ctx, const QVariantList &args)
{
    const auto rows = ListEngine::run(ctx.db, productGroupList(), args.value(1).value<TListSearchParams>());
    return QVariant::fromValue(recordsFromRows<TProductGroupName>(rows));
}

// --- REST --------------------------------------------------------------------

const ListDefinition &definitionDataSet()
{
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Tanım");
        l.select = QStringLiteral("SELECT DefinitionId, Code, Name, X1, X2, X3, X4, X5, Commentary, SeniorOwner, RecordType "
                                  "FROM dbo.DEFINITIONS");
        l.baseWhere = QStringLiteral("RecStat = 1");
        l.tieBreaker = QStringLiteral("DefinitionId");
        l.column(QStringLiteral("DefinitionId"), ListFieldType::Integer).column(QStringLiteral("Code")).column(QStringLiteral("Name"));
        // Only these fields are offered as filter names for the REST WHERE items.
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
    // The request's WHERE items are copied one to one into the search parameters; ordering and
    // LIKE settings are fixed here.
    for (const TWhereItem &item : items)
        params.WhereList.append({item.WhereFieldName, item.WhereFieldValue, item.WhereFieldDataType, item.WhereCondition});

    TMemTableData data;
    data.tableName = QStringLiteral("DataSet7");
    // Values below are read by position, so this order must match the SELECT of definitionDataSet.
    for (const char *name : {"DefinitionId", "Code", "Name", "X1", "X2", "X3", "X4", "X5", "Commentary", "SeniorOwner", "RecordType"}) {
        const QString column = QString::fromLatin1(name);
        const bool number = column == QLatin1String("DefinitionId") || column == QLatin1String("SeniorOwner")
            || column == QLatin1String("RecordType");
        // The three ID columns are 32-bit integers with width 0, the rest wide strings of width
        // 200.
        data.columns.append({column, number ? FdbsFieldType::Int32 : FdbsFieldType::WideString, number ? 0 : 200});
    }
    for (const QSqlRecord &row : ListEngine::run(ctx.db, definitionDataSet(), params)) {
        QList<QVariant> values;
        for (int i = 0; i < data.columns.size(); ++i)
            values.append(data.columns.at(i).type == FdbsFieldType::Int32 ? QVariant(row.value(i).toInt()) : QVariant(row.value(i).toString()));
        data.rows.append(values);
    }
    // The answer is a one-element JSON array holding what writeFdbs produced.
    return {writeFdbs(data)};
}

QJsonValue getDataSet(RequestContext &ctx, const QStringList &args, const QJsonValue &body)
{
    bool ok = false;
    // The data type is the second path segment; text that is no number is a fault.
    const int dataType = args.value(1).toInt(&ok);
    if (!ok)
        throw ServiceFault(QStringLiteral("Geçersiz veri tipi: %1").arg(args.value(1)));
    DataSetHandler handler;
    {
        QMutexLocker lock(&dataSetMutex());
        // The handler is copied under the lock, so it runs without holding the mutex.
        handler = dataSetHandlers().value(dataType);
    }
    if (!handler)
        throw ServiceFault(QStringLiteral("Bilinmeyen veri tipi: %1").arg(dataType));
    TListParams params;
    // A null or missing body leaves default parameters; a body that fails to parse becomes a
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
    // Either the Append or the Update right of the safe-rights menu is enough.
    if (!ctx.hasRight(MenuId::AgencySafeRights, RightKind::Append)
        && !ctx.hasRight(MenuId::AgencySafeRights, RightKind::Update))
        return ResultCode::Refused;
    bool ok = false;
    const int agency = args.value(3).toInt(&ok);
    // The agency must be a live definition of kind 24, the owner kind that parentKind gives kind
    // 25.
    if (!ok || !exists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = 24 AND RecStat = 1"),
                       {agency}))
        return ResultCode::Refused;
    const QJsonDocument codes = QJsonDocument::fromJson(args.value(1).toUtf8());
    QStringList safeKeys;
    if (codes.isArray()) {
        for (const QJsonValue &value : codes.array())
            safeKeys.append(value.isString() ? value.toString() : QString::number(value.toInt()));
    } else {
        safeKeys.append(args.value(1));
    }
    StoreTransaction transaction(ctx.db);
    // Only a JSON array replaces the whole list: every live kind-25 row of the agency is retired
    // first. A single key adds to the list, and an empty array leaves none.
    if (codes.isArray())
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DEFINITIONS SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? "
                                        "WHERE RecordType = 25 AND SeniorOwner = ? AND RecStat = 1"),
                 {ctx.caller.userId, Store::nowText(), agency});
    for (const QString &key : safeKeys) {
        const int safe = key.trimmed().toInt(&ok);
        // Names come from the safe itself, so the list cannot name a safe that does not exist.
        QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT Name FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = 20 AND RecStat = 1"),
                               {safe});
        // A key that is no number, or no live kind-20 row, throws before commit.
        if (!ok || !q.next())
            throw ServiceFault(QStringLiteral("Geçersiz kasa: %1").arg(key));
        const QString name = q.value(0).toString();
        // Retiring a live row with the same code first means a key given twice still ends with one
        // live row; the code is stored normalised, e.g. " 07" becomes "7".
        runQuery(ctx.db, QStringLiteral("UPDATE dbo.DEFINITIONS SET RecStat = 2 WHERE RecordType = 25 AND SeniorOwner = ? AND Code = ? AND RecStat = 1"),
                 {agency, QString::number(safe)});
        runQuery(ctx.db, QStringLiteral("INSERT INTO dbo.DEFINITIONS (RecordType, Code, Name, SeniorOwner, CreatedBy, CreateDate) "
                                        "VALUES (25, ?, ?, ?, ?, ?)"),
                 {QString::number(safe), name, agency, ctx.caller.userId, Store::nowText()});
    }
    transaction.commit();
    return 0;
}

} // namespace

void registerDataSetType(int dataType, DataSetHandler handler)
{
    QMutexLocker lock(&dataSetMutex());
    // A type registered again replaces the earlier handler.
    dataSetHandlers().insert(dataType, std::move(handler));
}

void registerMasterDataHandlers(HandlerRegistry &registry)
{
    registry.soap.insert(QStringLiteral("getCustomer"), getCustomer);
    registry.soap.insert(QStringLiteral("setCustomer"), setCustomer);
    registry.soap.insert(QStringLiteral("listCustomer"), listCustomer);
    registry.soap.insert(QStringLiteral("getCustomerShop"), getCustomerShop);
    registry.soap.insert(QStringLiteral("setCustomerShop"), setCustomerShop);
    registry.soap.insert(QStringLiteral("listCustomerShop"), listCustomerShop);
    registry.soap.insert(QStringLiteral("getCurrencyRate"), getCurrencyRate);
    registry.soap.insert(QStringLiteral("setCurrencyRate"), setCurrencyRate);
    registry.soap.insert(QStringLiteral("getCurrencyId"), getCurrencyId);
    registry.soap.insert(QStringLiteral("setDefinition"), setDefinition);
    registry.soap.insert(QStringLiteral("getOFTProduct"), getOFTProduct);
    registry.soap.insert(QStringLiteral("setOFTProduct"), setOFTProduct);
    registry.soap.insert(QStringLiteral("listOFTProduct"), listOFTProduct);
    registry.soap.insert(QStringLiteral("getVatoffProduct"), getVatoffProduct);
    registry.soap.insert(QStringLiteral("setVatoffProduct"), setVatoffProduct);
    registry.soap.insert(QStringLiteral("listVatoffProduct"), listVatoffProduct);
    registry.soap.insert(QStringLiteral("GetAvaliableProductGroups"), getAvailableProductGroups);

    // Type 7 is the data set named "DataSet7" above.
    registerDataSetType(7, definitionsDataSet);
    registry.rest.insert(QStringLiteral("GetDataSet"), getDataSet);
    // Also registered under the name in literal double quotes, so a method sent with its quotes
    // still reaches getDataSet.
    registry.rest.insert(QStringLiteral("\"GetDataSet\""), getDataSet);
    registry.rest.insert(QStringLiteral("SetPaymentAgencyAuthorisedSafeList"), setPaymentAgencyAuthorisedSafeList);
}
