/*
 * Holds the fixed code tables both sides of the protocol read: the ordered menu-rights list,
 * switch tables from menu IDs to definition and print-form kinds, the operation-word codec and the
 * column names of each paged list. The reverse lookups walk menuRightEntries in list order and
 * reuse the forward switches, so a menu ID resolves backwards only while it is in that list. Each
 * table is a function-local static built on first call and returned by reference, so callers may
 * keep the reference for the program's life. No call order is required.
 */
#include "VelstorCodes.h"

#include "VelstorEnums.h"

#include <QHash>

// Each ID from 0 to 81 appears exactly once, 82 entries in all, which is what kMenuIdCount counts
// on. The list is in display order, not ID order, so entry i is not ID i: the first entry is ID 7.
// An ID left out of this list is never returned by menuForDefinitionKind, menuForPrintFormKind or
// menuIdForName, even if a switch below knows it.
const QList<MenuRightEntry> &menuRightEntries()
{
    // C++11 initialises this static once, even when several threads make the first call together.
    // The reserved IDs 49, 50, 58 and 70 to 73 carry an empty menuName, which menuIdForName skips.
    static const QList<MenuRightEntry> entries = {
        {7, "**** Uygulama ****", "M_Program"},
        {37, "Kullanıcı Değiştir", "M_ChangeUser"},
        {38, "Şifre Değiştir", "M_ChangePassword"},
        {41, "Çıkış", "M_Close"},
        {0, "**** Özel Fatura ****", "M_OzelFatura"},
        {1, "Fatura Girişi", "M_OzelFaturaGirisi"},
        {2, "Döviz Alım Belgesi Girişi", "M_OzelFaturaDovizAlimBelgesiGirsi"},
        {3, "Hızlı Onay Girişi", "M_OzelFaturaHizliOnayGirisi"},
        {4, "İhracat Raporu", "M_OzelFaturaIhracatRaporu"},
        {39, "**** Vatoff Faturası ****", "M_VatoffFaturasi"},
        {40, "Fatura Girişi", "M_VatoffFaturasiGirisi"},
        {54, "Fatura Listesi", "M_VatoffFaturaListesi"},
        {57, "Onaylanan e-Vatoff Faturaları", "M_VatoffOnaylananeFaturaListesi"},
        {81, "Vatoff İcmali", "M_VatoffIcmal"},
        {42, "Hızlı Onay Girişi", "M_VatoffHizliOnayGirisi"},
        {53, "Performans Raporu", "M_VatoffPerformansRaporu"},
        {61, "Durum Raporu", "M_VatoffDurumRaporu"},
        {62, "Ürün Gruplu Fat. Raporu", "M_VatoffUrunGrupRaporu"},
        {65, "**** Taxfree Faturası ****", "M_TaxfreeFaturasi"},
        {66, "İade Girişi", "M_TaxfreeIadeGirisi"},
        {56, "Acente İade Girişi", "M_TaxfreeAcenteIadeGirisi"},
        {67, "Para Transferi", "M_TaxfreeFonTransferi"},
        {5, "Kredi Kartı İadesi", "M_TaxfreeKrediKartiOdeme"},
        {80, "Taxfree İcmali", "M_TaxfreeIcmal"},
        {68, "Kasa Durum Raporu", "M_TaxfreeKasaDurumu"},
        {69, "Acente Komisyon Raporu", "M_TaxfreeAcenteKomisyonRaporu"},
        {8, "**** Tanımlamalar ****", "M_Tanimlamalar"},
        {9, "** Cariler", "M_TanimlamalarCariler"},
        {10, "Cari Tanımlama", "M_TanimlamalarCariTanimlama"},
        {11, "Cari Grubu Tanımlama", "M_TanimlamalarCariGrubuTanimlama"},
        {12, "** Ürünler", "M_TanimlamalarUrunler"},
        {13, "ÖFT Ürün Tanımlama", "M_TanimlamalarUrunlerOFTUrunTanimlama"},
        {14, "Vatoff Ürün Tanımlama", "M_TanimlamalarUrunlerVatoffUrunTanimlama"},
        {15, "Ürün Grubu Tanımlama", "M_TanimlamalarUrunlerUrunGrubuTanimlama"},
        {27, "Birim Tanımlama", "M_TanimlamalarBirimTanimlama"},
        {16, "** Bankalar", "M_TanimlamalarBankalar"},
        {17, "Banka Tanımlama", "M_TanimlamalarBankaTanimlama"},
        {18, "Banka Şube Tanımlama", "M_TanimlamalarBankaSubeTanimlama"},
        {19, "** Kullanıcılar", "M_TanimlamalarKullanicilar"},
        {20, "Kullanıcı Tanımlama", "M_TanimlamalarKullaniciTanimlama"},
        {21, "Kullanıcı Grubu Tanımlama", "M_TanimlamalarKullaniciGrubuTanimlama"},
        {22, "Kullanıcı Grubu Yetkileri", "M_TanimlamalarKullaniciGrupYetkileri"},
        {23, "** Firmalar", "M_TanimlamalarFirmalar"},
        {24, "Firma Tanımlama", "M_TanimlamalarFirmaTanimlama"},
        {25, "Firma Şube Tanımlama", "M_TanimlamalarFirmaSubeTanimlama"},
        {26, "ÖFT Form Dizaynı", "M_TanimlamalarFirmaOFTDizayni"},
        {59, "Vatoff Form Dizaynı", "M_TanimlamalarFirmaVatoffDizayni"},
        {60, "DAB Form Dizaynı", "M_TanimlamalarFirmaDABDizayni"},
        {48, "** Seyahat Firmaları", "M_TanimlamalarSeyahatFirmasi"},
        {32, "Havayolu Tanımlama", "M_TanimlamalarHavaYoluTanimlama"},
        {46, "Deniz Yolu Tanımlama", "M_TanimlamalarDenizYoluTanimlama"},
        {47, "Kara Yolu Tanımlama", "M_TanimlamalarKaraYoluTanimlama"},
        {55, "** Gümrükler", "M_TanimlamalarGumrukler"},
        {28, "Gümrük Tanımlama", "M_TanimlamalarGumrukTanimlama"},
        {36, "Gümrük Sorumlusu Tanımlama", "M_TanimlamalarGumrukSorumlusuTanimlama"},
        {52, "Gümrük Asistanı Tanımlama", "M_TanimlamalarGumrukAsistaniTanimlama"},
        {51, "Gümrük Red Sebebi Tanımlama", "M_TanimlamalarGumrukRedSebebiTanimlama"},
        {63, "** Ödemeler", "M_TanimlamalarOdemeler"},
        {6, "Ödeme Acentesi Tanımlama", "M_TanimlamalarOdemeAcentesiTanimlama"},
        {43, "Ödeme Acentesi Kasa Yetkileri", "M_TanimlamalarOdemeAcentesiYetkiliKasa"},
        {44, "Ödeme Tipi Tanımlama", "M_TanimlamalarOdemeTipiTanimlama"},
        {64, "Ödeme Hesabı Tanımlama", "M_TanimlamalarOdemeHesabiTanimlama"},
        {74, "Taxfree İade Tablosu Tanımlama", "M_TanimlamalarTaxfreeIadeTablosu"},
        {75, "Taxfree İade Tablosu Oranları", "M_TanimlamalarTaxfreeIadeTablosuOranlari"},
        {76, "** Faturalar", "M_TanimlamalarBasiliFaturalar"},
        {77, "Matbaa Tanımlama", "M_TanimlamalarFaturaMatbaaTanimlama"},
        {78, "Fatura Türü Tanımlama", "M_TanimlamalarFaturaTuruTanimlama"},
        {79, "Fatura Teslimi", "M_TanimlamalarFaturaTeslimiTanimlama"},
        {29, "Ülke Tanımlama", "M_TanimlamalarUlkeTanimlama"},
        {30, "Şehir Tanımlama", "M_TanimlamalarSehirTanimlama"},
        {31, "Döviz Tanımlama", "M_TanimlamalarDovizTanimlama"},
        {33, "Kargo Tanımlama", "M_TanimlamalarKargoTanimlama"},
        {34, "Muhasebe Temsilcisi Tanımlama", "M_TanimlamalarMuhasebeTemsilcisiTanimlama"},
        {35, "Müşteri Temsilcisi Tanımlama", "M_TanimlamalarMusteriTemsilcisiTanimlama"},
        {45, "Turizm Acentesi Tanımlama", "M_TanimlamalarTurizmAcentesiTanimlama"},
        {58, "****** Reserved ******", ""},
        {70, "****** Reserved ******", ""},
        {71, "****** Reserved ******", ""},
        {72, "****** Reserved ******", ""},
        {73, "****** Reserved ******", ""},
        {49, "****** Reserved ******", ""},
        {50, "****** Reserved ******", ""},
    };
    return entries;
}

