/*
 * Builds the list definitions for six master and administration lookup kinds and hands them out by
 * kind. Each builder gives a ListDefinition a SELECT, a base filter and a tie-break key. It then
 * orders the grid columns through setGridColumns against the shared column table and opens chosen
 * columns to where lists through allowColumns or allow. masterListDefinition builds all six into a
 * static table on its first call and returns references into it.
 */
#include "ListTypes.h"

#include "ServiceFault.h"
#include "VelstorCodes.h"

#include <initializer_list>
#include <stdexcept>

// A field missing on either side is a programming error: it fails on first
// use and in the store tests.
void setGridColumns(ListDefinition &list, int kind, const QHash<QString, ListField> &byField)
{
    // The grid's order comes from this shared table, not from byField, whose hash order is
    // unspecified; every name listed here must have an entry in byField or the call throws.
    const QStringList &fields = listColumns(kind);
    for (const QString &field : fields) {
        const auto found = byField.constFind(field);
        if (found == byField.constEnd())
            throw std::logic_error(QStringLiteral("list %1 has no SQL for column %2").arg(list.name, field).toStdString());
        list.column(found->sql, found->type);
    }
    // Every listed column was found above, so a larger byField can only mean entries the shared
    // table does not name. Example: listColumns gives nine names and byField holds ten, so the
    // sizes differ and this throws.
    if (byField.size() != fields.size())
        throw std::logic_error(QStringLiteral("list %1 has columns the shared table lacks").arg(list.name).toStdString());
}

void allowColumns(ListDefinition &list, const QString &alias, std::initializer_list<const char *> columns, ListFieldType type)
{
    for (const char *name : columns) {
        const QString column = QString::fromLatin1(name);
        const QString qualified = alias + QLatin1Char('.') + column;
        // The bare and the alias-qualified name both map to the qualified SQL, so a filter on
        // either reaches the same expression. Example: alias "S" and "ShopId" give "ShopId" →
        // "S.ShopId" and "S.ShopId" → "S.ShopId", both with the given type.
        list.allow(column, qualified, type).allow(qualified, qualified, type);
    }
}

