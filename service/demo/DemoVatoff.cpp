/*
 * Writes demo VAT-off invoices for every active VAT-off customer that has both shops and products,
 * then gathers older approved invoices into monthly summaries with a commission. fill builds a
 * Filler, whose constructor prepares the master, detail and payment inserts; run loads the lookup
 * tables and each company's shops and products, then calls invoices and summaries for each company
 * in turn. invoices fills a month-keyed map that summaries reads afterwards. A single seeded
 * generator, the approval counter and the loaded lookups are shared by all companies, so the order
 * of random draws shapes every value written.
 */
#include "DemoVatoff.h"

#include "Money.h"
#include "ServiceFault.h"
#include "store/Store.h"
#include "VatoffHandlers.h"
#include "VelstorEnums.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

namespace {

// Invoices spread evenly from kDaysBack days ago up to today; with 100 invoices the spacing works
// out to about 1.8 days.
constexpr int kInvoicesPerCompany = 100;
constexpr int kDaysBack = 180;

// Fixed traveller profile for invoices. country is looked up by code in m_countries, and
// passportPrefix is put in front of a random seven-digit number to form the passport id.
struct Tourist
{
    const char *name;
    const char *country; // country definition code
    const char *passportPrefix;
    const char *city;
    const char *hotel;
    const char *telephone;
};

const Tourist kTourists[] = {
    {"HANS MÜLLER", "DE", "C4F", "BERLİN", "PERA PALACE HOTEL", "+49 30 5550 1234"},
    {"ANNA SCHMIDT", "DE", "C7K", "MÜNİH", "SWISSÔTEL THE BOSPHORUS", "+49 89 5550 9876"},
    {"MEHMET YILDIRIM", "DE", "C5G", "KÖLN", "DİVAN İSTANBUL", "+49 221 555 0110"},
    {"JOHN SMITH", "GB", "53", "LONDRA", "CONRAD İSTANBUL", "+44 20 7946 0018"},
    {"EMILY CLARKE", "GB", "54", "MANCHESTER", "RİXOS PERA", "+44 161 496 0123"},
    {"AYŞE KAPLAN", "GB", "55", "BİRMİNGHAM", "HİLTON İZMİR", "+44 121 496 0456"},
    {"OLGA IVANOVA", "RU", "75", "MOSKOVA", "TİTANİC CİTY TAKSİM", "+7 495 555 0142"},
    {"DMITRY SOKOLOV", "RU", "76", "SANKT PETERSBURG", "RİXOS DOWNTOWN ANTALYA", "+7 812 555 0199"},
    {"ABDULLAH AL-QAHTANI", "SA", "K0", "RİYAD", "RAFFLES İSTANBUL", "+966 11 555 0101"},
    {"FATIMAH AL-HARBI", "SA", "K1", "CİDDE", "FOUR SEASONS SULTANAHMET", "+966 12 555 0177"},
    {"REZA AHMADI", "IR", "P9", "TAHRAN", "HİLTON İSTANBUL BOMONTİ", "+98 21 5555 0123"},
    {"LEYLA MAMMADOVA", "AZ", "C1", "BAKÜ", "SHERATON İSTANBUL", "+994 12 555 0155"},
    {"MICHAEL JOHNSON", "US", "56", "NEW YORK", "ÇIRAĞAN PALACE KEMPİNSKİ", "+1 212 555 0147"},
    {"SARAH WILLIAMS", "US", "57", "CHICAGO", "THE MARMARA TAKSİM", "+1 312 555 0183"},
};

// Names are drawn uniformly from these lists: the Representer column, the guide name when an
// agency is set, and a note added to a line's name.
const char *const kRepresenters[] = {"ALİ VURAL", "SEDA ÖZKAN", "EMRE TAŞ", "GİZEM AKSOY"};
const char *const kGuides[] = {"KEREM DEMİRCİ", "NESLİHAN ERDEM", "YUSUF KARA"};
const char *const kLineNotes[] = {"BEDEN: M", "RENK: SİYAH", "HEDİYE PAKETİ", "BEDEN: L", "14 AYAR"};

// One active product of a company, read in ProductId order. group holds the product group
// definition's code, or '' when the product has no group.
struct Product
{
    int id = 0;
    QString code, name, shortName, gtip, group;
    int unitId = 0, vatRate = 0, specialVatRate = 0;
};

// An active VAT-off customer. commissionRate is a percentage kept at four decimals, and shops and
// products are filled by loadReferences.
struct Company
{
    int id = 0;
    Decimal commissionRate;
    QList<int> shops;
    QList<Product> products;
};

// A priced line, before its amounts go into the totals.
struct Line
{
    // Points into the owning Company's products list, which stays unchanged while invoices run.
    const Product *product = nullptr;
    QString name, note;
    Decimal quantity, unitPrice;
};

// An approved invoice a monthly summary may take.
struct Summarisable
{
    QString id;
    Decimal base;        // sub-total less the lines without VAT
};

// Used by execute on every bound value, so only a null QString changes; an empty or non-null
// string passes through as it is.
QVariant bindable(const QVariant &value)
{
    // Records carry "no text" as a null string; the columns hold ''.
    return value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
}

// Binds by position, so values must be in the same order as the columns given to insertSql. Any
// failed exec throws ServiceFault and stops the whole fill.
void execute(QSqlQuery &q, const QVariantList &values)
{
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, bindable(values.at(i)));
    if (!q.exec())
        throw ServiceFault(QStringLiteral("Vatoff demo verisi yazılamadı: %1").arg(q.lastError().text()));
}