// Only the 25 IDs below open a definition window. Other items under the definition menus, such as
// 10, 13, 20 or 24, return -1 like any unknown ID. If two cases ever returned the same kind,
// menuForDefinitionKind would report only the one that comes earlier in menuRightEntries.
int definitionKindForMenu(int menuId)
{
    // Example: menu 36 yields tdBeyandaBulunan and menu 6 yields tdOdemeAcentesi, while menu 40
    // falls to the default and gives -1.
    switch (menuId) {
    case 11: return tdCariGrubu;
    case 15: return tdUrunGrubu;
    case 27: return tdBirim;
    case 17: return tdBanka;
    case 18: return tdBankaSube;
    case 32: return tdHavaYolu;
    case 46: return tdDenizYolu;
    case 47: return tdKaraYolu;
    case 28: return tdGumruk;
    case 51: return tdVatoffRedSebebi;
    case 36: return tdBeyandaBulunan;
    case 52: return tdGumrukAsistani;
    case 6: return tdOdemeAcentesi;
    case 44: return tdOdemeTipi;
    case 64: return tdIadeNoktasi;
    case 74: return tdTaxfreeIadeTablosu;
    case 77: return tdMatbaa;
    case 78: return tdFaturaTipi;
    case 29: return tdUlke;
    case 30: return tdSehir;
    case 31: return tdDoviz;
    case 33: return tdKargoFirmasi;
    case 45: return tdTurizmAcente;
    case 34: return tdMuhasebeci;
    case 35: return tdMusteriTemsilcisi;
    default: return -1;
    }
}

