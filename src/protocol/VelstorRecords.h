/*
 * Defines the value records that the service exchanges for login, user and group administration,
 * master data, customers, products, currency rates, print forms and list searches. Each record is
 * a Q_GADGET whose Q_PROPERTY lines bind, through MEMBER, straight to a public field of the same
 * name, so code holding only the type's staticMetaObject can read and write every field by name
 * without per-type code. The Dataset aliases wrap records in QList for list answers, and
 * TByteSOAPArray is a plain QByteArray. Every record has a defaulted operator== that compares
 * fields in declaration order, so two records are equal only when every field is equal.
 */
#pragma once

// Wire records of the session, search and administration data. Field order is
// wire order; defaults are 0 / empty / false / no date.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QTime>

#include "VelstorEnums.h"

// SOAP form of one filter condition; all four parts are free text, so an empty string is a
// possible value for each, and nothing in the record checks them.
struct TWhereRecord
{
    // Q_GADGET gives the struct a staticMetaObject without deriving from QObject, so it stays a
    // copyable value, and each MEMBER property reads and writes its field directly with no getter
    // or setter. The meta-object lists properties in the order of the Q_PROPERTY lines, so a new
    // field needs its Q_PROPERTY added at the matching position and under the same name.
    Q_GADGET
    Q_PROPERTY(QString WhereFieldName MEMBER WhereFieldName)
    Q_PROPERTY(QString WhereFieldValue MEMBER WhereFieldValue)
    Q_PROPERTY(QString WhereFieldDataType MEMBER WhereFieldDataType)
    Q_PROPERTY(QString WhereCondition MEMBER WhereCondition)
public:
    QString WhereFieldName;
    QString WhereFieldValue;
    QString WhereFieldDataType;
    QString WhereCondition;
    // Defaulted equality compares the four strings in order; QString comparison is case-sensitive,
    // so two conditions that differ only in letter case are unequal.
    bool operator==(const TWhereRecord &) const = default;
};
using TWhereFields = QList<TWhereRecord>;
using TStringArray = QList<QString>;
using TByteSOAPArray = QByteArray; // travels base64-encoded

// REST twin of TWhereRecord.
struct TWhereItem
{
    // Same field names as TWhereRecord but a distinct type, so the two never convert into each
    // other implicitly; moving a condition between the SOAP and REST sides means copying the four
    // strings one by one.
    Q_GADGET
    Q_PROPERTY(QString WhereFieldName MEMBER WhereFieldName)
    Q_PROPERTY(QString WhereFieldValue MEMBER WhereFieldValue)
    Q_PROPERTY(QString WhereFieldDataType MEMBER WhereFieldDataType)
    Q_PROPERTY(QString WhereCondition MEMBER WhereCondition)
public:
    QString WhereFieldName;
    QString WhereFieldValue;
    QString WhereFieldDataType;
    QString WhereCondition;
    bool operator==(const TWhereItem &) const = default;
};

struct TListParams
{
    Q_GADGET
    Q_PROPERTY(QList<TWhereItem> WhereItems MEMBER WhereItems)
public:
    // The list is wrapped in a record of its own rather than passed bare, which gives it a
    // meta-object and the property name WhereItems.
    QList<TWhereItem> WhereItems;
    bool operator==(const TListParams &) const = default;
};