QSqlQuery prepared(QSqlDatabase db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw ServiceFault(QStringLiteral("Vatoff demo verisi hazırlanamadı: %1").arg(q.lastError().text()));
    return q;
}

// For example, table "dbo.X" with columns A and B gives "INSERT INTO dbo.X (A, B) VALUES (?, ?)".
QString insertSql(const char *table, const QStringList &columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), columns.join(QStringLiteral(", ")), QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", ")));
}

// Order must match the value list built in invoices one for one; adding a column here needs a
// value at the same place there.
const QStringList kMasterColumns = {
    QStringLiteral("InvoiceId"), QStringLiteral("InvoiceDate"), QStringLiteral("InvoiceSerial"), QStringLiteral("InvoiceNo"),
    QStringLiteral("ReferenceNo"), QStringLiteral("RFIDId"), QStringLiteral("Representer"), QStringLiteral("Note"),
    QStringLiteral("TouristNameSurname"), QStringLiteral("TouristNationalityId"), QStringLiteral("TouristPassportId"),
    QStringLiteral("TouristAdress"), QStringLiteral("TouristTelephone"), QStringLiteral("TouristHotelName"), QStringLiteral("CustomId"),
    QStringLiteral("DestinationCountryId"), QStringLiteral("DestinationCityName"), QStringLiteral("LeavingDate"),
    QStringLiteral("LeavingTime"), QStringLiteral("TransportTypeId"), QStringLiteral("TransportCompanyId"),
    QStringLiteral("TransportCompanyJourneyNo"), QStringLiteral("TouristAgencyId"), QStringLiteral("TouristGuideName"),
    QStringLiteral("InvoiceNote"), QStringLiteral("InvoicePrinted"), QStringLiteral("InvoicePrintedCount"),
    QStringLiteral("InvoicePrintedBy"), QStringLiteral("InvoicePrintDate"), QStringLiteral("InvoiceApproved"),
    QStringLiteral("InvoiceApproveDate"), QStringLiteral("InvoiceApproveNo"), QStringLiteral("InvoiceApproveStatus"),
    QStringLiteral("InvoiceApprovedBy"), QStringLiteral("InvoiceApprovedAt"), QStringLiteral("CustomerId"), QStringLiteral("ShopId"),
    QStringLiteral("CustomerAssistentId"), QStringLiteral("InvoiceTotal"), QStringLiteral("InvoiceVatTotal"),
    QStringLiteral("InvoiceSpecialVatTotal"), QStringLiteral("InvoiceGrandTotal"), QStringLiteral("CreatedBy"),
    QStringLiteral("CreateDate")};

