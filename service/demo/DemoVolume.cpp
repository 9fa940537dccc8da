/*
 * Adds a large generated volume of VAT-off invoices, each with its lines and one payment, on top
 * of the demo's master data. DemoVolume::fill counts the invoices already tagged with the volume's
 * creator and works only when fewer than the target exist. It then enlarges the page cache, opens
 * a transaction and runs a Filler. Filler::load() reads companies, shops, products, definitions,
 * countries, currency rates, the highest invoice numbers and the existing summaries. Filler::add()
 * then prepares three positional INSERTs and writes the missing invoices one by one. All random
 * choices come from one std::mt19937 seeded from the existing count, and load() must run before
 * add().
 */
#include "DemoVolume.h"

#include "Flags.h"
#include "Money.h"
#include "ServiceFault.h"
#include "store/Store.h"
#include "VelstorCodes.h"
#include "VelstorEnums.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>
#include <random>

namespace {

// Tourists by nationality (the country definition's code): names, passport
// form, home cities, telephone prefix, street and the currency they usually pay in.
struct Nation
{
    // Looked up in the country definitions; load() drops any nation whose code has no active
    // country definition.
    const char *code;
    // Relative share in pickNation; with all seven nations loaded the weights sum to 100, so each
    // one reads as a percentage.
    int weight;
    QList<const char *> firstNames;
    QList<const char *> lastNames;
    // Passport numbers are this prefix followed by passportDigits random digits; an empty prefix
    // gives digits only, e.g. nine digits.
    const char *passportPrefix;
    int passportDigits;
    // Home cities for the address, and also the destination city that cityOf picks when a tourist
    // travels to this nation.
    QList<const char *> cities;
    // A space and seven random digits follow this prefix in the telephone number.
    const char *phone;
    const char *street;
    // The payment uses this currency on 75 % of invoices; when it is absent from the loaded
    // currencies, the payment falls back to TL.
    const char *currency;
};

// Built on first call and returned by reference; m_nations holds pointers into this static list,
// which lives until the program ends.
const QList<Nation> &nations()
{
    static const QList<Nation> list = {
        {"RU", 25, {"ALEKSANDR", "YELENA", "DMITRIY", "OLGA", "SERGEY", "NATALYA", "ANDREY", "TATYANA", "MIKHAIL", "IRINA"},
         {"IVANOV", "SMIRNOVA", "KUZNETSOV", "POPOVA", "SOKOLOV", "LEBEDEVA", "MOROZOV", "VOLKOVA", "PAVLOV", "ORLOVA"},
         "75", 7, {"MOSKOVA", "SANKT PETERSBURG", "KAZAN", "SOÇİ", "YEKATERİNBURG"}, "+7 495", "UL. TVERSKAYA", "USD"},
        {"DE", 20, {"HANS", "ANNA", "KLAUS", "PETRA", "MARKUS", "SABINE", "THOMAS", "JULIA", "STEFAN", "KATRIN"},
         {"MÜLLER", "SCHMIDT", "SCHNEIDER", "FISCHER", "WEBER", "MEYER", "WAGNER", "BECKER", "HOFFMANN", "KOCH"},
         "C", 8, {"BERLİN", "MÜNİH", "HAMBURG", "KÖLN", "FRANKFURT"}, "+49 30", "HAUPTSTRASSE", "EUR"},
        {"SA", 12, {"MOHAMMED", "FATIMA", "ABDULLAH", "NOURA", "KHALID", "AISHA", "SAUD", "REEM"},
         {"AL-SAUD", "AL-QAHTANI", "AL-OTAIBI", "AL-GHAMDI", "AL-HARBI", "AL-ZAHRANI"}, "A", 8,
         {"RİYAD", "CİDDE", "DAMMAM", "MEDİNE"}, "+966 11", "KING FAHD ROAD", "USD"},
        {"IR", 12, {"ALI", "MARYAM", "REZA", "ZAHRA", "HOSSEIN", "FATEMEH", "MEHDI", "NEGAR"},
         {"AHMADI", "HOSSEINI", "MOHAMMADI", "KARIMI", "RAHIMI", "MOUSAVI"}, "K", 8, {"TAHRAN", "TEBRİZ", "İSFAHAN", "MEŞHED"},
         "+98 21", "VALIASR AVE.", "EUR"},
        {"AZ", 11, {"ELVİN", "AYSEL", "RAŞAD", "GÜNEL", "ORHAN", "LEYLA", "TURAL", "NERMİN"},
         {"MEMMEDOV", "ALİYEVA", "HÜSEYNOV", "HASANOVA", "KULİYEV", "İSMAYILOVA"}, "C", 8, {"BAKÜ", "GENCE", "SUMGAYIT"},
         "+994 12", "NİZAMİ KÜÇ.", "TL"},
        {"GB", 10, {"JAMES", "OLIVIA", "WILLIAM", "EMMA", "GEORGE", "SOPHIE", "HARRY", "CHARLOTTE"},
         {"SMITH", "JONES", "TAYLOR", "BROWN", "WILLIAMS", "WILSON", "DAVIES", "EVANS"}, "", 9,
         {"LONDRA", "MANCHESTER", "EDİNBURG", "BİRMİNGHAM"}, "+44 20", "HIGH STREET", "GBP"},
        {"US", 10, {"JOHN", "MARY", "MICHAEL", "JENNIFER", "DAVID", "LINDA", "ROBERT", "ELIZABETH"},
         {"JOHNSON", "MILLER", "DAVIS", "GARCIA", "RODRIGUEZ", "MARTINEZ", "ANDERSON", "THOMAS"}, "", 9,
         {"NEW YORK", "LOS ANGELES", "CHICAGO", "MİAMİ"}, "+1 212", "MAIN STREET", "USD"},
    };
    return list;
}

// Set as the hotel on 70 % of invoices.
const QList<const char *> kHotels = {"PERA PALACE OTEL",          "SWISSOTEL THE BOSPHORUS", "HİLTON İSTANBUL BOMONTİ",
                                     "CVK PARK BOSPHORUS",        "DİVAN İSTANBUL",          "RAFFLES İSTANBUL",
                                     "RİXOS DOWNTOWN ANTALYA",    "AKRA OTEL ANTALYA",       "SWİSSOTEL BÜYÜK EFES İZMİR",
                                     "HİLTON İZMİR",              "SULTANAHMET PALACE OTEL", "THE MARMARA TAKSİM"};
// Used both as the invoice's representer and as the guide name of invoices that carry an agency.
const QList<const char *> kStaff = {"AHMET YILMAZ", "ZEYNEP KAYA",  "MUSTAFA DEMİR", "ELİF ÇELİK", "EMRE ŞAHİN",
                                    "SEDA ARSLAN",  "BURAK KOÇ",    "GİZEM AYDIN",   "OĞUZ ÖZTÜRK", "MERVE YILDIZ"};
// Set as the note on 10 % of invoices.
const QList<const char *> kNotes = {"HEDİYE PAKETİ YAPILDI", "KARGO İLE GÖNDERİLECEK", "MÜŞTERİ OTELE TESLİM İSTEDİ",
                                    "İNDİRİMLİ ÜRÜN"};

// Unit price range in lira (today's prices) by product group code.
std::pair<int, int> priceRange(const QString &groupCode)
{
    // Any other code, including the empty code of a product without a group, falls to the last
    // range of 1,000 to 20,000 lira.
    if (groupCode == QLatin1String("DRI"))
        return {3500, 28000};
    if (groupCode == QLatin1String("TKS"))
        return {450, 4500};
    if (groupCode == QLatin1String("MCV"))
        return {9000, 120000};
    if (groupCode == QLatin1String("HAL"))
        return {18000, 350000};
    return {1000, 20000};
}

// An active row of the definitions table, read by record type in definitions().
struct Definition
{
    int id = 0;
    QString code;
    QString name;
};

// One company's product as read in loadCompanies; groupCode is empty when the product has no
// group, and both rates are copied unchanged into each invoice line.
struct Product
{
    int id = 0;
    QString code, name, shortName, gtip, groupCode;
    int unitId = 0;
    int vatRate = 0;
    int specialVatRate = 0;
};

// Only companies with at least one active shop and one active product are kept; shops and
// shopCodes are parallel, so one index gives a shop's id and its invoice series.
struct Company
{
    int id = 0;
    Decimal commissionRate;
    QList<int> shops;
    QList<QString> shopCodes;
    QList<Product> products;
};

struct Currency
{
    int id = 0;
    QString code;
    // Exactly 1 for TL; for other currencies, the latest stored rate or the fallback.
    Decimal rateToday; // 4 places
};

// A summary of the volume: one per company and month.
struct Summary
{
    // A documentKey made for the first day after the covered month, at 09:00.
    QString id;
    qint64 number = 0;
    QString date;
};

// Runs sql with its positional values through runQuery; callers then step through the rows with
// next().
QSqlQuery exec(QSqlDatabase db, const QString &sql, const QVariantList &values = {})
{
    return runQuery(db, sql, values);
}

// A prepared INSERT bound by position, run once per row.
class Insert
{
public:
    // One '?' is built per column, so columns a, b, c on table t give INSERT INTO t (a, b, c)
    // VALUES (?, ?, ?). Preparing once lets run() rebind and execute the same statement for every
    // row. A failed prepare throws ServiceFault with the driver's text.
    Insert(QSqlDatabase db, const QString &table, const QStringList &columns)
        : m_query(db)
        , m_count(columns.size())
    {
        const QStringList marks(columns.size(), QStringLiteral("?"));
        if (!m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
            throw ServiceFault(m_query.lastError().text());
    }
    // Values bind by position, so their order must match the constructor's column list; the count
    // is checked only by Q_ASSERT, in debug builds.
    void run(const QVariantList &values)
    {
        Q_ASSERT(values.size() == m_count);
        // No text is NULL: the columns hold '' for none.
        for (int i = 0; i < values.size(); ++i) {
            const QVariant &value = values.at(i);
            // Only a null QString is replaced by ''; an empty non-null string, numbers and every
            // other type are bound unchanged.
            const bool noText = value.typeId() == QMetaType::QString && value.toString().isNull();
            m_query.bindValue(i, noText ? QVariant(QString(QLatin1String(""))) : value);
        }
        // A failing row throws ServiceFault, which unwinds out of add() and leaves the caller's
        // transaction uncommitted.
        if (!m_query.exec())
            throw ServiceFault(m_query.lastError().text());
    }

private:
    QSqlQuery m_query;
    qsizetype m_count;
};

// Generates the invoices inside the caller's transaction. Across calls it keeps the master data,
// the last number of each company and series, the summaries made so far and the random generator,
// so load() must run before add().
class Filler
{
public:
    // start is the count of volume invoices already stored. It seeds m_ordinal, so approval
    // numbers continue after them, and it shifts the seed, so the same starting count always gives
    // the same random sequence while a grown volume draws new values. m_today is fixed here, so
    // the whole fill is dated against one day.
    Filler(QSqlDatabase db, qint64 start)
        : m_db(db)
        , m_ordinal(start)
        , m_random(20240601u + quint32(start))
        , m_today(QDate::currentDate())
    {
    }

