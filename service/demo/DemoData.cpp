/*
 * Fills an empty store with demo records in one transaction. Filler inserts parameters,
 * definitions, currency rates, customers with shops, products, user groups with rights and users,
 * print forms and a refund table. Each insert's generated id is kept in a member so that later
 * steps can refer to it, which makes the order in run() binding. After Filler, the vatoff,
 * OFT-invoice and taxfree demo modules fill their parts inside the same transaction. Menu rights
 * per user type come from menusOf through demoRights. placeFiles separately copies bundled demo
 * files out of the resources without overwriting.
 */
#include "DemoData.h"

#include "DemoVatoff.h"
#include "DemoOFTInvoices.h"
#include "DemoTaxfree.h"

#include "DemoPrintForms.h"
#include "Flags.h"
#include "store/PasswordHash.h"
#include "store/Store.h"

#include "ServiceFault.h"
#include "VelstorCodes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <initializer_list>

// The third field of each login is the type of the group its user joins. groupsAndUsers pairs
// entry i with the group of type i + 1.
const DemoData::Login DemoData::demoLogins[6] = {
    {"ADMIN", "Admin#2024", 1},  {"FIRMAYONETICI", "Firma#2024", 2}, {"MAGAZA", "Magaza#2024", 3},
    {"GUMRUK", "Gumruk#2024", 4}, {"KASA", "Kasa#20245", 5},         {"ACENTE", "Acente#2024", 6},
};

namespace {

// Menu IDs each user type works with (full rights) and only looks at.
struct TypeMenus
{
    QSet<int> full;
    QSet<int> view;
};

// A menu in full gets every right, and a menu in view gets only see, print and lookup. demoRights
// checks full first, so a menu listed in both counts as full. Menu 38 is in the full set of every
// type listed here.
TypeMenus menusOf(int userType)
{
    switch (userType) {
    case UserType::CompanyAdmin: // company administrator: its documents, shops, products, users and layouts
        return {{1, 2, 4, 40, 54, 57, 81, 53, 61, 62, 14, 25, 20, 26, 59, 60, 38},
                {0, 7, 8, 12, 13, 15, 19, 21, 23, 24, 27, 29, 30, 31, 37, 39, 41}};
    case UserType::CompanyUser: // shop user: invoice entry of its shop
        return {{40, 38}, {7, 8, 12, 14, 37, 39, 41, 54, 57, 53}};
    case UserType::CustomOfficer: // customs officer: approvals, reports, customs master data
        return {{3, 42, 28, 36, 51, 52, 29, 30, 38},
                {0, 1, 2, 4, 7, 8, 23, 24, 25, 37, 39, 40, 41, 53, 54, 55, 57, 61, 62, 81}};
    case UserType::CashSupervisor: // cash supervisor: refunds, safes, refund tables, payment master data
        return {{66, 67, 5, 80, 6, 43, 44, 64, 74, 75, 77, 78, 79, 38},
                {7, 8, 23, 24, 25, 31, 37, 41, 56, 63, 65, 68, 69, 76}};
    case UserType::PaymentAgency: // payment agency: its own refunds and statements
        return {{56, 38}, {7, 37, 41, 65, 68, 69}};
    // An unlisted type gets two empty sets, so demoRights grants it nothing unless it is
    // SystemAdmin, which demoRights handles before reaching menusOf.
    default:
        return {};
    }
}

// A thin wrapper over runQuery that defaults to no bound values, keeping the many inserts below
// short.
QSqlQuery exec(QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    return runQuery(db, sql, values);
}

class Filler
{
public:
    explicit Filler(QSqlDatabase db) : m_db(db) {}