// Maps the three form-design items to the document each lays out: 26 gives pfSpecialInvoice (0),
// 59 gives pfVatoffInvoice (2) and 60 gives pfPurchaseInstruction (1). Enum values and menu IDs do
// not run in the same order, so neither can be computed from the other.
int printFormKindForMenu(int menuId)
{
    switch (menuId) {
    case 26: return pfSpecialInvoice;
    case 59: return pfVatoffInvoice;
    case 60: return pfPurchaseInstruction;
    default: return -1;
    }
}

// Scans the menu list in order, asks definitionKindForMenu about each ID and returns the first ID
// whose kind equals the argument, at most 82 switch evaluations per call. Example: tdDoviz matches
// no entry until ID 31, so 31 is returned; a kind with no case in the switch scans the whole list
// and gives -1.
int menuForDefinitionKind(int kind)
{
    for (const MenuRightEntry &entry : menuRightEntries()) {
        if (definitionKindForMenu(entry.id) == kind)
            return entry.id;
    }
    return -1;
}

// Works the same way as menuForDefinitionKind, but over printFormKindForMenu. Example:
// pfVatoffInvoice (2) first matches at ID 59, so 59 is returned; a kind such as 3 matches nothing
// and gives -1.
int menuForPrintFormKind(int kind)
{
    for (const MenuRightEntry &entry : menuRightEntries()) {
        if (printFormKindForMenu(entry.id) == kind)
            return entry.id;
    }
    return -1;
}