    // Reads everything that add() picks from. Shipping lines, road carriers, agencies, refusal
    // reasons and customs assistants may be empty, because addInvoice either falls back to
    // airlines or leaves them unset.
    void load()
    {
        loadCompanies();
        m_gates = definitions(tdGumruk);
        m_airlines = definitions(tdHavaYolu);
        m_shipping = definitions(tdDenizYolu);
        m_road = definitions(tdKaraYolu);
        m_agencies = definitions(tdTurizmAcente);
        m_paymentTypes = definitions(tdOdemeTipi);
        m_reasons = definitions(tdVatoffRedSebebi);
        m_assistants = definitions(tdGumrukAsistani);
        for (const Definition &country : definitions(tdUlke))
            m_countries.insert(country.code, country.id);
        for (const Nation &nation : nations()) {
            if (m_countries.contains(QString::fromUtf8(nation.code)))
                m_nations.append(&nation);
        }
        loadCurrencies();
        // Any of these empty, or no usable TL currency, would leave addInvoice nothing to pick, so
        // the fill stops with a message asking for the demo data first.
        if (m_companies.isEmpty() || m_gates.isEmpty() || m_nations.isEmpty() || m_paymentTypes.isEmpty()
            || m_airlines.isEmpty() || !m_currencies.contains(QStringLiteral("TL")))
            throw ServiceFault(QStringLiteral("Demo hacmi için ana veriler eksik (firma, şube, ürün, gümrük kapısı, ülke, "
                                              "havayolu, ödeme tipi, döviz): önce demo verisi yüklenmelidir (--demo)."));
        // Runs last, so numbering starts after the invoices and summaries already in the store.
        loadNumbersAndSummaries();
    }

