#include "ListTypes.h"

#include "ServiceFault.h"

namespace {

using T = ListFieldType;

ListDefinition customers()
{
    ListDefinition l;
    l.name = QStringLiteral("Firma");
    l.select = QStringLiteral("SELECT C.* FROM dbo.CUSTOMERS C");
    l.baseWhere = QStringLiteral("C.RecStat = 1");
    l.tieBreaker = QStringLiteral("C.CustomerId");
    l.column(QStringLiteral("C.CustomerId"), T::Integer)
        .column(QStringLiteral("C.CustomerCode"))
        .column(QStringLiteral("C.CustomerName"))
        .column(QStringLiteral("C.TaxOffice"))
        .column(QStringLiteral("C.TaxNumber"))
        .column(QStringLiteral("C.Telephone"))
        .column(QStringLiteral("C.Gsm"))
        .column(QStringLiteral("C.Fax"))
        .column(QStringLiteral("C.EMail"));
    for (const QString &name : {QStringLiteral("CustomerId"), QStringLiteral("C.CustomerId")})
        l.allow(name, QStringLiteral("C.CustomerId"), T::Integer);
    for (const QString &name : {QStringLiteral("CustomerName"), QStringLiteral("C.CustomerName")})
        l.allow(name, QStringLiteral("C.CustomerName"), T::Text);
    for (const QString &name : {QStringLiteral("CustomerCode"), QStringLiteral("C.CustomerCode")})
        l.allow(name, QStringLiteral("C.CustomerCode"), T::Text);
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
    l.select = QStringLiteral("SELECT P.*, COALESCE(U.Code, '') AS BIRIM_KODU FROM dbo.OFT_PRODUCTS P "
                              "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.BIRIM_ID");
    l.baseWhere = QStringLiteral("P.RecStat = 1");
    l.tieBreaker = QStringLiteral("P.URUN_ID");
    l.column(QStringLiteral("P.URUN_ID"), T::Integer)
        .column(QStringLiteral("P.URUN_KODU"))
        .column(QStringLiteral("P.URUN_ADI"))
        .column(QStringLiteral("P.URUN_KISA_ADI"))
        .column(QStringLiteral("P.URUN_GTIP"))
        .column(QStringLiteral("COALESCE(U.Code, '')"))
        .column(QStringLiteral("P.KDV_ORANI"), T::Integer)
        .column(QStringLiteral("P.MINIMUM_FIYAT"), T::Real)
        .column(QStringLiteral("P.MAKSIMUM_FIYAT"), T::Real);
    for (const QString &column : {QStringLiteral("URUN_ID"), QStringLiteral("BIRIM_ID"), QStringLiteral("KDV_ORANI")}) {
        l.allow(column, QStringLiteral("P.") + column, T::Integer);
        l.allow(QStringLiteral("P.") + column, QStringLiteral("P.") + column, T::Integer);
    }
    for (const QString &column : {QStringLiteral("URUN_KODU"), QStringLiteral("URUN_ADI"), QStringLiteral("URUN_GTIP")}) {
        l.allow(column, QStringLiteral("P.") + column, T::Text);
        l.allow(QStringLiteral("P.") + column, QStringLiteral("P.") + column, T::Text);
    }
    return l;
}

ListDefinition users()
{
    ListDefinition l;
    l.name = QStringLiteral("Kullanıcı");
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
    l.column(QStringLiteral("U.UserId"))
        .column(QStringLiteral("U.UserName"))
        .column(QStringLiteral("U.UserSurname"))
        .column(QStringLiteral("U.EMail"))
        .column(QStringLiteral("COALESCE(C.CustomerName, '')"))
        .column(QStringLiteral("COALESCE(S.ShopName, '')"))
        .column(QStringLiteral("COALESCE(G.GroupName, '')"))
        .column(QStringLiteral("CASE U.UserEnabled WHEN 0 THEN 'Evet' WHEN 1 THEN 'Hayır' ELSE '' END"))
        .column(QStringLiteral("U.FailCount"), T::Integer);
    for (const QString &name : {QStringLiteral("CustomerId"), QStringLiteral("U.CustomerId")})
        l.allow(name, QStringLiteral("U.CustomerId"), T::Integer);
    for (const QString &name : {QStringLiteral("ShopId"), QStringLiteral("U.ShopId")})
        l.allow(name, QStringLiteral("U.ShopId"), T::Integer);
    for (const QString &name : {QStringLiteral("GroupId"), QStringLiteral("U.GroupId")})
        l.allow(name, QStringLiteral("U.GroupId"), T::Integer);
    l.allow(QStringLiteral("G.GroupType"), QStringLiteral("G.GroupType"), T::Integer);
    return l;
}

ListDefinition userGroups()
{
    ListDefinition l;
    l.name = QStringLiteral("Kullanıcı Grubu");
    l.select = QStringLiteral("SELECT G.GroupId, G.GroupName, G.GroupType, G.PaymentAgencyId FROM dbo.USER_GROUPS G");
    l.baseWhere = QStringLiteral("G.RecStat = 1");
    l.tieBreaker = QStringLiteral("G.GroupId");
    l.column(QStringLiteral("G.GroupId"), T::Integer)
        .column(QStringLiteral("G.GroupName"))
        .column(QStringLiteral("CASE G.GroupType WHEN 1 THEN 'Sistem Yöneticisi' WHEN 2 THEN 'Firma Yöneticisi' "
                               "WHEN 3 THEN 'Kullanıcı' WHEN 4 THEN 'Qelt Personeli' WHEN 5 THEN 'Qelt Kasa Personeli' "
                               "WHEN 6 THEN 'Acente Personeli' ELSE '' END"));
    for (const QString &name : {QStringLiteral("GroupType"), QStringLiteral("G.GroupType")})
        l.allow(name, QStringLiteral("G.GroupType"), T::Integer);
    for (const QString &name : {QStringLiteral("PaymentAgencyId"), QStringLiteral("G.PaymentAgencyId")})
        l.allow(name, QStringLiteral("G.PaymentAgencyId"), T::Integer);
    return l;
}

ListDefinition vatoffProducts()
{
    ListDefinition l;
    l.name = QStringLiteral("Vatoff Ürün");
    l.select = QStringLiteral(
        "SELECT P.*, COALESCE(U.Name, '') AS ProductUnitName, COALESCE(PG.Name, '') AS ProductGroupName "
        "FROM dbo.VATOFF_PRODUCTS P "
        "LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.ProductUnitId "
        "LEFT JOIN dbo.DEFINITIONS PG ON PG.DefinitionId = P.ProductGroupId");
    l.baseWhere = QStringLiteral("P.RecStat = 1");
    l.tieBreaker = QStringLiteral("P.ProductId");
    l.column(QStringLiteral("P.ProductId"), T::Integer)
        .column(QStringLiteral("P.ProductCode"))
        .column(QStringLiteral("P.ProductName"))
        .column(QStringLiteral("P.ProductShortName"))
        .column(QStringLiteral("P.ProductGtip"))
        .column(QStringLiteral("P.ProductUnitId"), T::Integer)
        .column(QStringLiteral("COALESCE(U.Name, '')"))
        .column(QStringLiteral("P.ProductVatRate"), T::Integer)
        .column(QStringLiteral("P.ProductSpecialVatRate"), T::Integer)
        .column(QStringLiteral("P.ProductGroupId"), T::Integer)
        .column(QStringLiteral("COALESCE(PG.Name, '')"));
    for (const QString &column : {QStringLiteral("CustomerId"), QStringLiteral("ProductId"), QStringLiteral("ProductGroupId"),
                                  QStringLiteral("ProductVatRate")}) {
        l.allow(column, QStringLiteral("P.") + column, T::Integer);
        l.allow(QStringLiteral("P.") + column, QStringLiteral("P.") + column, T::Integer);
    }
    for (const QString &column : {QStringLiteral("ProductCode"), QStringLiteral("ProductName")}) {
        l.allow(column, QStringLiteral("P.") + column, T::Text);
        l.allow(QStringLiteral("P.") + column, QStringLiteral("P.") + column, T::Text);
    }
    return l;
}

ListDefinition shops()
{
    ListDefinition l;
    l.name = QStringLiteral("Şube");
    l.select = QStringLiteral("SELECT S.ShopId, S.CustomerId, C.CustomerName, S.ShopCode, S.ShopName "
                              "FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId");
    l.baseWhere = QStringLiteral("S.RecStat = 1");
    l.tieBreaker = QStringLiteral("S.ShopId");
    l.column(QStringLiteral("S.ShopId"), T::Integer)
        .column(QStringLiteral("S.CustomerId"), T::Integer)
        .column(QStringLiteral("C.CustomerName"))
        .column(QStringLiteral("S.ShopCode"))
        .column(QStringLiteral("S.ShopName"));
    for (const QString &name : {QStringLiteral("CustomerId"), QStringLiteral("S.CustomerId")})
        l.allow(name, QStringLiteral("S.CustomerId"), T::Integer);
    for (const QString &name : {QStringLiteral("ShopId"), QStringLiteral("S.ShopId")})
        l.allow(name, QStringLiteral("S.ShopId"), T::Integer);
    for (const QString &name : {QStringLiteral("ShopName"), QStringLiteral("S.ShopName")})
        l.allow(name, QStringLiteral("S.ShopName"), T::Text);
    return l;
}

} // namespace

const ListDefinition &masterListDefinition(int lookUpType)
{
    static const QHash<int, ListDefinition> lists = {
        {0, customers()}, {1, oftProducts()}, {3, users()}, {4, userGroups()}, {8, vatoffProducts()}, {9, shops()},
    };
    const auto found = lists.constFind(lookUpType);
    if (found == lists.constEnd())
        throw ServiceFault(QStringLiteral("Bilinmeyen liste tipi: %1").arg(lookUpType));
    return *found;
}