// Compares the object name exactly and case-sensitively against the table. The menuName texts are
// plain ASCII, so reading them as Latin-1 compares them correctly. Example: "M_ChangeUser" returns
// 37, but "m_changeuser" or "M_ChangeUser " returns -1, because nothing is trimmed or case-folded
// here.
int menuIdForName(const QString &menuName)
{
    for (const MenuRightEntry &entry : menuRightEntries()) {
        // The first test skips the reserved entries, whose menuName is empty, so an empty query
        // matches none of them and falls through to -1.
        if (*entry.menuName && menuName == QLatin1String(entry.menuName))
            return entry.id;
    }
    return -1;
}

// Trims surrounding whitespace and upper-cases before comparing. So " u" gives Update and "d\n"
// gives Delete, while "SU", "Store" or an empty string gives nullopt.
std::optional<OperationWord> parseOperationWord(const QString &text)
{
    const QString word = text.trimmed().toUpper();
    if (word == QLatin1String("S"))
        return OperationWord::Store;
    if (word == QLatin1String("U"))
        return OperationWord::Update;
    if (word == QLatin1String("D"))
        return OperationWord::Delete;
    return std::nullopt;
}

// Inverse of parseOperationWord: each enumerator becomes its single upper-case letter, and parsing
// that letter gives the same word back.
QString operationWordText(OperationWord word)
{
    switch (word) {
    case OperationWord::Store: return QStringLiteral("S");
    case OperationWord::Update: return QStringLiteral("U");
    case OperationWord::Delete: return QStringLiteral("D");
    }
    // Reached only for a value outside the three enumerators, for example one cast from an int.
    // The caller then gets an empty string, which parseOperationWord rejects.
    return {};
}

// Store needs the Append right, since RightKind has no Store right. Update and Delete need the
// rights of the same name.
RightKind rightForOperation(OperationWord word)
{
    switch (word) {
    case OperationWord::Store: return RightKind::Append;
    case OperationWord::Update: return RightKind::Update;
    case OperationWord::Delete: return RightKind::Delete;
    }
    // Reached only for a value outside the three enumerators; it falls back to Append.
    return RightKind::Append;
}