    void add(qint64 count)
    {
        // Columns a store may have beyond the first schema: the invoice's
        // own totals, when its approval was recorded, each line's special VAT.
        const QSet<QString> masterColumns = columnsOf(QStringLiteral("INVOICE_VATOFF_MASTER"));
        const QSet<QString> lineColumns = columnsOf(QStringLiteral("INVOICE_VATOFF_DETAIL"));
        // One flag per optional master column, in the same order as the optional list below and
        // the values given to optional(); all three must stay aligned.
        for (const char *column : {"InvoiceTotal", "InvoiceVatTotal", "InvoiceSpecialVatTotal", "InvoiceGrandTotal", "InvoiceApprovedAt"})
            m_withMaster.append(masterColumns.contains(QString::fromLatin1(column)));
        m_withLineSpecialVat = lineColumns.contains(QStringLiteral("LineSpecialVAT"));

        // This order is the order of the values in addInvoice's master.run call; a new column
        // needs its value at the same place there.
        QStringList master = {"InvoiceId", "InvoiceDate", "InvoiceSerial", "InvoiceNo", "ReferenceNo", "RFIDId", "Representer", "Note",
                              "TouristNameSurname", "TouristNationalityId", "TouristPassportId", "TouristAdress", "TouristTelephone",
                              "TouristHotelName", "CustomId", "DestinationCountryId", "DestinationCityName", "LeavingDate", "LeavingTime",
                              "TransportTypeId", "TransportCompanyId", "TransportCompanyJourneyNo", "TouristAgencyId", "TouristGuideName",
                              "InvoicePrinted", "InvoicePrintedCount", "InvoicePrintedBy", "InvoicePrintDate", "InvoiceApproved",
                              "InvoiceApproveDate", "InvoiceApproveNo", "InvoiceApproveStatus", "InvoiceApprovedBy", "CustomerId",
                              "ShopId", "CustomerAssistentId", "CompendiumId", "CompendiumConnected", "CompendiumDate", "CompendiumNo",
                              "CommissionRate", "CommissionTotal", "CreatedBy", "CreateDate"};
        // Each name present in the table is appended after the fixed columns, and its flag picks
        // the matching value in optional().
        const QStringList optional = {"InvoiceTotal", "InvoiceVatTotal", "InvoiceSpecialVatTotal", "InvoiceGrandTotal", "InvoiceApprovedAt"};
        for (qsizetype i = 0; i < optional.size(); ++i) {
            if (m_withMaster.at(i))
                master.append(optional.at(i));
        }
        QStringList line = {"InvoiceId", "LineNo", "ProductId", "ProductCode", "ProductName", "ProductNameOrginal", "ProductShortName",
                            "ProductGtip", "Quantity", "UnitId", "UnitPrice", "VatRate", "SpecialVatRate", "LineTotal", "LineVAT"};
        if (m_withLineSpecialVat)
            line.append(QStringLiteral("LineSpecialVAT"));
        Insert masterInsert(m_db, QStringLiteral("dbo.INVOICE_VATOFF_MASTER"), master);
        Insert lineInsert(m_db, QStringLiteral("dbo.INVOICE_VATOFF_DETAIL"), line);
        Insert paymentInsert(m_db, QStringLiteral("dbo.INVOICE_VATOFF_PAYMENT"),
                             {"InvoiceId", "PaymentAmount", "CurrencyId", "CurrencyRate", "LocalCurrencyEquivalent", "PaymentTypeId"});
        for (qint64 i = 0; i < count; ++i)
            addInvoice(masterInsert, lineInsert, paymentInsert);
    }

private:
    // --- master data ---