// Search, sort and paging settings of a SOAP list query; it carries one single-column condition in
// WhereColumnID and WhereCondition next to any number of conditions in WhereList.
struct TListSearchParams
{
    Q_GADGET
    Q_PROPERTY(int OrderByColumnID MEMBER OrderByColumnID)
    Q_PROPERTY(QString OrderBySortType MEMBER OrderBySortType)
    Q_PROPERTY(int LikeColumnID MEMBER LikeColumnID)
    Q_PROPERTY(QString LikeCondition MEMBER LikeCondition)
    Q_PROPERTY(int LikeType MEMBER LikeType)
    Q_PROPERTY(int WhereColumnID MEMBER WhereColumnID)
    Q_PROPERTY(QString WhereCondition MEMBER WhereCondition)
    Q_PROPERTY(int RecordFrom MEMBER RecordFrom)
    Q_PROPERTY(int RecordTo MEMBER RecordTo)
    Q_PROPERTY(TWhereFields WhereList MEMBER WhereList)
public:
    int OrderByColumnID = 0;
    QString OrderBySortType;
    int LikeColumnID = 0;
    QString LikeCondition;
    int LikeType = 0;
    int WhereColumnID = 0;
    QString WhereCondition;
    int RecordFrom = 0;
    int RecordTo = 0;
    // Holds the SOAP record type TWhereRecord, not the REST TWhereItem that TListParams holds.
    TWhereFields WhereList;
    bool operator==(const TListSearchParams &) const = default;
};

// Result of the refund operations; ResultCode 0 is success.
struct TVelstorResult
{
    Q_GADGET
    Q_PROPERTY(int ResultCode MEMBER ResultCode)
    Q_PROPERTY(QString ResultMessage MEMBER ResultMessage)
public:
    // Because ResultCode defaults to 0, a default-constructed TVelstorResult already reads as
    // success, so code that reports a failure must set a non-zero code explicitly.
    int ResultCode = 0;
    QString ResultMessage;
    bool operator==(const TVelstorResult &) const = default;
};

// One menu item's rights for a group.
struct TUserGroupRight
{
    Q_GADGET
    Q_PROPERTY(int MenuID MEMBER MenuID)
    Q_PROPERTY(bool Visible MEMBER Visible)
    Q_PROPERTY(bool Append MEMBER Append)
    Q_PROPERTY(bool Update MEMBER Update)
    Q_PROPERTY(bool Delete MEMBER Delete)
    Q_PROPERTY(bool Print MEMBER Print)
    Q_PROPERTY(bool Lookup MEMBER Lookup)
public:
    // The six flags below default to false, so a default-constructed right grants nothing until
    // each flag is set.
    int MenuID = 0;
    bool Visible = false;
    bool Append = false;
    bool Update = false;
    bool Delete = false;
    bool Print = false;
    bool Lookup = false;
    bool operator==(const TUserGroupRight &) const = default;
};

using TDatasetUserGroupRights = QList<TUserGroupRight>;

// Answer of login; Permissions[n] holds the rights of menu ID n.
struct TLoginInfo
{
    Q_GADGET
    Q_PROPERTY(bool State MEMBER State)
    Q_PROPERTY(QString StateMessage MEMBER StateMessage)
    Q_PROPERTY(QString Token MEMBER Token)
    Q_PROPERTY(QString LoginDate MEMBER LoginDate)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(int UserGroupType MEMBER UserGroupType)
    Q_PROPERTY(QString UserCompanyName MEMBER UserCompanyName)
    Q_PROPERTY(QString UserCompanySubsidiaryName MEMBER UserCompanySubsidiaryName)
    Q_PROPERTY(int UserPaymentAgencyId MEMBER UserPaymentAgencyId)
    Q_PROPERTY(int UserPaymentSafeId MEMBER UserPaymentSafeId)
    Q_PROPERTY(bool UserMustChangePassword MEMBER UserMustChangePassword)
    Q_PROPERTY(TDatasetUserGroupRights Permissions MEMBER Permissions)
public:
    // State defaults to false, so a TLoginInfo that was never filled reads as a failed login.
    bool State = false;
    QString StateMessage;
    QString Token;
    // LoginDate is kept as text, unlike the QDate field of TCurrencyRate, so any parsing into a
    // date happens outside this record.
    QString LoginDate;
    QString UserName;
    int UserGroupType = 0;
    QString UserCompanyName;
    QString UserCompanySubsidiaryName;
    int UserPaymentAgencyId = 0;
    int UserPaymentSafeId = 0;
    bool UserMustChangePassword = false;
    // The list index is the menu ID, so reading the rights of menu ID n needs n below
    // Permissions.size(); indexing a QList past its end is undefined.
    TDatasetUserGroupRights Permissions;
    bool operator==(const TLoginInfo &) const = default;
};