    void run()
    {
        parameters();
        definitions();
        currencyRates();
        customers();
        products();
        groupsAndUsers();
        DemoPrintForms::fill(m_db, m_company1);
        returnTable();
    }

private:
    // Inserts one definition row of record type kind. The bound values are always 12: kind, code
    // and name, then exactly five X fields, then owner, commentary, creator and timestamp. Missing
    // X fields are padded with empty strings and any beyond five are dropped. For example, a
    // customs gate with four accounts gets an empty X5.
    int def(int kind, const QString &code, const QString &name, const QStringList &x = {}, int owner = 0,
            const QString &commentary = {}, int id = 0)
    {
        QVariantList values{kind, code, name};
        for (int i = 0; i < 5; ++i)
            values << (i < x.size() ? x.at(i) : QString());
        values << owner << commentary << QStringLiteral("ADMIN") << Store::nowText();
        // A positive id is formatted into the SQL text as DefinitionId rather than bound, so the
        // twelve placeholders stay the same in both statements.
        QSqlQuery q = exec(m_db,
                           id > 0 ? QStringLiteral("INSERT INTO dbo.DEFINITIONS (DefinitionId, RecordType, Code, Name, X1, X2, X3, X4, X5, "
                                                   "SeniorOwner, Commentary, CreatedBy, CreateDate) VALUES (%1, ?,?,?,?,?,?,?,?,?,?,?,?)")
                                        .arg(id)
                                  : QStringLiteral("INSERT INTO dbo.DEFINITIONS (RecordType, Code, Name, X1, X2, X3, X4, X5, "
                                                   "SeniorOwner, Commentary, CreatedBy, CreateDate) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                           values);
        return q.lastInsertId().toInt();
    }

    void parameters()
    {
        // ERP settings the summary transfer reads. The ERP password is not
        // demo data: it is set on a real installation only.
        const QList<std::pair<QString, QString>> values = {
            {QStringLiteral("LOGOTAXFREECOMPANY"), QStringLiteral("1")},
            {QStringLiteral("LOGOUSER"), QStringLiteral("LOGO")},
            {QStringLiteral("LOGOPASS"), QString()},
            {QStringLiteral("TAXFREESHAREDACCOUNT"), QStringLiteral("320.01.001")},
            {QStringLiteral("TAXFREEEXPENSEACCOUNT"), QStringLiteral("770.01.001")},
            {QStringLiteral("TAXFREEFRACTIONACCOUNT"), QStringLiteral("659.01.001")},
        };
        for (const auto &[key, value] : values)
            exec(m_db, QStringLiteral("INSERT INTO dbo.PARAMETERS (Parameter, Value) VALUES (?, ?)"), {key, value});
    }

    // Later steps read the ids kept here. Customers use m_tr, m_representative, m_accountant and
    // m_returnTable, and products use the unit and group ids. Users use m_agency and m_safeIst, so
    // definitions() must run before those steps.
    void definitions()
    {
        // Currencies first with fixed keys: the ERP transfer looks up rates of
        // currency 12 (EUR).
        m_tl = def(7, QStringLiteral("TL"), QStringLiteral("TÜRK LİRASI"), {}, 0, {}, 10);
        m_usd = def(7, QStringLiteral("USD"), QStringLiteral("AMERİKAN DOLARI"), {}, 0, {}, 11);
        m_eur = def(7, QStringLiteral("EUR"), QStringLiteral("EURO"), {}, 0, {}, 12);
        m_gbp = def(7, QStringLiteral("GBP"), QStringLiteral("İNGİLİZ STERLİNİ"), {}, 0, {}, 13);

        // 0 customs gates: X1 taxfree income, X2 VAT-off income, X3 taxfree VAT, X4 VAT-off VAT accounts
        m_gateIst = def(0, QStringLiteral("IST"), QStringLiteral("İSTANBUL HAVALİMANI"),
                        {QStringLiteral("600.01"), QStringLiteral("600.02"), QStringLiteral("391.01"), QStringLiteral("391.02")});
        // Only the first gate's id is kept; the other gates are referenced nowhere else in this
        // file.
        def(0, QStringLiteral("SAW"), QStringLiteral("SABİHA GÖKÇEN HAVALİMANI"),
            {QStringLiteral("600.03"), QStringLiteral("600.04"), QStringLiteral("391.03"), QStringLiteral("391.04")});
        def(0, QStringLiteral("AYT"), QStringLiteral("ANTALYA HAVALİMANI"),
            {QStringLiteral("600.05"), QStringLiteral("600.06"), QStringLiteral("391.05"), QStringLiteral("391.06")});
        def(0, QStringLiteral("KPK"), QStringLiteral("KAPIKULE GÜMRÜK KAPISI"),
            {QStringLiteral("600.07"), QStringLiteral("600.08"), QStringLiteral("391.07"), QStringLiteral("391.08")});
        def(0, QStringLiteral("GRB"), QStringLiteral("GÜRBULAK GÜMRÜK KAPISI"),
            {QStringLiteral("600.09"), QStringLiteral("600.10"), QStringLiteral("391.09"), QStringLiteral("391.10")});
        def(0, QStringLiteral("KRK"), QStringLiteral("KARAKÖY YOLCU SALONU"),
            {QStringLiteral("600.11"), QStringLiteral("600.12"), QStringLiteral("391.11"), QStringLiteral("391.12")});

        // 1 units
        m_unitAdet = def(1, QStringLiteral("AD"), QStringLiteral("ADET"));
        def(1, QStringLiteral("KG"), QStringLiteral("KİLOGRAM"));
        def(1, QStringLiteral("MT"), QStringLiteral("METRE"));
        m_unitCift = def(1, QStringLiteral("CFT"), QStringLiteral("ÇİFT"));
        def(1, QStringLiteral("M2"), QStringLiteral("METREKARE"));

        // 2 airlines
        def(2, QStringLiteral("TK"), QStringLiteral("TÜRK HAVA YOLLARI"));
        def(2, QStringLiteral("PC"), QStringLiteral("PEGASUS HAVA YOLLARI"));
        def(2, QStringLiteral("XQ"), QStringLiteral("SUNEXPRESS"));
        def(2, QStringLiteral("LH"), QStringLiteral("LUFTHANSA"));

        // 3 countries, 6 cities under them
        const int tr = def(3, QStringLiteral("TR"), QStringLiteral("TÜRKİYE"));
        const int de = def(3, QStringLiteral("DE"), QStringLiteral("ALMANYA"));
        def(3, QStringLiteral("GB"), QStringLiteral("BİRLEŞİK KRALLIK"));
        def(3, QStringLiteral("RU"), QStringLiteral("RUSYA FEDERASYONU"));
        def(3, QStringLiteral("SA"), QStringLiteral("SUUDİ ARABİSTAN"));
        def(3, QStringLiteral("IR"), QStringLiteral("İRAN"));
        def(3, QStringLiteral("AZ"), QStringLiteral("AZERBAYCAN"));
        def(3, QStringLiteral("US"), QStringLiteral("AMERİKA BİRLEŞİK DEVLETLERİ"));
        m_tr = tr;
        // Cities are record type 6 and point at their country through SeniorOwner, which is the
        // owner argument of def. Banks and branches are linked the same way below.
        m_ist = def(6, QStringLiteral("34"), QStringLiteral("İSTANBUL"), {}, tr);
        def(6, QStringLiteral("06"), QStringLiteral("ANKARA"), {}, tr);
        m_izmir = def(6, QStringLiteral("35"), QStringLiteral("İZMİR"), {}, tr);
        m_antalya = def(6, QStringLiteral("07"), QStringLiteral("ANTALYA"), {}, tr);
        def(6, QStringLiteral("22"), QStringLiteral("EDİRNE"), {}, tr);
        def(6, QStringLiteral("BER"), QStringLiteral("BERLİN"), {}, de);
        def(6, QStringLiteral("MUC"), QStringLiteral("MÜNİH"), {}, de);

        // 4 banks, 5 branches
        const int zb = def(4, QStringLiteral("0010"), QStringLiteral("T.C. ZİRAAT BANKASI A.Ş."));
        const int ib = def(4, QStringLiteral("0064"), QStringLiteral("TÜRKİYE İŞ BANKASI A.Ş."));
        const int gb = def(4, QStringLiteral("0062"), QStringLiteral("TÜRKİYE GARANTİ BANKASI A.Ş."));
        def(5, QStringLiteral("0010-1001"), QStringLiteral("ZİRAAT BANKASI SİRKECİ ŞUBESİ"), {}, zb);
        def(5, QStringLiteral("0010-1002"), QStringLiteral("ZİRAAT BANKASI KONAK ŞUBESİ"), {}, zb);
        def(5, QStringLiteral("0064-1101"), QStringLiteral("İŞ BANKASI KARAKÖY ŞUBESİ"), {}, ib);
        def(5, QStringLiteral("0062-0401"), QStringLiteral("GARANTİ BBVA LALELİ ŞUBESİ"), {}, gb);

        // 8 accounting and 9 customer representatives
        m_accountant = def(8, QStringLiteral("MT01"), QStringLiteral("AYŞE KARACA"));
        def(8, QStringLiteral("MT02"), QStringLiteral("MEHMET ÖZTÜRK"));
        m_representative = def(9, QStringLiteral("MUT01"), QStringLiteral("SELİN AYDIN"));
        def(9, QStringLiteral("MUT02"), QStringLiteral("BURAK ŞAHİN"));

        // 10 cargo, 11 customs responsibles
        def(10, QStringLiteral("YK"), QStringLiteral("YURTİÇİ KARGO"));
        def(10, QStringLiteral("ARS"), QStringLiteral("ARAS KARGO"));
        def(10, QStringLiteral("PTT"), QStringLiteral("PTT KARGO"));
        def(11, QStringLiteral("GS01"), QStringLiteral("HASAN ÇELİK"));
        def(11, QStringLiteral("GS02"), QStringLiteral("ELİF DEMİR"));

        // 12 product groups, 13 account groups
        m_groupTextile = def(12, QStringLiteral("TKS"), QStringLiteral("TEKSTİL VE KONFEKSİYON"));
        m_groupLeather = def(12, QStringLiteral("DRI"), QStringLiteral("DERİ ÜRÜNLERİ"));
        m_groupJewel = def(12, QStringLiteral("MCV"), QStringLiteral("MÜCEVHER VE SAAT"));
        m_groupCarpet = def(12, QStringLiteral("HAL"), QStringLiteral("HALI VE KİLİM"));
        def(13, QStringLiteral("PRK"), QStringLiteral("PERAKENDE MÜŞTERİLER"));
        def(13, QStringLiteral("TPT"), QStringLiteral("TOPTAN MÜŞTERİLER"));

        // 14 payment types
        def(14, QStringLiteral("NKT"), QStringLiteral("NAKİT"));
        def(14, QStringLiteral("KK"), QStringLiteral("KREDİ KARTI"));
        def(14, QStringLiteral("HVL"), QStringLiteral("BANKA HAVALESİ"));

        // 15 tourism agencies, 16 shipping and 17 road companies
        def(15, QStringLiteral("TA01"), QStringLiteral("ANADOLU TURİZM SEYAHAT ACENTESİ"));
        def(15, QStringLiteral("TA02"), QStringLiteral("BOĞAZİÇİ TUR"));
        def(16, QStringLiteral("IDO"), QStringLiteral("İSTANBUL DENİZ OTOBÜSLERİ"));
        def(16, QStringLiteral("TDI"), QStringLiteral("TÜRKİYE DENİZCİLİK İŞLETMELERİ"));
        def(17, QStringLiteral("MET"), QStringLiteral("METRO TURİZM"));
        def(17, QStringLiteral("KMT"), QStringLiteral("KAMİL KOÇ"));

        // 18 rejection reasons, 19 customs follow-up staff
        def(18, QStringLiteral("R01"), QStringLiteral("EŞYA GÜMRÜKTE İBRAZ EDİLMEDİ"));
        def(18, QStringLiteral("R02"), QStringLiteral("ÇIKIŞ SÜRESİ GEÇMİŞ"));
        def(18, QStringLiteral("R03"), QStringLiteral("PASAPORT BİLGİSİ UYUMSUZ"));
        def(19, QStringLiteral("GA01"), QStringLiteral("OĞUZ YILMAZ"));
        def(19, QStringLiteral("GA02"), QStringLiteral("ZEYNEP KAYA"));

        // 20 refund points (safes): X1 method, X2 currency, X3 payable account, X4 gate id
        const QString gate = QString::number(m_gateIst);
        m_safeIst = def(20, QStringLiteral("KASA01"), QStringLiteral("İSTANBUL HAVALİMANI TL KASASI"),
                        {QStringLiteral("N"), QStringLiteral("TL"), QStringLiteral("320.10.001"), gate});
        m_safeIstEur = def(20, QStringLiteral("KASA02"), QStringLiteral("İSTANBUL HAVALİMANI EURO KASASI"),
                           {QStringLiteral("N"), QStringLiteral("EUR"), QStringLiteral("320.10.002"), gate});
        // The card refund point keeps the id the card refund window offers by default.
        m_safeCard = def(20, QStringLiteral("KK01"), QStringLiteral("KREDİ KARTI İADE HESABI"),
                         {QStringLiteral("KK"), QStringLiteral("TL"), QStringLiteral("320.20.001"), gate}, 0, {}, 33709);
        def(20, QStringLiteral("BH01"), QStringLiteral("BANKA HAVALESİ İADE HESABI"),
            {QStringLiteral("BH"), QStringLiteral("TL"), QStringLiteral("320.30.001"), gate});

        // 21 refund tables, 22 printing houses, 23 invoice types
        m_returnTable = def(21, QStringLiteral("STD"), QStringLiteral("STANDART İADE TABLOSU"));
        def(22, QStringLiteral("MB01"), QStringLiteral("ÖZGÜR MATBAACILIK"));
        def(22, QStringLiteral("MB02"), QStringLiteral("KARDEŞLER OFSET"));
        def(23, QStringLiteral("VTF"), QStringLiteral("VATOFF FATURASI"));
        def(23, QStringLiteral("TXF"), QStringLiteral("TAXFREE FATURASI"));

        // 24 payment agencies: X1 commission %, X2 threshold, X3 minimum; 25 their safes
        m_agency = def(24, QStringLiteral("PA01"), QStringLiteral("GLOBAL İADE ÖDEME HİZMETLERİ"),
                       {QStringLiteral("2.5"), QStringLiteral("10"), QStringLiteral("10")});
        def(24, QStringLiteral("PA02"), QStringLiteral("EURASIA REFUND"), {QStringLiteral("3"), QStringLiteral("15"), QStringLiteral("15")});
        // Agency safes are type 25 rows whose Code is the refund point's id as text and whose
        // owner is the agency. Both safes they name must be inserted before these two rows.
        def(25, QString::number(m_safeIst), QStringLiteral("İSTANBUL HAVALİMANI TL KASASI"), {}, m_agency);
        def(25, QString::number(m_safeIstEur), QStringLiteral("İSTANBUL HAVALİMANI EURO KASASI"), {}, m_agency);
    }

    void currencyRates()
    {
        const QDate today = QDate::currentDate();
        const QList<std::pair<int, double>> bases = {{m_usd, 32.40}, {m_eur, 35.10}, {m_gbp, 41.20}};
        // Counts down from 30 to 0, so 31 dates from 30 days ago up to today. Each date gets one
        // row for each of three currencies, 93 rows in all; TL gets no rate rows.
        for (int day = 30; day >= 0; --day) {
            const QDate date = today.addDays(-day);
            for (const auto &[currency, base] : bases) {
                // A small steady rise with a daily wobble, four decimals.
                const double rate = std::round((base + (30 - day) * 0.012 + std::sin(day) * 0.05) * 10000.0) / 10000.0;
                exec(m_db,
                     QStringLiteral("INSERT INTO dbo.CURRENCY_RATES (CurrencyId, RateDate, RateTime, CurrencyRate) VALUES (?, ?, ?, ?)"),
                     {currency, Store::dateText(date) + QStringLiteral(" 00:00:00.000"), QStringLiteral("15:30:00"), rate});
            }
        }
    }

    // The 34 placeholders are bound in column order. Every customer gets the same representative,
    // accountant, refund table, rates and commission types, and all four Is...Customer flags are
    // set to 1. The country is always m_tr, whatever the city. The OFT, vatoff and taxfree account
    // codes are built from the customer code; for example, ANK001 gets 120.02.ANK001,
    // 120.03.ANK001 and 120.04.ANK001.
    int customer(const QString &code, const QString &name, const QString &office, const QString &number,
                 const QString &address, int city, const QString &phone, const QString &email, const QString &account)
    {
        QSqlQuery q = exec(m_db,
                           QStringLiteral("INSERT INTO dbo.CUSTOMERS (CustomerCode, CustomerName, TaxOffice, TaxNumber, Address, CityId, "
                                          "CountryId, Telephone, Gsm, Fax, EMail, AccountCode, OFTAccountCode, VatoffAccountCode, "
                                          "TaxfreeAccountCode, CustomerAssistantId, AccountantId, TaxfreeReturnMethod, "
                                          "TaxfreeReturnTableId, TaxfreeTouristRate10, TaxfreeTouristRate20, TaxfreeCompanyRate10, "
                                          "TaxfreeCompanyRate20, VatoffCommissionRate, OFTCommissionRate, OFTCommissionType, "
                                          "ExportCommissionRate, ExportCommissionType, IsOFTCustomer, IsGcbCustomer, IsVatoffCustomer, "
                                          "IsTaxfreeCustomer, CreatedBy, CreateDate) "
                                          "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                           {code, name, office, number, address, city, m_tr, phone, QStringLiteral("0532 000 00 00"),
                            QString(), email, account, QStringLiteral("120.02.") + code, QStringLiteral("120.03.") + code,
                            QStringLiteral("120.04.") + code, m_representative, m_accountant, 1, m_returnTable, 60.0, 70.0,
                            20.0, 15.0, 1.75, 0.5, 0, 0.4, 0, 1, 1, 1, 1, QStringLiteral("ADMIN"), Store::nowText()});
        return q.lastInsertId().toInt();
    }

    // Returns the new shop's id; only the first shop of the first company is kept, for the shop
    // user.
    int shop(int customerId, const QString &code, const QString &name)
    {
        QSqlQuery q = exec(m_db,
                           QStringLiteral("INSERT INTO dbo.CUSTOMER_SHOPS (CustomerId, ShopCode, ShopName, CreatedBy, CreateDate) "
                                          "VALUES (?, ?, ?, 'ADMIN', ?)"),
                           {customerId, code, name, Store::nowText()});
        return q.lastInsertId().toInt();
    }

    // Needs m_ist and m_izmir from definitions(). m_company1 feeds products, users and the print
    // forms in run(). m_company2 and m_company3 are stored at the end and are only read by
    // products().
    void customers()
    {
        m_company1 = customer(QStringLiteral("ANK001"), QStringLiteral("ANKA DERİ KONFEKSİYON A.Ş."), QStringLiteral("BEYOĞLU"),
                              QStringLiteral("0680012345"), QStringLiteral("MEŞRUTİYET CAD. NO:12 BEYOĞLU"), m_ist,
                              QStringLiteral("0212 251 00 00"), QStringLiteral("info@ankaderi.com.tr"), QStringLiteral("120.01.001"));
        m_shop1 = shop(m_company1, QStringLiteral("AKD"), QStringLiteral("KAPALIÇARŞI MAĞAZASI"));
        shop(m_company1, QStringLiteral("AKN"), QStringLiteral("NİŞANTAŞI MAĞAZASI"));
        const int company2 = customer(QStringLiteral("BGZ002"), QStringLiteral("BOĞAZİÇİ KUYUMCULUK LTD. ŞTİ."),
                                      QStringLiteral("SULTANAHMET"), QStringLiteral("1870054321"),
                                      QStringLiteral("KALPAKÇILAR CAD. NO:45 FATİH"), m_ist, QStringLiteral("0212 522 00 00"),
                                      QStringLiteral("satis@bogazicikuyum.com.tr"), QStringLiteral("120.01.002"));
        shop(company2, QStringLiteral("BGK"), QStringLiteral("KAPALIÇARŞI ŞUBESİ"));
        shop(company2, QStringLiteral("BGS"), QStringLiteral("SULTANAHMET ŞUBESİ"));
        const int company3 = customer(QStringLiteral("EGE003"), QStringLiteral("EGE HALI VE EL SANATLARI A.Ş."),
                                      QStringLiteral("KARŞIYAKA"), QStringLiteral("3250098765"),
                                      QStringLiteral("KEMERALTI ÇARŞISI NO:8 KONAK"), m_izmir, QStringLiteral("0232 441 00 00"),
                                      QStringLiteral("bilgi@egehali.com.tr"), QStringLiteral("120.01.003"));
        shop(company3, QStringLiteral("EGK"), QStringLiteral("KEMERALTI MAĞAZASI"));
        shop(company3, QStringLiteral("EGA"), QStringLiteral("ANTALYA KALEİÇİ MAĞAZASI"));
        m_company2 = company2;
        m_company3 = company3;
    }

    // OFT products are global rows keyed by product code. Vatoff products belong to a customer and
    // carry a product group, so this step needs the three company ids and the group ids.
    void products()
    {
        const QString oft = QStringLiteral("INSERT INTO dbo.OFT_PRODUCTS (URUN_KODU, URUN_ADI, URUN_KISA_ADI, URUN_GTIP, BIRIM_ID, "
                                           "KDV_ORANI, MINIMUM_FIYAT, MAKSIMUM_FIYAT) VALUES (?,?,?,?,?,?,?,?)");
        exec(m_db, oft, {QStringLiteral("OFT001"), QStringLiteral("PAMUKLU ÖRME TİŞÖRT"), QStringLiteral("TİŞÖRT"),
                         QStringLiteral("6109.10.00.00"), m_unitAdet, 10, 50.0, 2000.0});
        exec(m_db, oft, {QStringLiteral("OFT002"), QStringLiteral("DERİ CEKET"), QStringLiteral("CEKET"),
                         QStringLiteral("4203.10.00.00"), m_unitAdet, 20, 500.0, 50000.0});
        exec(m_db, oft, {QStringLiteral("OFT003"), QStringLiteral("DERİ AYAKKABI"), QStringLiteral("AYAKKABI"),
                         QStringLiteral("6403.99.93.00"), m_unitCift, 20, 300.0, 20000.0});
        exec(m_db, oft, {QStringLiteral("OFT004"), QStringLiteral("YÜN HALI"), QStringLiteral("HALI"),
                         QStringLiteral("5701.10.90.00"), m_unitAdet, 20, 1000.0, 250000.0});

        const QString vatoff = QStringLiteral("INSERT INTO dbo.VATOFF_PRODUCTS (CustomerId, ProductCode, ProductName, ProductShortName, "
                                              "ProductGtip, ProductUnitId, ProductVatRate, ProductSpecialVatRate, ProductGroupId) "
                                              "VALUES (?,?,?,?,?,?,?,?,?)");
        exec(m_db, vatoff, {m_company1, QStringLiteral("DC001"), QStringLiteral("KADIN DERİ CEKET"), QStringLiteral("DERİ CEKET"),
                            QStringLiteral("4203.10.00.00"), m_unitAdet, 20, 0, m_groupLeather});
        exec(m_db, vatoff, {m_company1, QStringLiteral("DC002"), QStringLiteral("ERKEK DERİ MONT"), QStringLiteral("DERİ MONT"),
                            QStringLiteral("4203.10.00.00"), m_unitAdet, 20, 0, m_groupLeather});
        exec(m_db, vatoff, {m_company1, QStringLiteral("TK001"), QStringLiteral("İPEK EŞARP"), QStringLiteral("EŞARP"),
                            QStringLiteral("6214.10.00.00"), m_unitAdet, 10, 0, m_groupTextile});
        exec(m_db, vatoff, {m_company2, QStringLiteral("MC001"), QStringLiteral("22 AYAR ALTIN BİLEZİK"), QStringLiteral("BİLEZİK"),
                            QStringLiteral("7113.19.00.00"), m_unitAdet, 20, 0, m_groupJewel});
        // Only this watch row has a non-zero special VAT rate; every other vatoff product passes
        // 0.
        exec(m_db, vatoff, {m_company2, QStringLiteral("MC002"), QStringLiteral("KOL SAATİ"), QStringLiteral("SAAT"),
                            QStringLiteral("9102.11.00.00"), m_unitAdet, 20, 20, m_groupJewel});
        exec(m_db, vatoff, {m_company3, QStringLiteral("HL001"), QStringLiteral("EL DOKUMA YÜN HALI 200X300"), QStringLiteral("YÜN HALI"),
                            QStringLiteral("5701.10.90.00"), m_unitAdet, 20, 0, m_groupCarpet});
        exec(m_db, vatoff, {m_company3, QStringLiteral("HL002"), QStringLiteral("İPEK HEREKE HALI"), QStringLiteral("İPEK HALI"),
                            QStringLiteral("5701.90.10.00"), m_unitAdet, 20, 0, m_groupCarpet});
    }

    // Inserts the group, then one rights row for every menu id from 0 to kMenuIdCount - 1. Menus
    // the type may not use therefore still get a row, holding whatever demoRights returns for
    // them.
    int group(const QString &name, int type, int agency)
    {
        QSqlQuery q = exec(m_db, QStringLiteral("INSERT INTO dbo.USER_GROUPS (GroupName, GroupType, PaymentAgencyId) VALUES (?, ?, ?)"),
                           {name, type, agency});
        const int id = q.lastInsertId().toInt();
        for (int menu = 0; menu < kMenuIdCount; ++menu) {
            const DemoData::Rights r = DemoData::demoRights(type, menu);
            exec(m_db,
                 QStringLiteral("INSERT INTO dbo.USER_GROUP_RIGHTS (GroupId, MenuID, Visible, \"Append\", \"Update\", \"Delete\", "
                                "Print, Lookup) VALUES (?,?,?,?,?,?,?,?)"),
                 {id, menu, int(r.visible), int(r.append), int(r.update), int(r.remove), int(r.print), int(r.lookup)});
        }
        return id;
    }

    // Users are stored with a password hash rather than the plain demo password. The e-mail is
    // built from the lower-cased user id, and the mobile number ends in the user type digit. A
    // value of -1 for customer, shop or safe marks the link as not set. PasswordChangeDate and
    // CreateDate both take the current time.
    void user(const DemoData::Login &login, const QString &name, const QString &surname, int groupId, int customerId,
              int shopId, int safeId)
    {
        exec(m_db,
             QStringLiteral("INSERT INTO dbo.USERS (UserId, UserName, UserSurname, EMail, PasswordHash, CustomerId, ShopId, GroupId, "
                            "PaymentSafeId, Notes, UserEnabled, FailCount, MustChangePassword, Mobile, PasswordChangeDate, "
                            "CreatedBy, CreateDate) VALUES (?,?,?,?,?,?,?,?,?,?,1,0,0,?,?,'ADMIN',?)"),
             {QString::fromLatin1(login.userId), name, surname,
              QString::fromLatin1(login.userId).toLower() + QStringLiteral("@qelt.example"),
              PasswordHash::hash(QString::fromLatin1(login.password)), customerId, shopId, groupId, safeId,
              QStringLiteral("Demo kullanıcısı"), QStringLiteral("0555 000 00 0") + QString::number(login.userType),
              Store::nowText(), Store::nowText()});
    }

    // Only the agency group carries a payment agency; the cash and agency users are both tied to
    // the Istanbul TL refund point.
    void groupsAndUsers()
    {
        const int g1 = group(QStringLiteral("SİSTEM YÖNETİCİLERİ"), 1, 0);
        const int g2 = group(QStringLiteral("FİRMA YÖNETİCİLERİ"), 2, 0);
        const int g3 = group(QStringLiteral("MAĞAZA KULLANICILARI"), 3, 0);
        const int g4 = group(QStringLiteral("GÜMRÜK PERSONELİ"), 4, 0);
        const int g5 = group(QStringLiteral("KASA PERSONELİ"), 5, 0);
        const int g6 = group(QStringLiteral("ACENTE PERSONELİ"), 6, m_agency);
        const auto &l = DemoData::demoLogins;
        user(l[0], QStringLiteral("SİSTEM"), QStringLiteral("YÖNETİCİSİ"), g1, -1, -1, -1);
        user(l[1], QStringLiteral("KEMAL"), QStringLiteral("ARSLAN"), g2, m_company1, -1, -1);
        user(l[2], QStringLiteral("DERYA"), QStringLiteral("KOÇ"), g3, m_company1, m_shop1, -1);
        user(l[3], QStringLiteral("MURAT"), QStringLiteral("GÜNEŞ"), g4, -1, -1, -1);
        user(l[4], QStringLiteral("FATMA"), QStringLiteral("YILDIZ"), g5, -1, -1, m_safeIst);
        user(l[5], QStringLiteral("CAN"), QStringLiteral("ERDOĞAN"), g6, -1, -1, m_safeIst);
    }

    // Writes three price bands for each VAT rate of the standard refund table. For rate 20 the
    // refunds are 60, 350 and 1000; rate 10 halves them, for example 175 for 1000.01–5000.
    void returnTable()
    {
        const QString sql = QStringLiteral("INSERT INTO dbo.INVOICE_TAXFREE_RETURN_TABLE (ReturnTableId, VatRate, PriceFirst, PriceLast, "
                                           "ReturnValue) VALUES (?, ?, ?, ?, ?)");
        for (const QString &rate : {QStringLiteral("10"), QStringLiteral("20")}) {
            const double factor = rate == QLatin1String("10") ? 0.5 : 1.0;
            exec(m_db, sql, {m_returnTable, rate, 0.0, 1000.0, 60.0 * factor});
            exec(m_db, sql, {m_returnTable, rate, 1000.01, 5000.0, 350.0 * factor});
            exec(m_db, sql, {m_returnTable, rate, 5000.01, 1000000.0, 1000.0 * factor});
        }
    }

    // Every id below starts at 0 and is only valid after the step of run() that sets it.
    QSqlDatabase m_db;
    int m_tl = 0, m_usd = 0, m_eur = 0, m_gbp = 0, m_tr = 0, m_ist = 0, m_izmir = 0, m_antalya = 0;
    int m_gateIst = 0, m_unitAdet = 0, m_unitCift = 0, m_accountant = 0, m_representative = 0;
    int m_groupTextile = 0, m_groupLeather = 0, m_groupJewel = 0, m_groupCarpet = 0;
    int m_safeIst = 0, m_safeIstEur = 0, m_safeCard = 0, m_returnTable = 0, m_agency = 0;
    int m_company1 = 0, m_company2 = 0, m_company3 = 0, m_shop1 = 0;
};

} // namespace

// SystemAdmin gets every right on every menu id without looking at menusOf. For other types, any
// right not set here keeps the default of Rights.
DemoData::Rights DemoData::demoRights(int userType, int menuId)
{
    Rights r;
    if (userType == UserType::SystemAdmin) {
        r.visible = r.append = r.update = r.remove = r.print = r.lookup = true;
        return r;
    }
    const TypeMenus menus = menusOf(userType);
    if (menus.full.contains(menuId)) {
        r.visible = r.append = r.update = r.remove = r.print = r.lookup = true;
    } else if (menus.view.contains(menuId)) {
        // A view-only menu is shown, printed and looked up, but append, update and remove are left
        // untouched.
        r.visible = r.print = r.lookup = true;
    }
    return r;
}

bool DemoData::fill(QSqlDatabase db, QString *error)
{
    try {
        // The count runs outside the transaction. Any existing user makes fill succeed without
        // writing anything, so calling it on a filled store changes nothing.
        QSqlQuery q = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM dbo.USERS"));
        if (q.next() && q.value(0).toInt() > 0)
            return true;
        // All of Filler's inserts and the three demo modules run inside this one transaction, and
        // nothing is committed until every step has returned.
        StoreTransaction transaction(db);
        Filler(db).run();
        DemoVatoff::fill(db);
        DemoOFTInvoices::fill(db);
        DemoTaxfree::fill(db);
        // A failed commit is turned into a ServiceFault so it reaches the same error path as a
        // failed insert.
        if (!transaction.commit())
            throw ServiceFault(QStringLiteral("Demo verisi kaydedilemedi"));
        return true;
    } catch (const ServiceFault &fault) {
        if (error)
            *error = fault.message();
        return false;
    }
}

bool DemoData::placeFiles(const QString &filesDir, QString *error)
{
    const QDir target(filesDir);
    // Without the Subdirectories flag, only files directly under the resource folder are copied.
    QDirIterator files(QStringLiteral(":/velstor/demo"), QDir::Files);
    while (files.hasNext()) {
        const QString source = files.next();
        const QString destination = target.filePath(files.fileName());
        // Files already in the target are left as they are, so placing again never overwrites a
        // replaced file.
        if (QFile::exists(destination))
            continue;
        // The first copy that fails stops the loop and names its destination; files copied before
        // it stay in place.
        if (!QFile::copy(source, destination)) {
            if (error)
                *error = QStringLiteral("%1 yazılamadı").arg(destination);
            return false;
        }
        // Copies out of the resources are read-only; the owner may replace them.
        QFile::setPermissions(destination, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    return true;
}