    QSet<QString> columnsOf(const QString &table)
    {
        QSet<QString> columns;
        QSqlQuery q = exec(m_db, QStringLiteral("PRAGMA dbo.table_info(%1)").arg(table));
        while (q.next())
            columns.insert(q.value(1).toString());
        return columns;
    }

    // Only active rows of one record type, ordered by id, so the same seed makes pick() land on
    // the same rows.
    QList<Definition> definitions(int kind)
    {
        QList<Definition> list;
        QSqlQuery q = exec(m_db, QStringLiteral("SELECT DefinitionId, Code, Name FROM dbo.DEFINITIONS WHERE RecordType = ? "
                                                "AND RecStat = 1 ORDER BY DefinitionId"),
                           {kind});
        while (q.next())
            list.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()});
        return list;
    }

    void loadCompanies()
    {
        QSqlQuery q = exec(m_db, QStringLiteral("SELECT CustomerId, VatoffCommissionRate FROM dbo.CUSTOMERS "
                                                "WHERE RecStat = 1 AND IsVatoffCustomer = 1 ORDER BY CustomerId"));
        QList<Company> companies;
        while (q.next())
            companies.append({q.value(0).toInt(), Decimal::fromDouble(q.value(1).toDouble(), 2), {}, {}, {}});
        for (Company &company : companies) {
            QSqlQuery shops = exec(m_db, QStringLiteral("SELECT ShopId, ShopCode FROM dbo.CUSTOMER_SHOPS WHERE CustomerId = ? AND "
                                                        "RecStat = 1 ORDER BY ShopId"),
                                   {company.id});
            while (shops.next()) {
                company.shops.append(shops.value(0).toInt());
                // A shop without a code gets the series "V", so all such shops of a company share
                // one numbering.
                company.shopCodes.append(shops.value(1).toString().isEmpty() ? QStringLiteral("V") : shops.value(1).toString());
            }
            QSqlQuery products = exec(m_db,
                                      QStringLiteral("SELECT P.ProductId, P.ProductCode, P.ProductName, P.ProductShortName, P.ProductGtip, "
                                                     "P.ProductUnitId, P.ProductVatRate, P.ProductSpecialVatRate, COALESCE(G.Code, '') "
                                                     "FROM dbo.VATOFF_PRODUCTS P LEFT JOIN dbo.DEFINITIONS G ON G.DefinitionId = "
                                                     "P.ProductGroupId WHERE P.CustomerId = ? AND P.RecStat = 1 ORDER BY P.ProductId"),
                                      {company.id});
            while (products.next()) {
                Product p;
                p.id = products.value(0).toInt();
                p.code = products.value(1).toString();
                p.name = products.value(2).toString();
                p.shortName = products.value(3).toString();
                p.gtip = products.value(4).toString();
                p.unitId = products.value(5).toInt();
                p.vatRate = products.value(6).toInt();
                p.specialVatRate = products.value(7).toInt();
                p.groupCode = products.value(8).toString();
                company.products.append(p);
            }
            // Dropping companies without a shop or product guarantees that pick() and between() in
            // addInvoice never meet an empty list.
            if (!company.shops.isEmpty() && !company.products.isEmpty())
                m_companies.append(company);
        }
    }

    void loadCurrencies()
    {
        // Today's rate of each currency; the demo keeps a month of rates.
        static const QHash<QString, double> fallback = {{"USD", 32.40}, {"EUR", 35.10}, {"GBP", 41.20}};
        // TL keeps the rate 1 and skips the query.
        for (const Definition &currency : definitions(tdDoviz)) {
            Decimal rate = Decimal::fromInt(1);
            if (currency.code != QLatin1String("TL")) {
                QSqlQuery q = exec(m_db, QStringLiteral("SELECT CurrencyRate FROM dbo.CURRENCY_RATES WHERE CurrencyId = ? "
                                                        "ORDER BY RateDate DESC LIMIT 1"),
                                   {currency.id});
                // With no stored rate, the fallback is used. A code missing from the fallback
                // yields 0 and, like a non-positive stored rate, skips the currency entirely, so
                // its payments are made in TL.
                const double value = q.next() ? q.value(0).toDouble() : fallback.value(currency.code);
                if (value <= 0)
                    continue;
                rate = Decimal::fromDouble(value, 4);
            }
            m_currencies.insert(currency.code, {currency.id, currency.code, rate});
        }
    }

    // Numbers go on after the highest one of each company and series, and
    // the volume's summaries are reused when it grows.
    void loadNumbersAndSummaries()
    {
        // The CAST compares the numbers as integers, so 10 ranks above 9. The maximum per company
        // and series seeds m_lastNumbers.
        QSqlQuery q = exec(m_db, QStringLiteral("SELECT CustomerId, InvoiceSerial, MAX(CAST(InvoiceNo AS INTEGER)) "
                                                "FROM dbo.INVOICE_VATOFF_MASTER GROUP BY CustomerId, InvoiceSerial"));
        while (q.next())
            m_lastNumbers.insert(numberKey(q.value(0).toInt(), q.value(1).toString()), q.value(2).toLongLong());
        q = exec(m_db, QStringLiteral("SELECT CompendiumId, CompendiumNo, CompendiumDate, CustomerId FROM dbo.COMPENDIUM "
                                      "WHERE CreatedBy = ? AND CompendiumType = 1 AND RecStat = 1"),
                 {QString::fromLatin1(DemoVolume::kVolumeCreator)});
        // A summary is dated on the first day of the month after the one it covers, so stepping
        // back one month gives the covered month, the key that summaryFor looks up.
        while (q.next())
            m_summaries.insert(summaryKey(q.value(3).toInt(), Store::dateFromText(q.value(2).toString()).addMonths(-1)),
                               {q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString()});
        // The highest number over all summaries, not only the volume's, so new summary numbers
        // never repeat one already stored.
        q = exec(m_db, QStringLiteral("SELECT COALESCE(MAX(CompendiumNo), 0) FROM dbo.COMPENDIUM"));
        m_lastSummaryNo = q.next() ? q.value(0).toLongLong() : 0;
    }