// Looks the kind up in a static hash built on first call. The list index is the column number both
// sides use, so inserting or moving a name shifts the number of every later column.
const QStringList &listColumns(int lookUpKind)
{
    // LookUpKind has no value 10, so this hash has no entry for it. The names are record field
    // names: for example, every name under lkOFTInvoices is a field of TOFTInvoiceList.
    static const QHash<int, QStringList> columns = {
        {lkCustomers,
         {"FirmaId", "FirmaKodu", "FirmaAdi", "VergiDairesi", "VergiDairesiNo", "Telefon", "Gsm", "Faks", "EMail"}},
        {lkOFTProducts,
         {"URUN_ID", "URUN_KODU", "URUN_ADI", "URUN_KISA_ADI", "URUN_GTIP", "BIRIM_KODU", "KDV_ORANI", "MINIMUM_FIYAT",
          "MAKSIMUM_FIYAT"}},
        {lkOFTInvoices,
         {"FATURAID", "BASIM_YAPILDI", "IMALATCI_UNVANI", "IMALATCI_FATURA_TARIHI", "IMALATCI_FATURA_SERISI",
          "IMALATCI_FATURA_NUMARASI", "KOLI_SAYISI", "KOLI_NUMARASI", "KARGO_ADI", "ONAY_NO", "TURIST_ADI", "UYRUK",
          "PASAPORT_NO", "FATURA_TARIHI", "FATURA_SERISI", "FATURA_NUMARASI", "IMALATCI_FATURA_TUTARI",
          "IMALATCI_IRSALIYE_TARIHI", "IMALATCI_IRSALIYE_NUMARASI", "DIIB1_NO", "DIIB1_TARIH", "DIIB2_NO",
          "DIIB2_TARIH", "BEYANDA_BULUNAN", "ESYANIN_GIDECEGI_ULKE", "FATURA_ESYANIN_KIYMETI", "FATURA_DOVIZ",
          "FATURA_DOVIZ_KURU", "FATURA_DOVIZ_KURU_TARIHI", "GUMRUK_KAPISI", "ONAY_TARIHI"}},
        {lkUsers,
         {"UserId", "UserName", "UserSurname", "EMail", "CustomerName", "ShopName", "GroupName", "UserEnabled",
          "FailCount"}},
        {lkUserGroups, {"GroupId", "GroupName", "GroupType"}},
        {lkDABRecords,
         {"DABID", "DABPrinted", "DABTalimatNo", "DABTalimatTarihi", "ImalatciUnvani", "DABBankaAdi",
          "DABBankaSubeAdi", "DABTalimatTutari", "DABDovizKodu"}},
        {lkDABAvailableInvoices,
         {"OFTId", "OFTTarihi", "OFTSeri", "OFTNo", "OFTImalatciFirmaAdi", "ToplamTutar", "DovizKodu", "DovizKuru",
          "TalimataAcikTutar"}},
        // Column 17 ("KDV Oranı") shows nothing: an invoice has one rate per line, not one for the list.
        {lkVatoffInvoices,
         {"InvoiceId", "InvoiceSerial", "InvoiceNo", "TouristNameSurname", "TouristPassportId", "InvoiceDate",
          "LeavingDate", "TransportCompanyName", "TransportCompanyJourneyNo", "LeavingTime", "DestinationCountry",
          "DestinationCityName", "TouristAgencyName", "TouristGuideName", "InvoiceTotal", "InvoiceVatTotal",
          "InvoiceGrandTotal", "", "TouristHotelName", "Representer", "Note", "NationCountry", "TouristAdress",
          "TouristTelephone", "CustomName", "InvoiceApproved", "InvoiceApproveDate", "InvoiceApproveNo",
          "InvoiceApproveStatus", "CustomerName", "ShopName", "ReferenceNo", "RFIDId", "InvoicePrinted",
          "TouristNationalityId", "DestinationCountryId", "CustomId", "TransportTypeId", "TransportCompanyId",
          "CustomerId", "ShopId", "CustomerAssistentId"}},
        {lkVatoffProducts,
         {"ProductId", "ProductCode", "ProductName", "ProductShortName", "ProductGtip", "ProductUnitId",
          "ProductUnitName", "ProductVatRate", "ProductSpecialVatRate", "ProductGroupId", "ProductGroupName"}},
        {lkCustomerShops, {"ShopId", "CustomerId", "CustomerName", "ShopCode", "ShopName"}},
        // Column 10 ("İşlem Tipi") is the record type: 1 refund, 2 transfer.
        {lkTaxfreePayments,
         {"TaxfreePaymentId", "OperationNo", "OperationDate", "CustomerName", "ShopName", "ReturnTotal",
          "CurrencyName", "CurrencyRate", "CurrencyTotal", "AccountsPayableName", "RecordType", "CustomName",
          "InvoiceDate", "InvoiceSerial", "InvoiceNo", "SubTotal", "VatTotal", "GrandTotal", "TouristNameSurname",
          "TouristNationalityName", "TouristPassportId", "ApproveDate", "ApproveNo", "PaymentCost",
          "TaxfreeInvoiceId"}},
        {lkInvoiceDeliveries,
         {"InvoiceDeliveryId", "OperationDate", "CustomerName", "ShopName", "InvoiceSerial", "InvoiceFirst",
          "InvoiceLast", "PrintYear", "InvoiceTypeName", "PrintingHouseName"}},
    };
    // A static empty list lets the miss branch return a reference that stays valid after the call,
    // as the hash entries do.
    static const QStringList none;
    const auto found = columns.constFind(lookUpKind);
    // Example: listColumns(10) or listColumns(-1) returns this empty list.
    return found == columns.constEnd() ? none : *found;
}

// Returns the index of the first column named fieldName, matched exactly and case-sensitively.
// Example: listColumnNumber(lkUsers, "GroupName") gives 6, and "groupname" gives -1.
int listColumnNumber(int lookUpKind, const QString &fieldName)
{
    // Without this guard, an empty name would find the blank column 17 of lkVatoffInvoices and
    // return 17 instead of -1.
    if (fieldName.isEmpty())
        return -1;
    // indexOf already gives -1 for a miss or for an unknown kind's empty list. The cast narrows
    // Qt's size type to int, and the longest list here has 42 names.
    return int(listColumns(lookUpKind).indexOf(fieldName));
}