namespace {

using T = ListFieldType;

ListDefinition customers()
{
    ListDefinition l;
    l.name = QStringLiteral("Firma");
    l.select = QStringLiteral("SELECT C.* FROM dbo.CUSTOMERS C");
    l.baseWhere = QStringLiteral("C.RecStat = 1");
    l.tieBreaker = QStringLiteral("C.CustomerId");
    // The keys must be exactly the grid column names of lkCustomers; a mismatch throws
    // std::logic_error the first time masterListDefinition runs. Entries without a type take
    // ListField's default.
    setGridColumns(l, lkCustomers,
                   {{"FirmaId", {"C.CustomerId", T::Integer}},
                    {"FirmaKodu", {"C.CustomerCode"}},
                    {"FirmaAdi", {"C.CustomerName"}},
                    {"VergiDairesi", {"C.TaxOffice"}},
                    {"VergiDairesiNo", {"C.TaxNumber"}},
                    {"Telefon", {"C.Telephone"}},
                    {"Gsm", {"C.Gsm"}},
                    {"Faks", {"C.Fax"}},
                    {"EMail", {"C.EMail"}}});
    allowColumns(l, QStringLiteral("C"), {"CustomerId"}, T::Integer);
    allowColumns(l, QStringLiteral("C"), {"CustomerName", "CustomerCode"}, T::Text);
    // These flag columns are allowed only with the alias, unlike allowColumns, which also admits
    // the bare name.
    l.allow(QStringLiteral("C.IsVatoffCustomer"), QStringLiteral("C.IsVatoffCustomer"), T::Integer);
    l.allow(QStringLiteral("C.IsTaxfreeCustomer"), QStringLiteral("C.IsTaxfreeCustomer"), T::Integer);
    l.allow(QStringLiteral("C.IsOFTCustomer"), QStringLiteral("C.IsOFTCustomer"), T::Integer);
    l.allow(QStringLiteral("C.IsGcbCustomer"), QStringLiteral("C.IsGcbCustomer"), T::Integer);
    return l;
}

ListDefinition oftProducts()
{
    ListDefinition l;
    l.name = QStringLiteral("ÖFT Ürün");
    // The unit comes from a LEFT JOIN, so a product without a unit definition still lists, with an
    // empty code from COALESCE.
    l.select = QStringLiteral("SELECT P.*, COALESCE(U.Code, '') AS BIRIM_KODU FROM dbo.OFT_PRODUCTS P "
                              "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.BIRIM_ID");
    l.baseWhere = QStringLiteral("P.RecStat = 1");
    l.tieBreaker = QStringLiteral("P.URUN_ID");
    setGridColumns(l, lkOFTProducts,
                   {{"URUN_ID", {"P.URUN_ID", T::Integer}},
                    {"URUN_KODU", {"P.URUN_KODU"}},
                    {"URUN_ADI", {"P.URUN_ADI"}},
                    {"URUN_KISA_ADI", {"P.URUN_KISA_ADI"}},
                    {"URUN_GTIP", {"P.URUN_GTIP"}},
                    {"BIRIM_KODU", {"COALESCE(U.Code, '')"}},
                    {"KDV_ORANI", {"P.KDV_ORANI", T::Integer}},
                    {"MINIMUM_FIYAT", {"P.MINIMUM_FIYAT", T::Real}},
                    {"MAKSIMUM_FIYAT", {"P.MAKSIMUM_FIYAT", T::Real}}});
    allowColumns(l, QStringLiteral("P"), {"URUN_ID", "BIRIM_ID", "KDV_ORANI"}, T::Integer);
    allowColumns(l, QStringLiteral("P"), {"URUN_KODU", "URUN_ADI", "URUN_GTIP"}, T::Text);
    return l;
}

ListDefinition users()
{
    ListDefinition l;
    l.name = QStringLiteral("Kullanıcı");
    // Only the listed columns are selected, and each joined name is COALESCEd to '' so a user
    // without a customer, shop, group or safe still appears.
    l.select = QStringLiteral(
        "SELECT U.UserId, U.UserName, U.UserSurname, U.EMail, U.CustomerId, COALESCE(C.CustomerName, '') AS CustomerName, "
        "U.ShopId, COALESCE(S.ShopName, '') AS ShopName, U.GroupId, COALESCE(G.GroupName, '') AS GroupName, "
        "COALESCE(G.GroupType, 0) AS GroupType, U.PaymentSafeId, COALESCE(SAFE.Name, '') AS PaymentSafeName, "
        "U.Notes, U.UserEnabled, U.FailCount, U.MustChangePassword, U.Mobile "
        "FROM dbo.USERS U "
        "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = U.CustomerId "
        "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = U.ShopId "
        "LEFT JOIN dbo.USER_GROUPS G ON G.GroupId = U.GroupId "
        "LEFT JOIN dbo.DEFINITIONS SAFE ON SAFE.DefinitionId = U.PaymentSafeId");
    l.baseWhere = QStringLiteral("U.RecStat = 1");
    l.tieBreaker = QStringLiteral("U.UserId");
    setGridColumns(l, lkUsers,
                   {{"UserId", {"U.UserId"}},
                    {"UserName", {"U.UserName"}},
                    {"UserSurname", {"U.UserSurname"}},
                    {"EMail", {"U.EMail"}},
                    {"CustomerName", {"COALESCE(C.CustomerName, '')"}},
                    {"ShopName", {"COALESCE(S.ShopName, '')"}},
                    {"GroupName", {"COALESCE(G.GroupName, '')"}},
                    {"UserEnabled", {"CASE U.UserEnabled WHEN 0 THEN 'Evet' WHEN 1 THEN 'Hayır' ELSE '' END"}},
                    {"FailCount", {"U.FailCount", T::Integer}}});
    allowColumns(l, QStringLiteral("U"), {"CustomerId", "ShopId", "GroupId"}, T::Integer);
    // GroupType lives in the joined group table, so it is allowed only in its qualified form.
    l.allow(QStringLiteral("G.GroupType"), QStringLiteral("G.GroupType"), T::Integer);
    return l;
}

// The user-type name of a GroupType column.
QString groupTypeNameSql(const QString &column)
{
    // One CASE covers types 1 to 6, the range userGroupTypeName names. Example: for G.GroupType it
    // gives "CASE G.GroupType WHEN 1 THEN '…' … WHEN 6 THEN '…' ELSE '' END", so any other number
    // shows empty.
    QString sql = QStringLiteral("CASE ") + column;
    for (int type = 1; type <= 6; ++type)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(type).arg(userGroupTypeName(type));
    return sql + QStringLiteral(" ELSE '' END");
}

ListDefinition userGroups()
{
    ListDefinition l;
    l.name = QStringLiteral("Kullanıcı Grubu");
    l.select = QStringLiteral("SELECT G.GroupId, G.GroupName, G.GroupType, G.PaymentAgencyId FROM dbo.USER_GROUPS G");
    l.baseWhere = QStringLiteral("G.RecStat = 1");
    l.tieBreaker = QStringLiteral("G.GroupId");
    setGridColumns(l, lkUserGroups,
                   {{"GroupId", {"G.GroupId", T::Integer}},
                    {"GroupName", {"G.GroupName"}},
                    {"GroupType", {groupTypeNameSql(QStringLiteral("G.GroupType"))}}});
    allowColumns(l, QStringLiteral("G"), {"GroupType", "PaymentAgencyId"}, T::Integer);
    return l;
}

ListDefinition vatoffProducts()
{
    ListDefinition l;
    l.name = QStringLiteral("Vatoff Ürün");
    // DEFINITIONS is joined twice, as U for the unit and PG for the group, so each name comes from
    // its own row.
    l.select = QStringLiteral(
        "SELECT P.*, COALESCE(U.Name, '') AS ProductUnitName, COALESCE(PG.Name, '') AS ProductGroupName "
        "FROM dbo.VATOFF_PRODUCTS P "
        "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.ProductUnitId "
        "LEFT JOIN dbo.DEFINITIONS PG ON PG.DefinitionId = P.ProductGroupId");
    l.baseWhere = QStringLiteral("P.RecStat = 1");
    l.tieBreaker = QStringLiteral("P.ProductId");
    setGridColumns(l, lkVatoffProducts,
                   {{"ProductId", {"P.ProductId", T::Integer}},
                    {"ProductCode", {"P.ProductCode"}},
                    {"ProductName", {"P.ProductName"}},
                    {"ProductShortName", {"P.ProductShortName"}},
                    {"ProductGtip", {"P.ProductGtip"}},
                    {"ProductUnitId", {"P.ProductUnitId", T::Integer}},
                    {"ProductUnitName", {"COALESCE(U.Name, '')"}},
                    {"ProductVatRate", {"P.ProductVatRate", T::Integer}},
                    {"ProductSpecialVatRate", {"P.ProductSpecialVatRate", T::Integer}},
                    {"ProductGroupId", {"P.ProductGroupId", T::Integer}},
                    {"ProductGroupName", {"COALESCE(PG.Name, '')"}}});
    allowColumns(l, QStringLiteral("P"), {"CustomerId", "ProductId", "ProductGroupId", "ProductVatRate"}, T::Integer);
    allowColumns(l, QStringLiteral("P"), {"ProductCode", "ProductName"}, T::Text);
    return l;
}

ListDefinition shops()
{
    ListDefinition l;
    l.name = QStringLiteral("Şube");
    // An inner JOIN: a shop whose customer row is missing does not appear, unlike the LEFT JOINs
    // of the other lists.
    l.select = QStringLiteral("SELECT S.ShopId, S.CustomerId, C.CustomerName, S.ShopCode, S.ShopName "
                              "FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId");
    l.baseWhere = QStringLiteral("S.RecStat = 1");
    l.tieBreaker = QStringLiteral("S.ShopId");
    setGridColumns(l, lkCustomerShops,
                   {{"ShopId", {"S.ShopId", T::Integer}},
                    {"CustomerId", {"S.CustomerId", T::Integer}},
                    {"CustomerName", {"C.CustomerName"}},
                    {"ShopCode", {"S.ShopCode"}},
                    {"ShopName", {"S.ShopName"}}});
    allowColumns(l, QStringLiteral("S"), {"CustomerId", "ShopId"}, T::Integer);
    allowColumns(l, QStringLiteral("S"), {"ShopName"}, T::Text);
    return l;
}

} // namespace