    // "company/series", e.g. company 12 with series V gives "12/V".
    static QString numberKey(int company, const QString &serial) { return QString::number(company) + QLatin1Char('/') + serial; }
    // "company/yyyy-MM" of the covered month, matching the keys built in loadNumbersAndSummaries.
    static QString summaryKey(int company, const QDate &month)
    {
        return QString::number(company) + QLatin1Char('/') + month.toString(QStringLiteral("yyyy-MM"));
    }

    // --- random choices ---

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    // chance(30) is true for rolls 1 to 30 of the 100 possible.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // The list must hold at least one element.
    template <typename T> const T &pick(const QList<T> &list) { return list.at(between(0, int(list.size()) - 1)); }
    QString pickText(const QList<const char *> &list) { return QString::fromUtf8(pick(list)); }

    // Weighted draw. With weights 25, 20, 12, 12, 11, 10, 10, a roll of 30 leaves 5 after the
    // first nation and -15 after the second, so the second nation is chosen.
    const Nation &pickNation()
    {
        int total = 0;
        for (const Nation *nation : m_nations)
            total += nation->weight;
        int roll = between(1, total);
        for (const Nation *nation : m_nations) {
            roll -= nation->weight;
            if (roll <= 0)
                return *nation;
        }
        // Not reached while the roll stays within the total of the same weights; it keeps every
        // path returning a nation.
        return *m_nations.constLast();
    }

    // Any digit, leading zeros included, so the text keeps exactly count characters.
    QString digits(int count)
    {
        QString text;
        for (int i = 0; i < count; ++i)
            text += QLatin1Char(char('0' + between(0, 9)));
        return text;
    }

    // --- one invoice ---

    struct Line
    {
        // Points into the company's product list in m_companies, which does not change while an
        // invoice is written.
        const Product *product;
        VatoffLineAmounts amounts;
    };

    // Two to four lines, each a random product of the company; the same product may appear more
    // than once. Prices follow the product's group and are scaled down for the invoice's age.
    QList<Line> lines(const Company &company, int daysAgo)
    {
        QList<Line> result;
        const int count = between(2, 4);
        // Prices two years back were lower: about 45 % less than today's.
        const double yearsBack = daysAgo / 365.0;
        // E.g. 365 days back gives 1 / 1.35 ≈ 0.7407; the oldest invoices, 729 days back, give
        // about 0.589.
        const double priceLevel = 1.0 / (1.0 + 0.35 * yearsBack);
        for (int i = 0; i < count; ++i) {
            const Product &product = pick(company.products);
            const auto [low, high] = priceRange(product.groupCode);
            // Whole tens of kuruş, so that 10 % and 20 % of any amount are whole kuruş.
            qint64 lira = qint64(between(low, high) * priceLevel / 50.0 + 0.5) * 50;
            // At least 50 lira, in kuruş; on 30 % of lines ten kuruş come off, so 7,400.00 becomes
            // 7,399.90.
            qint64 kurus = qMax<qint64>(lira, 50) * 100;
            if (chance(30))
                kurus -= 10;
            // HAL lines always hold 1. Other lines hold 1 on 70 %, 2 on 21 % (70 % of the rest)
            // and 3 on the remaining 9 %.
            const int quantity = product.groupCode == QLatin1String("HAL") ? 1 : chance(70) ? 1 : chance(70) ? 2 : 3;
            result.append({&product,
                           {Decimal::fromInt(quantity), Decimal::fromMinorUnits(kurus, 2), product.vatRate, product.specialVatRate}});
        }
        return result;
    }

    // TL is always 1. For other currencies, today's rate is scaled down for age: 365 days back
    // gives 32.40 / 1.45 ≈ 22.3448, kept to four places.
    Decimal rateOn(const Currency &currency, int daysAgo) const
    {
        if (currency.code == QLatin1String("TL"))
            return Decimal::fromInt(1);
        // The lira lost about a third of its value a year over these two years.
        const double factor = 1.0 / (1.0 + 0.45 * daysAgo / 365.0);
        return Decimal::fromDouble(currency.rateToday.toDouble() * factor, 4);
    }

    // The amount in a currency for lira at a rate, half up to kuruş.
    static Decimal inCurrency(const Decimal &lira, const Decimal &rate)
    {
        // The result is kurus × 10000 / rateUnits rounded half up, with doubled numerator and
        // denominator adding one half. E.g. 1,000.00 lira at 32.4000 gives 100000 and 324000, then
        // 2,000,324,000 / 648,000 = 3086, so 30.86.
        const qint64 kurus = lira.minorUnits(2);
        const qint64 rateUnits = rate.minorUnits(4);
        return Decimal::fromMinorUnits((2 * kurus * 10000 + rateUnits) / (2 * rateUnits), 2);
    }