struct TUserGroupType
{
    Q_GADGET
    Q_PROPERTY(QString GroupName MEMBER GroupName)
    Q_PROPERTY(int GroupType MEMBER GroupType)
public:
    QString GroupName;
    int GroupType = 0;
    bool operator==(const TUserGroupType &) const = default;
};

using TDatasetUserGroupTypes = QList<TUserGroupType>;

struct TUsersGroupRecord
{
    Q_GADGET
    Q_PROPERTY(int GroupId MEMBER GroupId)
    Q_PROPERTY(QString GroupName MEMBER GroupName)
    Q_PROPERTY(int GroupType MEMBER GroupType)
    Q_PROPERTY(int PaymentAgencyId MEMBER PaymentAgencyId)
public:
    int GroupId = 0;
    QString GroupName;
    int GroupType = 0;
    int PaymentAgencyId = 0;
    bool operator==(const TUsersGroupRecord &) const = default;
};

using TDatasetUsersGroupRecords = QList<TUsersGroupRecord>;

struct TUserRecord
{
    Q_GADGET
    Q_PROPERTY(QString UserId MEMBER UserId)
    Q_PROPERTY(QString UserName MEMBER UserName)
    Q_PROPERTY(QString UserSurname MEMBER UserSurname)
    Q_PROPERTY(QString EMail MEMBER EMail)
    Q_PROPERTY(QString Password MEMBER Password)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(int ShopId MEMBER ShopId)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
    Q_PROPERTY(int GroupId MEMBER GroupId)
    Q_PROPERTY(QString GroupName MEMBER GroupName)
    Q_PROPERTY(int PaymentSafeId MEMBER PaymentSafeId)
    Q_PROPERTY(QString PaymentSafeName MEMBER PaymentSafeName)
    Q_PROPERTY(QString Notes MEMBER Notes)
    Q_PROPERTY(int UserEnabled MEMBER UserEnabled)
    Q_PROPERTY(int FailCount MEMBER FailCount)
    Q_PROPERTY(int MustChangePassword MEMBER MustChangePassword)
    Q_PROPERTY(QString Mobile MEMBER Mobile)
public:
    QString UserId;
    QString UserName;
    QString UserSurname;
    QString EMail;
    QString Password;
    int CustomerId = 0;
    QString CustomerName;
    int ShopId = 0;
    QString ShopName;
    int GroupId = 0;
    QString GroupName;
    int PaymentSafeId = 0;
    QString PaymentSafeName;
    QString Notes;
    // These flags are ints here, while TLoginInfo carries UserMustChangePassword as bool; copying
    // between them converts, so any non-zero value such as 2 becomes true and loses its number.
    int UserEnabled = 0;
    int FailCount = 0;
    int MustChangePassword = 0;
    QString Mobile;
    bool operator==(const TUserRecord &) const = default;
};

using TDatasetUserRecords = QList<TUserRecord>;

// One master-data entry; the kind travels separately as TDefinitionType.
struct TDefinition
{
    Q_GADGET
    Q_PROPERTY(int xID MEMBER xID)
    Q_PROPERTY(QString xCode MEMBER xCode)
    Q_PROPERTY(QString xName MEMBER xName)
    Q_PROPERTY(QString x1 MEMBER x1)
    Q_PROPERTY(QString x2 MEMBER x2)
    Q_PROPERTY(QString x3 MEMBER x3)
    Q_PROPERTY(QString x4 MEMBER x4)
    Q_PROPERTY(QString x5 MEMBER x5)
    Q_PROPERTY(int Owner MEMBER Owner)
    Q_PROPERTY(QString Commentary MEMBER Commentary)
public:
    // The record holds no TDefinitionType, so under the defaulted == two entries of different
    // kinds with equal fields compare equal.
    int xID = 0;
    QString xCode;
    QString xName;
    QString x1;
    QString x2;
    QString x3;
    QString x4;
    QString x5;
    int Owner = 0;
    QString Commentary;
    bool operator==(const TDefinition &) const = default;
};