const ListDefinition &masterListDefinition(int lookUpType)
{
    // Initialized once, on the first call, under C++'s thread-safe static initialization. Every
    // builder runs then, so a column mismatch in any list throws from the first request of any
    // kind, and the next call tries again. The returned references stay valid for the life of the
    // process.
    static const QHash<int, ListDefinition> lists = {
        {lkCustomers, customers()},   {lkOFTProducts, oftProducts()},       {lkUsers, users()},
        {lkUserGroups, userGroups()}, {lkVatoffProducts, vatoffProducts()}, {lkCustomerShops, shops()},
    };
    const auto found = lists.constFind(lookUpType);
    // An unknown kind throws ServiceFault, unlike the std::logic_error a column mismatch raises.
    if (found == lists.constEnd())
        throw ServiceFault(QStringLiteral("Bilinmeyen liste tipi: %1").arg(lookUpType));
    return *found;
}

QString userGroupTypeName(int type)
{
    static const char *const names[] = {"Sistem Yöneticisi", "Firma Yöneticisi", "Kullanıcı",
                                        "Qelt Personeli",    "Qelt Kasa Personeli", "Acente Personeli"};
    // Types outside 1..6 give an empty string; inside, type 1 reads names[0] and type 6 reads
    // names[5].
    return type >= 1 && type <= 6 ? QString::fromUtf8(names[type - 1]) : QString();
}