    // Returns the company's summary for the covered month, inserting a new one into COMPENDIUM the
    // first time a month is needed within this fill or earlier volume fills.
    const Summary &summaryFor(const Company &company, const QDate &month)
    {
        const QString key = summaryKey(company.id, month);
        auto found = m_summaries.find(key);
        if (found != m_summaries.end())
            return *found;
        // Issued on the first day of the next month, payable within a month.
        const QDate issued = QDate(month.year(), month.month(), 1).addMonths(1);
        // Each new summary takes the next number after the highest found at load time, and expires
        // one month after it is issued.
        Summary summary{documentKey(QDateTime(issued, QTime(9, 0))), ++m_lastSummaryNo,
                        Store::dateText(issued) + QStringLiteral(" 00:00:00.000")};
        exec(m_db,
             QStringLiteral("INSERT INTO dbo.COMPENDIUM (CompendiumId, CompendiumNo, CompendiumDate, CustomerId, ExpiryDate, "
                            "CompendiumType, CommissionRate, CommissionType, CreatedBy, CreateDate) VALUES (?,?,?,?,?,1,?,-1,?,?)"),
             {summary.id, summary.number, summary.date, company.id, Store::dateText(issued.addMonths(1)) + QStringLiteral(" 00:00:00.000"),
              company.commissionRate.toDouble(), QString::fromLatin1(DemoVolume::kVolumeCreator), Store::nowText()});
        // Returns a reference into the hash; the caller copies it at once, because later inserts
        // may move entries.
        return *m_summaries.insert(key, summary);
    }