using TDatasetDefinitions = QList<TDefinition>;

struct TCustomer
{
    Q_GADGET
    Q_PROPERTY(int FirmaId MEMBER FirmaId)
    Q_PROPERTY(QString FirmaKodu MEMBER FirmaKodu)
    Q_PROPERTY(QString FirmaAdi MEMBER FirmaAdi)
    Q_PROPERTY(QString VergiDairesi MEMBER VergiDairesi)
    Q_PROPERTY(QString VergiDairesiNo MEMBER VergiDairesiNo)
    Q_PROPERTY(QString Adres MEMBER Adres)
    Q_PROPERTY(int SehirId MEMBER SehirId)
    Q_PROPERTY(int UlkeId MEMBER UlkeId)
    Q_PROPERTY(QString Telefon MEMBER Telefon)
    Q_PROPERTY(QString Gsm MEMBER Gsm)
    Q_PROPERTY(QString Faks MEMBER Faks)
    Q_PROPERTY(QString EMail MEMBER EMail)
    Q_PROPERTY(QString CariHesapKodu MEMBER CariHesapKodu)
    Q_PROPERTY(QString OFTHesapKodu MEMBER OFTHesapKodu)
    Q_PROPERTY(QString VatoffHesapKodu MEMBER VatoffHesapKodu)
    Q_PROPERTY(QString TaxfreeHesapKodu MEMBER TaxfreeHesapKodu)
    Q_PROPERTY(int MusteriTemsilciId MEMBER MusteriTemsilciId)
    Q_PROPERTY(int MuhasebeciId MEMBER MuhasebeciId)
    Q_PROPERTY(int TaxfreeIadeMetodu MEMBER TaxfreeIadeMetodu)
    Q_PROPERTY(int TaxfreeIadeTablosuId MEMBER TaxfreeIadeTablosuId)
    Q_PROPERTY(double TaxfreeTuristIadeOrani10 MEMBER TaxfreeTuristIadeOrani10)
    Q_PROPERTY(double TaxfreeTuristIadeOrani20 MEMBER TaxfreeTuristIadeOrani20)
    Q_PROPERTY(double TaxfreeFirmaIadeOrani10 MEMBER TaxfreeFirmaIadeOrani10)
    Q_PROPERTY(double TaxfreeFirmaIadeOrani20 MEMBER TaxfreeFirmaIadeOrani20)
    Q_PROPERTY(double VatoffKomisyonOrani MEMBER VatoffKomisyonOrani)
    Q_PROPERTY(double OFTKomisyonOrani MEMBER OFTKomisyonOrani)
    Q_PROPERTY(int OFTKomisyonTipi MEMBER OFTKomisyonTipi)
    Q_PROPERTY(double IhracatKomisyonOrani MEMBER IhracatKomisyonOrani)
    Q_PROPERTY(int IhracatKomisyonTipi MEMBER IhracatKomisyonTipi)
    Q_PROPERTY(int MusteriOft MEMBER MusteriOft)
    Q_PROPERTY(int MusteriGcb MEMBER MusteriGcb)
    Q_PROPERTY(int MusteriVatoff MEMBER MusteriVatoff)
    Q_PROPERTY(int MusteriTaxfree MEMBER MusteriTaxfree)
public:
    int FirmaId = 0;
    QString FirmaKodu;
    QString FirmaAdi;
    QString VergiDairesi;
    QString VergiDairesiNo;
    QString Adres;
    int SehirId = 0;
    int UlkeId = 0;
    QString Telefon;
    QString Gsm;
    QString Faks;
    QString EMail;
    QString CariHesapKodu;
    QString OFTHesapKodu;
    QString VatoffHesapKodu;
    QString TaxfreeHesapKodu;
    int MusteriTemsilciId = 0;
    int MuhasebeciId = 0;
    int TaxfreeIadeMetodu = 0;
    int TaxfreeIadeTablosuId = 0;
    // The rates are doubles and the defaulted == compares them exactly, so a rate that went
    // through a text form and came back differing in its last digit makes two otherwise equal
    // customers unequal.
    double TaxfreeTuristIadeOrani10 = 0.0;
    double TaxfreeTuristIadeOrani20 = 0.0;
    double TaxfreeFirmaIadeOrani10 = 0.0;
    double TaxfreeFirmaIadeOrani20 = 0.0;
    double VatoffKomisyonOrani = 0.0;
    double OFTKomisyonOrani = 0.0;
    int OFTKomisyonTipi = 0;
    double IhracatKomisyonOrani = 0.0;
    int IhracatKomisyonTipi = 0;
    int MusteriOft = 0;
    int MusteriGcb = 0;
    int MusteriVatoff = 0;
    int MusteriTaxfree = 0;
    bool operator==(const TCustomer &) const = default;
};