class Filler
{
public:
    // The three inserts are prepared once and reused for every row, so a bad statement throws
    // before any invoice is written.
    explicit Filler(QSqlDatabase db)
        : m_db(db)
        , m_rng(20240611)
        , m_master(prepared(db, insertSql("dbo.INVOICE_VATOFF_MASTER", kMasterColumns)))
        , m_detail(prepared(db, insertSql("dbo.INVOICE_VATOFF_DETAIL",
                                          {QStringLiteral("InvoiceId"), QStringLiteral("LineNo"), QStringLiteral("ProductId"),
                                           QStringLiteral("ProductCode"), QStringLiteral("ProductName"),
                                           QStringLiteral("ProductNameOrginal"), QStringLiteral("ProductNote"),
                                           QStringLiteral("ProductShortName"), QStringLiteral("ProductGtip"), QStringLiteral("Quantity"),
                                           QStringLiteral("UnitId"), QStringLiteral("UnitPrice"), QStringLiteral("VatRate"),
                                           QStringLiteral("SpecialVatRate"), QStringLiteral("LineTotal"), QStringLiteral("LineVAT"),
                                           QStringLiteral("LineSpecialVAT")})))
        , m_payment(prepared(db, insertSql("dbo.INVOICE_VATOFF_PAYMENT",
                                           {QStringLiteral("InvoiceId"), QStringLiteral("PaymentAmount"), QStringLiteral("CurrencyId"),
                                            QStringLiteral("CurrencyRate"), QStringLiteral("LocalCurrencyEquivalent"),
                                            QStringLiteral("PaymentTypeId")})))
    {
    }