    void addInvoice(Insert &master, Insert &lineInsert, Insert &paymentInsert)
    {
        // Each invoice picks a company, then one of its shops, whose code is the invoice series.
        const Company &company = pick(m_companies);
        const int shopIndex = between(0, int(company.shops.size()) - 1);
        const QString serial = company.shopCodes.at(shopIndex);
        // operator[] starts an unseen company and series at 0, so its first invoice is number 1,
        // and each later one adds 1.
        const qint64 number = ++m_lastNumbers[numberKey(company.id, serial)];
        const Nation &nation = pickNation();
        const int nationalityId = m_countries.value(QString::fromUtf8(nation.code));
        const bool goesHome = chance(85);
        // 85 % travel home; the rest go to another weighted draw, which may also land on the home
        // nation.
        const QString destination = goesHome ? QString::fromUtf8(nation.code) : QString::fromUtf8(pickNation().code);

        // Invoices spread over the last 730 days, today included, with departure up to seven days
        // after the invoice.
        const int daysAgo = between(0, 729);
        const QDate invoiceDate = m_today.addDays(-daysAgo);
        const QDate leavingDate = invoiceDate.addDays(between(0, 7));
        // Negative when the departure is still ahead, which keeps such invoices pending.
        const qint64 daysSinceLeaving = leavingDate.daysTo(m_today);

        // Type 0 on 80 %, type 2 on 12 % (60 % of the rest) and type 1 on 8 %.
        const int transportType = chance(80) ? 0 : chance(60) ? 2 : 1;
        // Types 1 and 2 use airlines when their own carrier list is empty, so pick() always gets a
        // non-empty list.
        const QList<Definition> &carriers = transportType == 0 || (transportType == 1 && m_shipping.isEmpty())
                                                    || (transportType == 2 && m_road.isEmpty())
                                                ? m_airlines
                                            : transportType == 1 ? m_shipping
                                                                 : m_road;
        const Definition &carrier = pick(carriers);
        const Definition &gate = pick(m_gates);
        const bool withAgency = !m_agencies.isEmpty() && chance(35);

        // State: customs answer only after the tourist left; refusals give a reason.
        QString approved = Approval::Pending;
        // Only tourists who left more than three days ago have an answer. Of them, rolls 1–82 are
        // approved, 83–90 refused and 91–100 stay pending.
        if (daysSinceLeaving > 3) {
            const int roll = between(1, 100);
            approved = roll <= 82 ? QString(Approval::Approved) : roll <= 90 ? QString(Approval::Rejected) : QString(Approval::Pending);
        }
        // Answered invoices are always printed; pending ones on 85 %.
        const bool printed = approved != Approval::Pending || chance(85);
        // At most two days after departure, and departure is over three days back, so an approval
        // date never lies after today.
        const QDate approveDate = approved == Approval::Pending ? QDate() : leavingDate.addDays(between(0, 2));
        // Approval numbers are unique: the invoice's place in the volume ends them.
        ++m_ordinal;
        // Gate code, the approval's two-digit year, "H", then the ordinal padded to at least seven
        // digits; only approved invoices carry one.
        const QString approveNo = approved == Approval::Approved
                                      ? gate.code + approveDate.toString(QStringLiteral("yy")) + QStringLiteral("H%1").arg(m_ordinal, 7, 10, QLatin1Char('0'))
                                      : QString();
        // Refusals take a random reason name when any reasons are defined, otherwise none.
        const QString reason = approved == Approval::Rejected && !m_reasons.isEmpty() ? pick(m_reasons).name : QString();

        // Created between 09:00 and 19:00 on the invoice date; the key's time part follows from
        // it.
        const QDateTime created(invoiceDate, QTime(9, 0).addSecs(between(0, 36000)));
        const QString id = documentKey(created);
        const QList<Line> invoiceLines = lines(company, daysAgo);
        QList<VatoffLineAmounts> amounts;
        for (const Line &l : invoiceLines)
            amounts.append(l.amounts);
        const VatoffTotals totals = vatoffTotals(amounts);
        // The master's commission is taken on this rounded subtotal.
        const Decimal subTotal = totals.subTotal.rounded(2);

        // Approved invoices of months that are over are mostly in their company's summary.
        const QDate thisMonth(m_today.year(), m_today.month(), 1);
        // The month after the approval must lie before the current month. An approval last month
        // therefore stays unlinked, while one two months back, whose summary is already issued, is
        // linked on 75 %.
        const bool linked = approved == Approval::Approved
                            && QDate(approveDate.year(), approveDate.month(), 1).addMonths(1) < thisMonth && chance(75);
        Summary summary;
        Decimal commission;
        if (linked) {
            summary = summaryFor(company, QDate(approveDate.year(), approveDate.month(), 1));
            // The rate is a percentage: 8,000.00 at 12.50 gives 8,000.00 × 12.50 × 0.01 =
            // 1,000.00. Unlinked invoices keep a zero commission.
            commission = (subTotal * company.commissionRate * Decimal::fromMinorUnits(1, 2)).rounded(2);
        }

        // Unlinked invoices store this fixed text as their summary date instead of an empty one.
        const QString noDateTime = QStringLiteral("1899-12-30 00:00:00.000");
        // Numbers without leading zeros, as the service keeps those entered.
        master.run(QVariantList{id, Store::dateText(invoiceDate), serial, QString::number(number),
                    chance(30) ? QStringLiteral("REF") + digits(8) : QString(),
                    chance(20) ? QStringLiteral("E28011600000") + digits(12) : QString(), pickText(kStaff),
                    chance(10) ? pickText(kNotes) : QString(),
                    pickText(nation.firstNames) + QLatin1Char(' ') + pickText(nation.lastNames), nationalityId,
                    QString::fromUtf8(nation.passportPrefix) + digits(nation.passportDigits),
                    QStringLiteral("%1 %2, %3").arg(QString::fromUtf8(nation.street)).arg(between(1, 240)).arg(pickText(nation.cities)),
                    QString::fromUtf8(nation.phone) + QLatin1Char(' ') + digits(7), chance(70) ? pickText(kHotels) : QString(),
                    gate.id, m_countries.value(destination), cityOf(destination), Store::dateText(leavingDate),
                    QStringLiteral("%1:%2").arg(between(0, 23), 2, 10, QLatin1Char('0')).arg(between(0, 11) * 5, 2, 10, QLatin1Char('0')),
                    transportType, carrier.id, carrier.code + QString::number(between(100, 2999)),
                    withAgency ? pick(m_agencies).id : 0, withAgency ? pickText(kStaff) : QString(),
                    Flag::yesNo(printed), printed ? between(1, 2) : 0,
                    printed ? QStringLiteral("MAGAZA") : QString(),
                    printed ? Store::dateText(invoiceDate) + QStringLiteral(" 00:00:00.000") : QString(), approved,
                    approveDate.isValid() ? Store::dateText(approveDate) : QString(), approveNo, reason,
                    approveDate.isValid() ? QStringLiteral("GUMRUK") : QString(), company.id, company.shops.at(shopIndex),
                    approveDate.isValid() && !m_assistants.isEmpty() ? pick(m_assistants).id : 0, linked ? summary.id : QString(),
                    Flag::yesNo(linked), linked ? summary.date : noDateTime,
                    linked ? QString::number(summary.number) : QString(), linked ? company.commissionRate.toDouble() : 0.0,
                    commission.toDouble(), QString::fromLatin1(DemoVolume::kVolumeCreator), Store::dateTimeText(created)}
                   + optional({totals.subTotal.rounded(2).toDouble(), totals.vatTotal.rounded(2).toDouble(),
                               totals.specialVatTotal.rounded(2).toDouble(), totals.grandTotal().rounded(2).toDouble(),
                               approveDate.isValid() ? Store::dateTimeText(QDateTime(approveDate, QTime(10, 0).addSecs(between(0, 28800))))
                                                     : QString()}));

        // Lines are numbered from 1 and share the master's id.
        int lineNo = 0;
        for (const Line &l : invoiceLines) {
            const Decimal lineTotal = vatoffLineTotal(l.amounts);
            const Product &p = *l.product;
            // ProductNameOrginal receives the same name as ProductName; the line total keeps six
            // places and the VAT comes from lineTotal.percent with the product's rate.
            QVariantList values{id, ++lineNo, p.id, p.code, p.name, p.name, p.shortName, p.gtip, l.amounts.quantity.rounded(2).toDouble(),
                                p.unitId, l.amounts.unitPrice.rounded(4).toDouble(), p.vatRate, p.specialVatRate,
                                lineTotal.rounded(6).toDouble(), lineTotal.percent(p.vatRate).toDouble()};
            if (m_withLineSpecialVat)
                values.append(lineTotal.percent(p.specialVatRate).toDouble());
            lineInsert.run(values);
        }

        const Decimal grandTotal = totals.grandTotal().rounded(2);
        const QString currencyCode = chance(25) ? QStringLiteral("TL") : QString::fromUtf8(nation.currency);
        // TL is guaranteed by load(), so the fallback always finds a currency.
        const Currency &currency = m_currencies.contains(currencyCode) ? m_currencies[currencyCode] : m_currencies[QStringLiteral("TL")];
        // The rate follows the invoice's age, not the payment day.
        const Decimal rate = rateOn(currency, daysAgo);
        // The tourist pays the total in the currency, to the cent; its lira is
        // that amount at the rate.
        const Decimal amount = inCurrency(grandTotal, rate);
        // The lira equivalent is the rounded amount times the rate, so it can differ by a few
        // kuruş from the total: 30.86 at 32.40 gives 999.86 against 1,000.00.
        paymentInsert.run({id, amount.toDouble(), currency.id, rate.toDouble(), (amount * rate).rounded(2).toDouble(),
                           pick(m_paymentTypes).id});
    }