using TDatasetCustomers = QList<TCustomer>;

struct TCustomerShopRecord
{
    Q_GADGET
    Q_PROPERTY(int ShopId MEMBER ShopId)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
    Q_PROPERTY(QString ShopCode MEMBER ShopCode)
    Q_PROPERTY(QString ShopName MEMBER ShopName)
public:
    // The names travel alongside the IDs, so equality also fails when only CustomerName or
    // ShopName differs for the same IDs.
    int ShopId = 0;
    int CustomerId = 0;
    QString CustomerName;
    QString ShopCode;
    QString ShopName;
    bool operator==(const TCustomerShopRecord &) const = default;
};

using TDatasetCustomerShops = QList<TCustomerShopRecord>;

struct TOFTProduct
{
    Q_GADGET
    Q_PROPERTY(int URUN_ID MEMBER URUN_ID)
    Q_PROPERTY(QString URUN_KODU MEMBER URUN_KODU)
    Q_PROPERTY(QString URUN_ADI MEMBER URUN_ADI)
    Q_PROPERTY(QString URUN_KISA_ADI MEMBER URUN_KISA_ADI)
    Q_PROPERTY(QString URUN_GTIP MEMBER URUN_GTIP)
    Q_PROPERTY(int BIRIM_ID MEMBER BIRIM_ID)
    Q_PROPERTY(QString BIRIM_KODU MEMBER BIRIM_KODU)
    Q_PROPERTY(int KDV_ORANI MEMBER KDV_ORANI)
    Q_PROPERTY(double MINIMUM_FIYAT MEMBER MINIMUM_FIYAT)
    Q_PROPERTY(double MAKSIMUM_FIYAT MEMBER MAKSIMUM_FIYAT)
public:
    // Field names here are upper case with underscores, unlike the TVatoffProduct fields; since
    // each property is named after its field, renaming a field also renames its property.
    int URUN_ID = 0;
    QString URUN_KODU;
    QString URUN_ADI;
    QString URUN_KISA_ADI;
    QString URUN_GTIP;
    int BIRIM_ID = 0;
    QString BIRIM_KODU;
    int KDV_ORANI = 0;
    double MINIMUM_FIYAT = 0.0;
    double MAKSIMUM_FIYAT = 0.0;
    bool operator==(const TOFTProduct &) const = default;
};

using TDatasetOFTProducts = QList<TOFTProduct>;