    // A company with no shops or no products is skipped, because pick and pickFrom need a
    // non-empty range. byMonth is rebuilt per company so each summary holds one company's invoices
    // only.
    void run()
    {
        loadReferences();
        for (Company &company : m_companies) {
            if (company.shops.isEmpty() || company.products.isEmpty())
                continue;
            QHash<QString, QList<Summarisable>> byMonth;
            invoices(company, &byMonth);
            summaries(company, byMonth);
        }
    }

private:
    // Ordered by id so that the same store gives the same list, and so the same picks, on every
    // run.
    QList<int> definitionIds(int kind)
    {
        QList<int> ids;
        QSqlQuery q = runQuery(m_db, QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND RecStat = 1 "
                                                    "ORDER BY DefinitionId"),
                               {kind});
        while (q.next())
            ids.append(q.value(0).toInt());
        return ids;
    }

    // Keyed by Code. When two active rows share a code, the later row replaces the earlier one.
    QHash<QString, int> definitionsByCode(int kind)
    {
        QHash<QString, int> ids;
        QSqlQuery q = runQuery(m_db, QStringLiteral("SELECT Code, DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND RecStat = 1"),
                               {kind});
        while (q.next())
            ids.insert(q.value(0).toString(), q.value(1).toInt());
        return ids;
    }

    void loadReferences()
    {
        m_countries = definitionsByCode(tdUlke);
        m_gates = definitionsByCode(tdGumruk);
        // Indexed by transport type (0, 1, 2), matching gatesByType in invoices.
        m_carriers = {definitionIds(tdHavaYolu), definitionIds(tdDenizYolu), definitionIds(tdKaraYolu)};
        m_agencies = definitionIds(tdTurizmAcente);
        m_assistants = definitionIds(tdGumrukAsistani);
        m_paymentTypes = definitionsByCode(tdOdemeTipi);
        m_currencies = definitionsByCode(tdDoviz);
        QSqlQuery reasons = runQuery(m_db, QStringLiteral("SELECT Name FROM dbo.DEFINITIONS WHERE RecordType = ? AND RecStat = 1"),
                                     {int(tdVatoffRedSebebi)});
        while (reasons.next())
            m_reasons.append(reasons.value(0).toString());
        // Each currency gets its most recent rate at four decimals, or 1 when no rate row exists.
        for (auto it = m_currencies.cbegin(); it != m_currencies.cend(); ++it) {
            QSqlQuery rate = runQuery(m_db, QStringLiteral("SELECT CurrencyRate FROM dbo.CURRENCY_RATES WHERE CurrencyId = ? "
                                                           "ORDER BY RateDate DESC LIMIT 1"),
                                      {it.value()});
            m_rates.insert(it.key(), rate.next() ? Decimal::fromDouble(rate.value(0).toDouble(), 4) : Decimal::fromInt(1));
        }

        QSqlQuery companies = runQuery(m_db, QStringLiteral("SELECT CustomerId, VatoffCommissionRate FROM dbo.CUSTOMERS "
                                                            "WHERE IsVatoffCustomer = 1 AND RecStat = 1 ORDER BY CustomerId"));
        while (companies.next())
            m_companies.append({companies.value(0).toInt(), Decimal::fromDouble(companies.value(1).toDouble(), 4), {}, {}});
        for (Company &company : m_companies) {
            QSqlQuery shops = runQuery(m_db, QStringLiteral("SELECT ShopId FROM dbo.CUSTOMER_SHOPS WHERE CustomerId = ? AND RecStat = 1 "
                                                            "ORDER BY ShopId"),
                                       {company.id});
            while (shops.next())
                company.shops.append(shops.value(0).toInt());
            QSqlQuery products = runQuery(m_db,
                                          QStringLiteral("SELECT P.ProductId, P.ProductCode, P.ProductName, P.ProductShortName, P.ProductGtip, "
                                                         "COALESCE(G.Code, ''), P.ProductUnitId, P.ProductVatRate, P.ProductSpecialVatRate "
                                                         "FROM dbo.VATOFF_PRODUCTS P LEFT JOIN dbo.DEFINITIONS G ON G.DefinitionId = P.ProductGroupId "
                                                         "WHERE P.CustomerId = ? AND P.RecStat = 1 ORDER BY P.ProductId"),
                                          {company.id});
            while (products.next())
                company.products.append({products.value(0).toInt(), products.value(1).toString(), products.value(2).toString(),
                                         products.value(3).toString(), products.value(4).toString(), products.value(5).toString(),
                                         products.value(6).toInt(), products.value(7).toInt(), products.value(8).toInt()});
        }
        // Ordered by UserId with insert replacing earlier entries, so each shop maps to its
        // highest-id user.
        QSqlQuery shopUser = runQuery(m_db, QStringLiteral("SELECT UserId, ShopId FROM dbo.USERS WHERE ShopId > 0 ORDER BY UserId"));
        while (shopUser.next())
            m_shopUsers.insert(shopUser.value(1).toInt(), shopUser.value(0).toString());
    }

    // Returns 0 to bound−1; bound must be positive.
    int pick(int bound) { return int(m_rng.bounded(bound)); }
    template <typename T> const T &pickFrom(const QList<T> &list) { return list.at(pick(int(list.size()))); }

    // Realistic prices in lira by product group, in kuruş.
    qint64 priceKurus(const Product &product)
    {
        // Default range for any group not listed below: 1,000 to 9,999 lira.
        qint64 from = 1000, to = 10000;
        if (product.group == QLatin1String("DRI"))
            from = 6000, to = 25000;
        else if (product.group == QLatin1String("MCV"))
            from = 12000, to = 75000;
        else if (product.group == QLatin1String("HAL"))
            from = 15000, to = 120000;
        else if (product.group == QLatin1String("TKS"))
            from = 1500, to = 5000;
        // For example, a product in the widest range with a draw of 12,500 lira gives 1,250,000
        // kuruş, or 1,249,990 (12.499,90) on the one-in-four branch.
        const qint64 lira = from + pick(int(to - from));
        // Mostly round prices, now and then with kuruş ("12.499,90").
        return pick(4) == 0 ? lira * 100 - 10 : lira * 100;
    }

    QList<Line> lines(const Company &company)
    {
        QList<Line> result;
        // One to five lines; products are drawn independently, so the same product can appear on
        // several lines.
        const int count = 1 + pick(5);
        for (int i = 0; i < count; ++i) {
            Line line;
            line.product = &pickFrom(company.products);
            const qint64 price = priceKurus(*line.product);
            // Several pieces of the cheaper goods now and then, one carpet or jewel.
            line.quantity = Decimal::fromInt(price > 2000000 || pick(10) < 7 ? 1 : 1 + pick(3));
            line.unitPrice = Decimal::fromMinorUnits(price, 2);
            line.name = line.product->name;
            if (pick(6) == 0) {
                // The note is stored on its own and is also added to the printed line name, while
                // the detail row keeps the catalogue name separately.
                line.note = QString::fromUtf8(kLineNotes[pick(int(std::size(kLineNotes)))]);
                line.name += QLatin1Char(' ') + line.note;
            }
            result.append(line);
        }
        return result;
    }

    // The decision customs took by the invoice's age: recent ones mostly wait.
    QString decision(int daysAgo)
    {
        // Over 45 days: 72% approved, 13% rejected, 15% pending. Over 10 days: 50/10/40. Ten days
        // or fewer: 15% approved, the rest pending, never rejected.
        const int r = pick(100);
        if (daysAgo > 45)
            return r < 72 ? QString(Approval::Approved) : r < 85 ? QString(Approval::Rejected) : QString(Approval::Pending);
        if (daysAgo > 10)
            return r < 50 ? QString(Approval::Approved) : r < 60 ? QString(Approval::Rejected) : QString(Approval::Pending);
        return r < 15 ? QString(Approval::Approved) : QString(Approval::Pending);
    }

    void invoices(const Company &company, QHash<QString, QList<Summarisable>> *byMonth)
    {
        const QDate today = QDate::currentDate();
        static const QStringList serials = {QStringLiteral("VA"), QStringLiteral("VB"), QStringLiteral("VC"), QStringLiteral("VD")};
        QHash<int, int> nextNumber;
        for (int i = 0; i < kInvoicesPerCompany; ++i) {
            // Integer division: i=0 gives 180 days ago, i=50 gives 180−9000/99 = 90, and i=99
            // gives 0, so the last invoice is dated today.
            const int daysAgo = kDaysBack - i * kDaysBack / (kInvoicesPerCompany - 1);
            const QDate date = today.addDays(-daysAgo);
            const qsizetype shopIndex = pick(int(company.shops.size()));
            const int shop = company.shops.at(shopIndex);
            // The serial follows the shop's position in the company list, cycling through the four
            // serials.
            const QString serial = serials.at(shopIndex % serials.size());
            // Numbers run from 100001 separately for each shop.
            const int number = 100001 + nextNumber[shop]++;
            // Creation time falls between 09:00:00 and 19:59:59 on the invoice date.
            const QDateTime created(date, QTime(9 + pick(11), pick(60), pick(60)));
            const QString id = newDocumentKey(created.toUTC());
            const Tourist &tourist = kTourists[pick(int(std::size(kTourists)))];
            // value returns 0 when the code has no active definition; the same applies to the gate
            // below.
            const int country = m_countries.value(QString::fromLatin1(tourist.country));

            // The exit: mostly by air, some by sea or road, within three days.
            const int transportType = pick(20) < 15 ? 0 : pick(2) == 0 ? 1 : 2;
            // Leaving falls on the invoice day or up to three days later, so it can be after today
            // for the newest invoices.
            const QDate leaving = date.addDays(pick(4));
            static const QList<QList<const char *>> gatesByType = {{"IST", "SAW", "AYT"}, {"KRK"}, {"KPK", "GRB"}};
            const QList<const char *> &gates = gatesByType.at(transportType);
            const int gate = m_gates.value(QString::fromLatin1(gates.at(pick(int(gates.size())))));
            // 0 when no carrier of that type exists.
            const int carrier = m_carriers.at(transportType).isEmpty() ? 0 : pickFrom(m_carriers.at(transportType));
            const bool withAgency = pick(10) < 3 && !m_agencies.isEmpty();

            const QList<Line> invoiceLines = lines(company);
            QList<VatoffLineAmounts> amounts;
            Decimal withoutVat;
            // withoutVat adds up the unrounded totals of lines whose product has VAT rate 0;
            // summaries later takes it away from the sub-total.
            for (const Line &line : invoiceLines) {
                amounts.append({line.quantity, line.unitPrice, line.product->vatRate, line.product->specialVatRate});
                if (line.product->vatRate == 0)
                    withoutVat += vatoffLineTotal(amounts.last());
            }
            const VatoffTotals totals = vatoffTotals(amounts);

            const QString state = decision(daysAgo);
            const bool decided = state != Approval::Pending;
            // Decided invoices are always printed, and pending ones half the time.
            const bool printed = decided || pick(2) == 0;
            // Clamped to today because leaving may be up to three days ahead.
            const QDate approveDate = decided ? qMin(leaving, today) : QDate();
            QString approveNo, reason;
            // Two-digit year of the invoice date, the fixed letters, then the counter shared by
            // all companies, padded to six digits; counter 42 ends in 000042.
            if (state == Approval::Approved)
                approveNo = QStringLiteral("%1GMR%2").arg(date.year() % 100, 2, 10, QLatin1Char('0')).arg(++m_approvalSeq, 6, 10, QLatin1Char('0'));
            else if (state == Approval::Rejected && !m_reasons.isEmpty())
                reason = pickFrom(m_reasons);
            // Falls back to ADMIN when the shop has no user.
            const QString creator = m_shopUsers.value(shop, QStringLiteral("ADMIN"));
            const QString createdText = Store::dateTimeText(created);

            // Elements of a braced list are evaluated left to right, so the draws here happen in
            // column order. Moving or adding an element changes every later random value.
            execute(m_master,
                    {id, Store::dateText(date), serial, QString::number(number), QStringLiteral("REF-%1").arg(number),
                     pick(3) == 0 ? QStringLiteral("E2003412%1").arg(quint32(m_rng.generate()), 8, 16, QLatin1Char('0')).toUpper() : QString(),
                     QString::fromUtf8(kRepresenters[pick(int(std::size(kRepresenters)))]),
                     pick(8) == 0 ? QStringLiteral("MÜŞTERİ KARGO İLE GÖNDERİM İSTEDİ") : QString(), QString::fromUtf8(tourist.name), country,
                     QStringLiteral("%1%2").arg(QLatin1String(tourist.passportPrefix)).arg(1000000 + pick(8999999)),
                     QString::fromUtf8(tourist.city), QString::fromLatin1(tourist.telephone), QString::fromUtf8(tourist.hotel), gate, country,
                     QString::fromUtf8(tourist.city), Store::dateText(leaving),
                     QStringLiteral("%1:%2").arg(6 + pick(17), 2, 10, QLatin1Char('0')).arg(pick(4) * 15, 2, 10, QLatin1Char('0')),
                     transportType, carrier, QStringLiteral("SF%1").arg(100 + pick(900)), withAgency ? pickFrom(m_agencies) : 0,
                     withAgency ? QString::fromUtf8(kGuides[pick(int(std::size(kGuides)))]) : QString(), QString(),
                     Flag::yesNo(printed), printed ? 1 + pick(2) : 0,
                     printed ? creator : QString(), printed ? createdText : QString(), state, Store::dateText(approveDate), approveNo,
                     reason, decided ? QStringLiteral("GUMRUK") : QString(),
                     decided ? Store::dateTimeText(QDateTime(approveDate, QTime(10 + pick(8), pick(60)))) : QString(), company.id, shop,
                     decided && !m_assistants.isEmpty() ? pickFrom(m_assistants) : 0, totals.subTotal.rounded(2).toDouble(),
                     totals.vatTotal.rounded(2).toDouble(), totals.specialVatTotal.rounded(2).toDouble(),
                     totals.grandTotal().rounded(2).toDouble(), creator, createdText});

            // LineNo counts from 1. The VAT columns come from the line total at the product's own
            // rates.
            for (qsizetype l = 0; l < invoiceLines.size(); ++l) {
                const Line &line = invoiceLines.at(l);
                const Decimal lineTotal = vatoffLineTotal(amounts.at(l));
                execute(m_detail,
                        {id, int(l + 1), line.product->id, line.product->code, line.name, line.product->name, line.note,
                         line.product->shortName, line.product->gtip, line.quantity.toDouble(), line.product->unitId,
                         line.unitPrice.toDouble(), line.product->vatRate, line.product->specialVatRate, lineTotal.rounded(6).toDouble(),
                         lineTotal.percent(line.product->vatRate).toDouble(), lineTotal.percent(line.product->specialVatRate).toDouble()});
            }
            // Payments are made against the grand total rounded to kuruş.
            payments(id, totals.grandTotal().rounded(2));

            // Approved invoices of a month long closed go into that month's summary.
            const QDate monthEnd = QDate(date.year(), date.month(), 1).addMonths(1).addDays(-1);
            // Only approved invoices whose month ended 30 or more days before today qualify, and
            // 85% of those are taken.
            if (state == Approval::Approved && monthEnd.daysTo(today) >= 30 && pick(100) < 85)
                (*byMonth)[date.toString(QStringLiteral("yyyy-MM"))].append({id, totals.subTotal.rounded(2) - withoutVat.rounded(2)});
        }
    }

    // The tourist pays in lira or a foreign currency, now and then part in
    // cash and the rest by card in lira.
    void payments(const QString &invoiceId, Decimal grandTotal)
    {
        // Repeated entries act as weights: TL, USD and EUR 2 in 7 each, GBP 1 in 7.
        static const QStringList currencies = {QStringLiteral("TL"), QStringLiteral("TL"), QStringLiteral("USD"), QStringLiteral("USD"),
                                               QStringLiteral("EUR"), QStringLiteral("EUR"), QStringLiteral("GBP")};
        const QString code = pickFrom(currencies);
        // A currency with no loaded rate is converted at 1.
        const Decimal rate = code == QLatin1String("TL") ? Decimal::fromInt(1) : m_rates.value(code, Decimal::fromInt(1));
        Decimal rest = grandTotal;
        // A split happens only for a foreign currency, one time in five.
        if (pick(5) == 0 && code != QLatin1String("TL")) {
            // Half in cash in the currency, the rest by card.
            const Decimal amount = Decimal::fromMinorUnits((grandTotal.minorUnits(2) / 2) * 10000 / rate.minorUnits(4), 2);
            const Decimal local = (amount * rate).rounded(2);
            execute(m_payment, {invoiceId, amount.toDouble(), m_currencies.value(code), rate.toDouble(), local.toDouble(),
                                m_paymentTypes.value(QStringLiteral("NKT"))});
            // The card part takes whatever the cash part's local value leaves, so the two payments
            // add up to exactly the grand total even after truncation.
            rest = rest - local;
            execute(m_payment, {invoiceId, rest.toDouble(), m_currencies.value(QStringLiteral("TL")), 1.0, rest.toDouble(),
                                m_paymentTypes.value(QStringLiteral("KK"))});
            return;
        }
        // Full conversion on the same rule: 300000 kuruş at 30.0000 gives 10000, that is 100.00 in
        // the currency, with a local equivalent of 3,000.00.
        const Decimal amount = code == QLatin1String("TL") ? grandTotal
                                                           : Decimal::fromMinorUnits(grandTotal.minorUnits(2) * 10000 / rate.minorUnits(4), 2);
        execute(m_payment, {invoiceId, amount.toDouble(), m_currencies.value(code), rate.toDouble(), (amount * rate).rounded(2).toDouble(),
                            m_paymentTypes.value(pick(2) == 0 ? QStringLiteral("NKT") : QStringLiteral("KK"))});
    }

    // One type-1 summary per closed month with the approved invoices it took,
    // numbered on from every summary the store already holds.
    void summaries(const Company &company, const QHash<QString, QList<Summarisable>> &byMonth)
    {
        // Months are sorted as yyyy-MM text, which is also calendar order, so summary numbers rise
        // with the month.
        QStringList months = byMonth.keys();
        months.sort();
        for (const QString &month : months) {
            // Read again before each insert, so numbering continues past summaries already in the
            // store, those of earlier companies, and those just inserted.
            QSqlQuery next = runQuery(m_db, QStringLiteral("SELECT COALESCE(MAX(CompendiumNo), 0) + 1 FROM dbo.COMPENDIUM"));
            const int compendiumNo = next.next() ? next.value(0).toInt() : 1;
            // The fifth day of the month after the summarised one; the expiry below is 30 days
            // after that.
            const QDate issued = QDate::fromString(month + QStringLiteral("-01"), QStringLiteral("yyyy-MM-dd")).addMonths(1).addDays(4);
            const QString issuedText = Store::dateText(issued) + QStringLiteral(" 00:00:00.000");
            const QString compendiumId = newDocumentKey(QDateTime(issued, QTime(9, 0)).toUTC());
            runQuery(m_db,
                     QStringLiteral("INSERT INTO dbo.COMPENDIUM (CompendiumId, CompendiumNo, CompendiumDate, CustomerId, ExpiryDate, "
                                    "CompendiumType, CommissionRate, CommissionType, RecStat, AccountancyConnected, CreatedBy, CreateDate) "
                                    "VALUES (?, ?, ?, ?, ?, 1, ?, -1, 1, 'H', 'ADMIN', ?)"),
                     {compendiumId, compendiumNo, issuedText, company.id, Store::dateText(issued.addDays(30)) + QStringLiteral(" 00:00:00.000"),
                      company.commissionRate.toDouble(), issuedText});
            for (const Summarisable &invoice : byMonth.value(month)) {
                // Commission = (sub-total − lines without VAT) × rate %, half up to kuruş.
                const Decimal commission = (invoice.base * company.commissionRate * Decimal::fromMinorUnits(1, 2)).rounded(2);
                // Links each taken invoice to the new summary and stores its commission on the
                // invoice row.
                runQuery(m_db,
                         QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET CompendiumId = ?, CompendiumConnected = 'E', CompendiumDate = ?, "
                                        "CompendiumNo = ?, CommissionRate = ?, CommissionTotal = ? WHERE InvoiceId = ?"),
                         {compendiumId, issuedText, QString::number(compendiumNo), company.commissionRate.toDouble(), commission.toDouble(),
                          invoice.id});
            }
        }
    }

    QSqlDatabase m_db;
    // Seeded with a fixed value, so the sequence of draws repeats from run to run.
    QRandomGenerator m_rng;
    QSqlQuery m_master, m_detail, m_payment;
    QList<Company> m_companies;
    QHash<QString, int> m_countries, m_gates, m_paymentTypes, m_currencies;
    QHash<QString, Decimal> m_rates;
    // One list of carrier ids per transport type, in the same order as the transport type index.
    QList<QList<int>> m_carriers;
    QList<int> m_agencies, m_assistants;
    QStringList m_reasons;
    QHash<int, QString> m_shopUsers;
    // Shared by all companies and incremented before use, so the first approval number ends in
    // 000001.
    int m_approvalSeq = 0;
};

} // namespace

// Any ServiceFault from preparing or writing passes on to the caller.
void DemoVatoff::fill(QSqlDatabase db)
{
    Filler(db).run();
}