    // The values of the optional master columns the store has, in their order.
    QVariantList optional(const QVariantList &values) const
    {
        QVariantList present;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (m_withMaster.at(i))
                present.append(values.at(i));
        }
        return present;
    }

    // A document key as the service gives them: the creation time in
    // milliseconds, then 80 random bits, 32 hexadecimal digits.
    QString documentKey(const QDateTime &created)
    {
        // 48 bits of milliseconds make 12 hex digits, and two 40-bit random parts make 10 each, so
        // 32 digits in all. Keys made later sort after earlier ones whenever their times differ.
        const quint64 millis = quint64(created.toMSecsSinceEpoch()) & 0xFFFFFFFFFFFFull;
        // Each std::mt19937 call yields 32 bits; two calls give 64 bits, cut to 40.
        const quint64 high = ((quint64(m_random()) << 32) | m_random()) & 0xFFFFFFFFFFull;
        const quint64 low = ((quint64(m_random()) << 32) | m_random()) & 0xFFFFFFFFFFull;
        return (QStringLiteral("%1").arg(millis, 12, 16, QLatin1Char('0')) + QStringLiteral("%1").arg(high, 10, 16, QLatin1Char('0'))
                + QStringLiteral("%1").arg(low, 10, 16, QLatin1Char('0')))
            .toUpper();
    }

    // A random city of the nation with this code; destinations always come from a nation code, so
    // the empty result occurs only for other codes.
    QString cityOf(const QString &countryCode)
    {
        for (const Nation &nation : nations()) {
            if (countryCode == QLatin1String(nation.code))
                return pickText(nation.cities);
        }
        return QString();
    }

    QSqlDatabase m_db;
    qint64 m_ordinal; // the volume's invoices so far, this one included
    // Parallel to the optional master columns; filled by add().
    QList<bool> m_withMaster;
    bool m_withLineSpecialVat = false;
    std::mt19937 m_random;
    QDate m_today;
    // Holds only companies with shops and products; addInvoice keeps pointers into the products of
    // these entries.
    QList<Company> m_companies;
    QList<Definition> m_gates, m_airlines, m_shipping, m_road, m_agencies, m_paymentTypes, m_reasons, m_assistants;
    QHash<QString, int> m_countries; // code → definition id
    QList<const Nation *> m_nations;
    QHash<QString, Currency> m_currencies;
    // Keyed by numberKey; holds the last number used, not the next one.
    QHash<QString, qint64> m_lastNumbers;
    // Keyed by summaryKey of the covered month.
    QHash<QString, Summary> m_summaries;
    // Highest summary number so far; summaryFor increments it before use.
    qint64 m_lastSummaryNo = 0;
};

} // namespace

// Counts only invoices created by the volume's creator, so invoices of the demo's own data never
// count toward the target.
qint64 DemoVolume::count(QSqlDatabase db)
{
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT COUNT(*) FROM dbo.INVOICE_VATOFF_MASTER WHERE CreatedBy = ?"),
                           {QString::fromLatin1(kVolumeCreator)});
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Returns true with *added left at 0 when the target is already met. Otherwise the whole shortfall
// is written in one transaction: on success *added is target − present, and on a ServiceFault
// nothing is committed, *error gets the message and false is returned.
bool DemoVolume::fill(QSqlDatabase db, qint64 target, QString *error, qint64 *added)
{
    if (added)
        *added = 0;
    QSqlQuery cache(db);
    try {
        const qint64 present = count(db);
        if (present >= target)
            return true;
        // A larger page cache for the length of the fill: the invoices' keys
        // come in random order, and every list index takes each invoice.
        cache.exec(QStringLiteral("PRAGMA dbo.cache_size"));
        // Remembers the current setting so the guard can restore it; an invalid value means
        // nothing is restored.
        const QVariant pages = cache.next() ? cache.value(0) : QVariant();
        cache.finish();
        // A negative cache_size in SQLite counts kibibytes, here 262,144 KiB, i.e. 256 MiB.
        cache.exec(QStringLiteral("PRAGMA dbo.cache_size = -262144"));
        // Declared before the transaction, so it runs after the transaction object is destroyed,
        // both on return and when a fault unwinds.
        const auto restoreCache = qScopeGuard([&] {
            if (pages.isValid())
                cache.exec(QStringLiteral("PRAGMA dbo.cache_size = %1").arg(pages.toLongLong()));
        });
        StoreTransaction transaction(db);
        Filler filler(db, present);
        filler.load();
        filler.add(target - present);
        // A failed commit is reported through the same fault path as a failed statement, so *added
        // stays 0.
        if (!transaction.commit())
            throw ServiceFault(QStringLiteral("Demo hacmi kaydedilemedi"));
        if (added)
            *added = target - present;
        // The planner learns how the invoices spread over companies and shops
        // (so a company's list ordered by a name walks that name's index), and
        // the fill's journal goes back into the file.
        cache.exec(QStringLiteral("ANALYZE dbo.INVOICE_VATOFF_MASTER"));
        // The TRUNCATE checkpoint writes the journal into the database file and empties it.
        cache.exec(QStringLiteral("PRAGMA dbo.wal_checkpoint(TRUNCATE)"));
        return true;
    } catch (const ServiceFault &fault) {
        if (error)
            *error = fault.message();
        return false;
    }
}