struct TVatoffProduct
{
    Q_GADGET
    Q_PROPERTY(int ProductId MEMBER ProductId)
    Q_PROPERTY(QString ProductCode MEMBER ProductCode)
    Q_PROPERTY(QString ProductName MEMBER ProductName)
    Q_PROPERTY(QString ProductShortName MEMBER ProductShortName)
    Q_PROPERTY(QString ProductGtip MEMBER ProductGtip)
    Q_PROPERTY(int ProductUnitId MEMBER ProductUnitId)
    Q_PROPERTY(QString ProductUnitName MEMBER ProductUnitName)
    Q_PROPERTY(int ProductVatRate MEMBER ProductVatRate)
    Q_PROPERTY(int ProductSpecialVatRate MEMBER ProductSpecialVatRate)
    Q_PROPERTY(int ProductGroupId MEMBER ProductGroupId)
    Q_PROPERTY(QString ProductGroupName MEMBER ProductGroupName)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
public:
    int ProductId = 0;
    QString ProductCode;
    QString ProductName;
    QString ProductShortName;
    QString ProductGtip;
    int ProductUnitId = 0;
    QString ProductUnitName;
    int ProductVatRate = 0;
    int ProductSpecialVatRate = 0;
    int ProductGroupId = 0;
    QString ProductGroupName;
    int CustomerId = 0;
    bool operator==(const TVatoffProduct &) const = default;
};

using TDatasetVatoffProducts = QList<TVatoffProduct>;

struct TProductGroupName
{
    Q_GADGET
    Q_PROPERTY(QString ProductGroupId MEMBER ProductGroupId)
    Q_PROPERTY(QString ProductGroupName MEMBER ProductGroupName)
public:
    // ProductGroupId is text here but an int in TVatoffProduct, so matching names to products
    // needs a conversion; an id of 7 on one side must match the string "7" on the other.
    QString ProductGroupId;
    QString ProductGroupName;
    bool operator==(const TProductGroupName &) const = default;
};

using TDatasetProductGroupNameList = QList<TProductGroupName>;

// Rate of one currency unit in lira; date and time travel separately.
struct TCurrencyRate
{
    Q_GADGET
    Q_PROPERTY(int RateId MEMBER RateId)
    Q_PROPERTY(int CurrencyId MEMBER CurrencyId)
    Q_PROPERTY(QString CurrencyCode MEMBER CurrencyCode)
    Q_PROPERTY(QString CurrencyName MEMBER CurrencyName)
    Q_PROPERTY(QDate CurrencyRateDate MEMBER CurrencyRateDate)
    Q_PROPERTY(QTime CurrencyRateTime MEMBER CurrencyRateTime)
    Q_PROPERTY(double CurrencyRate MEMBER CurrencyRate)
public:
    int RateId = 0;
    int CurrencyId = 0;
    QString CurrencyCode;
    QString CurrencyName;
    // Date and time default to a null QDate and QTime; two null values compare equal under the
    // defaulted ==, and isValid() tells them apart from a set date or time.
    QDate CurrencyRateDate;
    QTime CurrencyRateTime;
    // Defaults to 0.0, so an unfilled record gives zero for any amount multiplied by it.
    double CurrencyRate = 0.0;
    bool operator==(const TCurrencyRate &) const = default;
};

// ItemId: 0 special invoice, 1 purchase instruction, 2 VAT-off invoice.
struct TPrintFormRecord
{
    Q_GADGET
    Q_PROPERTY(int PrintFormId MEMBER PrintFormId)
    Q_PROPERTY(QString PrintFormName MEMBER PrintFormName)
    Q_PROPERTY(QString PrintForm MEMBER PrintForm)
    Q_PROPERTY(int ItemId MEMBER ItemId)
    Q_PROPERTY(int CustomerId MEMBER CustomerId)
    Q_PROPERTY(QString CustomerName MEMBER CustomerName)
public:
    int PrintFormId = 0;
    QString PrintFormName;
    QString PrintForm;
    // ItemId defaults to 0, which is a real form kind, so a default-constructed record already
    // names the special invoice rather than no kind.
    int ItemId = 0;
    int CustomerId = 0;
    QString CustomerName;
    bool operator==(const TPrintFormRecord &) const = default;
};

using TDatasetPrintForms = QList<TPrintFormRecord>;
