/*
 * Fills a database with a coherent set of demo tax-free data. Filler first looks up companies,
 * shops, safes, the payment agency and the customs gates by code. It then writes invoice book
 * deliveries, e-invoices with generated UBL content, cash transfers, refund payments, card
 * transactions and one summary. The steps share state in order: the maps from lookUpMasterData
 * feed all later steps, eInvoices stores the invoices that e-invoice refunds read back by running
 * number, and refunds records the payment ids that summary links. Operation numbers come from one
 * counter, so they follow the order in which payments are written: transfers first, then refunds.
 */
#include "DemoTaxfree.h"

#include "EInvoiceDocuments.h"
#include "ServiceFault.h"
#include "store/Store.h"
#include "TaxfreeRules.h"
#include "VelstorRecords.h"

#include <QHash>
#include <QSqlQuery>
#include <QUuid>

namespace {

// A demo tourist. The tourist field of DemoEInvoice and DemoRefund is an index into kTourists, so
// it must stay below its ten entries.
struct Tourist
{
    const char *name;
    const char *surname;
    const char *passport;
    // Used both to look up the nationality definition for refunds and to fetch the country name
    // for e-invoices.
    const char *country; // definition code
};

// Names are UTF-8 text and are read with fromUtf8, while passports and country codes are read as
// Latin-1.
const Tourist kTourists[] = {
    {"HANS", "MÜLLER", "C01X00T47", "DE"},    {"EMMA", "SCHMIDT", "C4J8R2M61", "DE"}, {"JAMES", "WILSON", "533401372", "GB"},
    {"OLGA", "IVANOVA", "751234567", "RU"},   {"FAHAD", "AL OTAIBI", "S04817265", "SA"}, {"LEYLA", "ALİYEVA", "C02938475", "AZ"},
    {"MICHAEL", "JOHNSON", "488839667", "US"}, {"REZA", "AHMADİ", "P12849375", "IR"},  {"SOPHIE", "BECKER", "C7T5K9L23", "DE"},
    {"DMITRY", "PETROV", "753318842", "RU"},
};

struct Line
{
    const char *name;
    int quantity;
    // Two implied decimals: 875000 is 8750.00, converted by Decimal::fromMinorUnits(…, 2) in
    // eInvoices.
    qint64 priceKurus; // in the invoice's currency
    // A whole percent. In eInvoiceBases it is matched against kTaxfreeRates through the e-invoice
    // subtotals.
    int vatRate;
};

// The demo e-invoices: company code ("" for one the system does not know),
// shop (e-invoice series), running number, days back, tourist, currency,
// whether the company's own stylesheet is embedded, and the lines.
struct DemoEInvoice
{
    // The e-invoice type written to E_INVOICES and into the UBL content. The list uses 1 and 2.
    int type;
    const char *company;
    const char *series;
    // Key of m_eInvoices and the number refunds give to point at this e-invoice, so it must be
    // unique across the list.
    int number;
    int daysAgo;
    int tourist;
    const char *currency;
    // Copied to EInvoiceContent::embedStylesheet.
    bool stylesheet;
    QList<Line> lines;
};

// The list is built once, on first call, as a function-local static. refunds reach these entries
// only through m_eInvoices, by running number.
const QList<DemoEInvoice> &demoEInvoices()
{
    static const QList<DemoEInvoice> invoices = {
        {1, "ANK001", "AKD", 101, 12, 0, "TRY", true, {{"KADIN DERİ CEKET", 1, 875000, 20}, {"İPEK EŞARP", 2, 145000, 10}}},
        {1, "ANK001", "AKN", 102, 9, 2, "EUR", false, {{"ERKEK DERİ MONT", 1, 32950, 20}}},
        {1, "ANK001", "AKD", 103, 3, 8, "TRY", false, {{"İPEK EŞARP", 3, 145000, 10}}},
        {1, "BGZ002", "BGK", 201, 20, 4, "TRY", true, {{"22 AYAR ALTIN BİLEZİK", 1, 4850000, 20}, {"KOL SAATİ", 1, 2390000, 20}}},
        {1, "BGZ002", "BGS", 202, 6, 3, "EUR", true, {{"22 AYAR ALTIN BİLEZİK", 2, 124000, 20}}},
        {1, "BGZ002", "BGK", 203, 1, 5, "TRY", false, {{"KOL SAATİ", 1, 2390000, 20}}},
        {1, "EGE003", "EGK", 301, 15, 6, "TRY", true,
         {{"EL DOKUMA YÜN HALI 200X300", 1, 6400000, 20}, {"KİLİM YASTIK KILIFI", 4, 85000, 10}}},
        {1, "EGE003", "EGA", 302, 4, 7, "TRY", false, {{"İPEK HEREKE HALI", 1, 18500000, 20}}},
        {1, "", "MRM", 401, 5, 9, "TRY", true, {{"PAMUKLU ÖRME TİŞÖRT", 5, 45000, 10}}},
        {2, "ANK001", "AKN", 151, 8, 1, "TRY", true, {{"KADIN DERİ CEKET", 1, 790000, 20}}},
        {2, "EGE003", "EGK", 351, 2, 9, "TRY", false, {{"KİLİM YASTIK KILIFI", 6, 85000, 10}}},
    };
    return invoices;
}

// A company the demo's master data does not hold, for the e-invoice that cannot be used.
const char *const kUnknownCompanyName = "MARMARA TEKSTİL SANAYİ VE TİCARET A.Ş.";
// Used with the company name above as the seller for the entry whose company code is empty.
const char *const kUnknownCompanyTaxNo = "6210457733";

// A refund of the demo. Bases are in lira (kuruş); an e-invoice refund takes
// its bases from the e-invoice of that running number instead.
struct DemoRefund
{
    // Company code looked up in m_companies. An unknown code gives a Company with id -1.
    const char *company;
    const char *shop;    // "" for an agency payment
    const char *serial;  // printed book serial; "" for an e-invoice refund
    // For printed refunds, each number lies inside a book range written by deliveries: 100017 is
    // in the 100001 to 100500 book, and 300355 in the 300301 to 300600 one.
    int number;          // book number, or the e-invoice's running number
    int daysAgo;
    int tourist;
    const char *safe;    // safe code
    const char *user;    // who paid
    // Two implied decimals. refundedInvoice places base10 in slot 1 and base20 in slot 3 of the
    // four rate slots; both stay unused for e-invoice refunds.
    qint64 base10, base20;
    // Optional payment cost in two-decimal minor units: 2500 is 25.00.
    qint64 costKurus = 0;
};

class Filler
{
public:
    // The database handle is kept and used for every query in the run.
    explicit Filler(QSqlDatabase db) : m_db(db) {}

    // Order matters. Master data must be loaded first. The refund table goes in before refunds are
    // computed, e-invoices before the refunds that read them, transfers before refunds so they
    // take operation numbers 1 to 4, and refunds before summary, which links three of them.
    void run()
    {
        lookUpMasterData();
        refundByTableForOneCompany();
        deliveries();
        eInvoices();
        transfers();
        refunds();
        summary();
    }

private:
    // Every statement goes through runQuery on the same handle, with positional values.
    QSqlQuery exec(const QString &sql, const QVariantList &values = {}) { return runQuery(m_db, sql, values); }

    // Resolves a code to an active definition id (RecStat = 1) of the given kind. A missing code
    // throws ServiceFault with kind and code, which ends the whole fill.
    int definition(int kind, const QString &code)
    {
        QSqlQuery q = exec(QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND Code = ? AND RecStat = 1"), {kind, code});
        if (!q.next())
            throw ServiceFault(QStringLiteral("Demo tanımı yok: %1 %2").arg(kind).arg(code));
        return q.value(0).toInt();
    }

    void lookUpMasterData()
    {
        // Companies are keyed by CustomerCode, which is the key every later company() call uses.
        QSqlQuery c = exec(QStringLiteral("SELECT CustomerId, CustomerCode, CustomerName, TaxNumber, TaxOffice, Address FROM dbo.CUSTOMERS"));
        while (c.next()) {
            Company company{c.value(0).toInt(), c.value(2).toString(), c.value(3).toString(), c.value(4).toString(), c.value(5).toString()};
            m_companies.insert(c.value(1).toString(), company);
        }
        // Shops are keyed by ShopCode alone. With QHash::insert, a repeated code keeps the last
        // row read.
        QSqlQuery s = exec(QStringLiteral("SELECT ShopId, ShopCode FROM dbo.CUSTOMER_SHOPS"));
        while (s.next())
            m_shops.insert(s.value(1).toString(), s.value(0).toInt());
        // These four codes are the only safes refunds and transfers can use. currencyOfSafe
        // resolves each one's currency through its definition id.
        for (const char *code : {"KASA01", "KASA02", "KK01", "BH01"})
            m_safes.insert(QString::fromLatin1(code), definition(tdIadeNoktasi, QString::fromLatin1(code)));
        m_agency = definition(tdOdemeAcentesi, QStringLiteral("PA01"));
        m_gateIst = definition(tdGumruk, QStringLiteral("IST"));
        m_gateAyt = definition(tdGumruk, QStringLiteral("AYT"));
    }

    // One demo company refunds by the refund table (its carpets fall in the
    // table's upper bands); the table gets its bands for 8 % and 18 % too.
    void refundByTableForOneCompany()
    {
        // Points EGE003 at the STD return table and sets its method to 0. Refunds for that company
        // are computed after this update, by taxfreeAmounts in refund().
        const int table = definition(tdTaxfreeIadeTablosu, QStringLiteral("STD"));
        exec(QStringLiteral("UPDATE dbo.CUSTOMERS SET TaxfreeReturnMethod = 0, TaxfreeReturnTableId = ? WHERE CustomerCode = 'EGE003'"), {table});
        const QString sql = QStringLiteral("INSERT INTO dbo.INVOICE_TAXFREE_RETURN_TABLE (ReturnTableId, VatRate, PriceFirst, PriceLast, ReturnValue) "
                                           "VALUES (?, ?, ?, ?, ?)");
        // Three bands per rate, with values scaled by the factor. Rate 8 gets 24, 140 and 400;
        // rate 18 gets 54, 315 and 900. The rate is written as text.
        for (const auto &[rate, factor] : {std::pair{QStringLiteral("8"), 0.4}, std::pair{QStringLiteral("18"), 0.9}}) {
            exec(sql, {table, rate, 0.0, 1000.0, 60.0 * factor});
            exec(sql, {table, rate, 1000.01, 5000.0, 350.0 * factor});
            exec(sql, {table, rate, 5000.01, 1000000.0, 1000.0 * factor});
        }
    }

    // Today minus the given days, in the store's date format.
    static QString daysAgoText(int days) { return Store::dateText(QDate::currentDate().addDays(-days)); }

    void deliveries()
    {
        // Every book uses the TXF invoice type. The printing house is one of two definitions,
        // chosen per book.
        const int type = definition(tdFaturaTipi, QStringLiteral("TXF"));
        const int housePrinted = definition(tdMatbaa, QStringLiteral("MB01"));
        const int houseOffset = definition(tdMatbaa, QStringLiteral("MB02"));
        struct Book
        {
            const char *company, *shop, *serial;
            int first, last, daysAgo, house;
        };
        // Book ranges that refunds draw their printed invoice numbers from. Each shop has one book
        // with serial A, B or E.
        const Book books[] = {
            {"ANK001", "AKD", "A", 100001, 100500, 120, housePrinted}, {"ANK001", "AKN", "A", 100501, 101000, 90, housePrinted},
            {"BGZ002", "BGK", "B", 200001, 200250, 100, houseOffset},  {"BGZ002", "BGS", "B", 200251, 200500, 100, houseOffset},
            {"EGE003", "EGK", "E", 300001, 300300, 80, housePrinted},  {"EGE003", "EGA", "E", 300301, 300600, 60, houseOffset},
        };
        for (const Book &b : books) {
            // PrintYear is the year of the delivery date, not of today. Unknown shop codes give 0
            // through QHash::value.
            exec(QStringLiteral("INSERT INTO dbo.INVOICE_DELIVERY (InvoiceDeliveryId, OperationDate, CustomerId, ShopId, InvoiceSerial, "
                                "InvoiceFirst, InvoiceLast, PrintYear, InvoiceTypeId, PrintingHouseId, CreatedBy, CreateDate) "
                                "VALUES (?,?,?,?,?,?,?,?,?,?, 'ADMIN', ?)"),
                 {newRecordKey(), daysAgoText(b.daysAgo), company(b.company).id, m_shops.value(QString::fromLatin1(b.shop)),
                  QString::fromLatin1(b.serial), b.first, b.last, QDate::currentDate().addDays(-b.daysAgo).year(), type, b.house,
                  Store::nowText()});
        }
    }

    struct Company
    {
        // Default -1 is what company() returns for a code not in m_companies, through
        // QHash::value.
        int id = -1;
        QString name, taxNo, taxOffice, address;
    };

    Company company(const char *code) const { return m_companies.value(QString::fromLatin1(code)); }

    // The store names the lira "TL", so "TRY" is translated before the rate lookup. Other codes
    // are passed as they are.
    Decimal rateOn(const QString &currency, const QDate &day)
    {
        return safeCurrency(m_db, currency == QLatin1String("TRY") ? QStringLiteral("TL") : currency, day).rate;
    }

    void eInvoices()
    {
        for (const DemoEInvoice &d : demoEInvoices()) {
            const QDate day = QDate::currentDate().addDays(-d.daysAgo);
            const Tourist &t = kTourists[d.tourist];
            // An empty company code selects the fixed unknown seller, whose id stays -1 and whose
            // name and tax number come from the constants above.
            const bool known = *d.company != 0;
            const Company seller = known ? company(d.company) : Company{-1, QString::fromUtf8(kUnknownCompanyName),
                                                                         QString::fromLatin1(kUnknownCompanyTaxNo), QStringLiteral("BAYRAMPAŞA"),
                                                                         QStringLiteral("TERAZİDERE MAH. TEKSTİLKENT NO:4 BAYRAMPAŞA")};
            EInvoiceContent inv;
            inv.invoiceType = d.type;
            // The number is series, four-digit year, then the running number padded to nine
            // digits, e.g. "AKD" + year + "000000101". refundedInvoice splits it again by
            // position.
            inv.invoiceNo = QString::fromLatin1(d.series) + QString::number(day.year()) + QString::number(d.number).rightJustified(9, QLatin1Char('0'));
            inv.ettn = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            inv.issueDate = day;
            // Times vary with the running number. For 101, hour 10 + 101 % 8 = 15 and minute 707 %
            // 60 = 47, giving 15:47.
            inv.issueTime = QTime(10 + d.number % 8, (d.number * 7) % 60, 0);
            inv.currency = QString::fromLatin1(d.currency);
            // The rate for the invoice day. For lira invoices eInvoiceBases ignores it and uses 1.
            inv.exchangeRate = rateOn(inv.currency, day);
            inv.sellerName = seller.name;
            inv.sellerTaxNo = seller.taxNo;
            inv.sellerTaxOffice = seller.taxOffice;
            inv.sellerAddress = seller.address;
            // EGA invoices are issued in ANTALYA and other EGE003 ones in İZMİR; everything else,
            // including the unknown seller, in İSTANBUL.
            inv.sellerCity = d.series == QByteArrayView("EGA") ? QStringLiteral("ANTALYA")
                             : QByteArrayView(d.company) == "EGE003" ? QStringLiteral("İZMİR")
                                                                      : QStringLiteral("İSTANBUL");
            inv.touristName = QString::fromUtf8(t.name);
            inv.touristSurname = QString::fromUtf8(t.surname);
            inv.passportNo = QString::fromLatin1(t.passport);
            inv.nationalityCode = QString::fromLatin1(t.country);
            inv.touristCountry = countryName(t.country);
            for (const Line &l : d.lines)
                inv.lines.append({QString::fromUtf8(l.name), l.quantity, Decimal::fromMinorUnits(l.priceKurus, 2), l.vatRate});
            inv.embedStylesheet = d.stylesheet;
            // Approval is the day after issue but never later than today. The entry issued one day
            // ago is approved today.
            const QDate approved = qMin(day.addDays(1), QDate::currentDate());
            // Only the EGA series exits at AYT. The gate code prefixes the approval number, e.g.
            // "IST" + yyMMdd + "101".
            const QString gate = QByteArrayView(d.series) == "EGA" ? QStringLiteral("AYT") : QStringLiteral("IST");
            const QString id = newRecordKey();
            const QString approveNo = gate + approved.toString(QStringLiteral("yyMMdd")) + QString::number(d.number);
            // RecordStatus is written as 0, and the full UBL XML is stored as text in Content.
            exec(QStringLiteral("INSERT INTO dbo.E_INVOICES (InvoiceId, InvoiceType, RecordStatus, InvoiceNo, InvoiceDate, TouristName, "
                                "TouristSurname, PassportNo, ApproveDate, ApproveNo, ApproveNotes, TaxNo, CustomerName, ETTN, Content) "
                                "VALUES (?,?,0,?,?,?,?,?,?,?,?,?,?,?,?)"),
                 {id, d.type, inv.invoiceNo, Store::dateText(day), inv.touristName, inv.touristSurname, inv.passportNo,
                  Store::dateText(approved), approveNo,
                  QStringLiteral("Eşya %1 çıkış kapısında yolcu beraberinde görülmüş, çıkışı onaylanmıştır.").arg(gate), seller.taxNo,
                  seller.name, inv.ettn, QString::fromUtf8(ublInvoiceXml(inv))});
            // Stored by running number so refundedInvoice can recover the id, content and approval
            // data. A repeated number would overwrite the earlier entry.
            m_eInvoices.insert(d.number, {id, inv, approved, approveNo});
        }
    }

    QString countryName(const char *code)
    {
        // Falls back to the code itself when no definition name is found.
        QSqlQuery q = exec(QStringLiteral("SELECT Name FROM dbo.DEFINITIONS WHERE RecordType = ? AND Code = ?"), {int(tdUlke), QString::fromLatin1(code)});
        return q.next() ? q.value(0).toString() : QString::fromLatin1(code);
    }

    // Payments are numbered in the order they are written.
    QString insertPayment(ColumnValues values, int daysAgo, int minuteOfDay, const QString &user)
    {
        // Each payment gets a new key. The caller receives it to link card transactions, deletion
        // and the summary.
        const QString id = newRecordKey();
        // The time is the day plus minuteOfDay as HH:MM, e.g. 540 gives 09:00. Payment and
        // creation time are the same value.
        const QString time = Store::dateText(QDate::currentDate().addDays(-daysAgo))
                             + QStringLiteral(" %1:%2:00.000").arg(minuteOfDay / 60, 2, 10, QLatin1Char('0')).arg(minuteOfDay % 60, 2, 10, QLatin1Char('0'));
        // Operation numbers increase in write order across transfers and refunds, starting at 1.
        values += {{"TaxfreePaymentId", id}, {"OperationNo", ++m_operationNo}, {"OperationDate", daysAgoText(daysAgo)},
                   {"PaymentUser", user},    {"PaymentTime", time},            {"CreatedBy", user},
                   {"CreateDate", time}};
        insertRow(m_db, QStringLiteral("dbo.INVOICE_TAXFREE_PAYMENT"), values);
        return id;
    }

    SafeCurrency currencyOfSafe(const QString &code, const QDate &day)
    {
        // The safe's definition id is looked up by code, then its currency and that currency's
        // rate for the day.
        return safeCurrency(m_db, findSafe(m_db, m_safes.value(code))->currency, day);
    }

    void transfers()
    {
        struct Transfer
        {
            const char *safe;
            int daysAgo;
            qint64 kurus;
            const char *note;
        };
        // The last entry is negative, −2500.00, and is written like the others as a RecordType 2
        // row.
        const Transfer transfers[] = {
            {"KASA01", 60, 25000000, "MERKEZ KASADAN NAKİT TRANSFERİ"},
            {"KASA01", 30, 15000000, "HAFTALIK NAKİT İKMALİ"},
            {"KASA02", 28, 17550000, "EURO KASASI AÇILIŞ TRANSFERİ"},
            {"KASA01", 20, -250000, "KASA SAYIM FARKI DÜZELTMESİ"},
        };
        for (const Transfer &t : transfers) {
            const QString code = QString::fromLatin1(t.safe);
            const Decimal amount = Decimal::fromMinorUnits(t.kurus, 2);
            const QDate day = QDate::currentDate().addDays(-t.daysAgo);
            const SafeCurrency currency = currencyOfSafe(code, day);
            // Transfers carry -1 for customer, shop, nationality and gate, and no e-invoice. The
            // amount is converted into the safe's currency at the day's rate.
            insertPayment({{"CustomerId", -1},
                           {"ShopId", -1},
                           {"TouristNationalityId", -1},
                           {"CustomId", -1},
                           {"AccountsPayableId", m_safes.value(code)},
                           {"Note", QString::fromUtf8(t.note)},
                           {"ReturnTotal", amount.toDouble()},
                           {"CurrencyId", currency.id},
                           {"CurrencyRate", currency.rate.toDouble()},
                           {"CurrencyTotal", inCurrency(amount, currency.rate).toDouble()},
                           {"RecordType", 2},
                           {"RecType", 2},
                           {"eInvoice", QString(Flag::No)}},
                          t.daysAgo, 9 * 60, QStringLiteral("KASA"));
        }
    }

    // Bases of an e-invoice in lira, per rate.
    std::array<Decimal, 4> eInvoiceBases(const EInvoiceContent &inv) const
    {
        // Converts each tax subtotal to lira at the invoice's rate, or 1 for lira. The result is
        // rounded to two decimals and added to the slot whose kTaxfreeRates entry equals the
        // subtotal's percent. A percent not in kTaxfreeRates is dropped.
        std::array<Decimal, 4> bases;
        const Decimal rate = inv.currency == QLatin1String("TRY") ? Decimal::fromInt(1) : inv.exchangeRate;
        for (const EInvoiceTaxSubtotal &s : eInvoiceTotals(inv.lines).subtotals) {
            for (size_t i = 0; i < kTaxfreeRates.size(); ++i) {
                if (kTaxfreeRates[i] == s.percent)
                    bases[i] += (s.taxable * rate).rounded(2);
            }
        }
        return bases;
    }

    // Who was refunded for what: a printed invoice of the book, or an e-invoice.
    struct RefundedInvoice
    {
        // eInvoiceId stays empty for a printed-book refund, which sets the eInvoice flag to No and
        // leaves TaxfreeInvoiceId empty.
        QString eInvoiceId, serial, number, tourist, passport, country, approveNo;
        QDate invoiceDate, approveDate;
        std::array<Decimal, 4> bases;
    };

    RefundedInvoice refundedInvoice(const DemoRefund &r, const QDate &day, bool antalya)
    {
        RefundedInvoice i;
        // An empty serial means an e-invoice refund. The refund's own tourist and bases are then
        // ignored in favour of the stored e-invoice.
        if (*r.serial == 0) {
            // operator[] inserts an empty entry if the number was never stored, so the number must
            // match one in demoEInvoices.
            const StoredEInvoice &e = m_eInvoices[r.number];
            // The serial is the first three characters. The number is the rest read as one
            // integer, so year and running number stay joined without the padding zeros.
            i = {e.id, e.content.invoiceNo.left(3), QString::number(e.content.invoiceNo.mid(3).toLongLong()),
                 e.content.touristName + QLatin1Char(' ') + e.content.touristSurname, e.content.passportNo, e.content.nationalityCode,
                 e.approveNo, e.content.issueDate, e.approved, eInvoiceBases(e.content)};
            return i;
        }
        const Tourist &t = kTourists[r.tourist];
        i.serial = QString::fromLatin1(r.serial);
        i.number = QString::number(r.number);
        i.tourist = QString::fromUtf8(t.name) + QLatin1Char(' ') + QString::fromUtf8(t.surname);
        i.passport = QString::fromLatin1(t.passport);
        i.country = QString::fromLatin1(t.country);
        // Printed invoices are dated two days before the refund and approved one day before.
        i.invoiceDate = day.addDays(-2);
        i.approveDate = day.addDays(-1);
        // The approval number uses the last three digits of the book number: 100017 gives "…17".
        i.approveNo = (antalya ? QStringLiteral("AYT") : QStringLiteral("IST")) + i.approveDate.toString(QStringLiteral("yyMMdd"))
                      + QString::number(r.number % 1000);
        // Slot order must match the column arrays in refund(): slot 1 feeds SubTotal10 and slot 3
        // feeds SubTotal20.
        i.bases = {Decimal{}, Decimal::fromMinorUnits(r.base10, 2), Decimal{}, Decimal::fromMinorUnits(r.base20, 2)};
        return i;
    }

    QString refund(const DemoRefund &r)
    {
        const Company c = company(r.company);
        const QDate day = QDate::currentDate().addDays(-r.daysAgo);
        // An empty shop marks an agency payment. ShopId becomes -1, and the agency id and its
        // commission are filled in.
        const bool agency = *r.shop == 0;
        // Only shop EGA uses the AYT gate, both for the approval prefix and for CustomId.
        const bool antalya = QByteArrayView(r.shop) == "EGA";
        const RefundedInvoice invoice = refundedInvoice(r, day, antalya);
        // Commission, refund and totals per rate are computed from the company and the four lira
        // bases.
        const TaxfreeAmounts a = taxfreeAmounts(m_db, c.id, invoice.bases);
        const QString safeCode = QString::fromLatin1(r.safe);
        const SafeCurrency currency = currencyOfSafe(safeCode, day);
        ColumnValues values{{"TaxfreeInvoiceId", invoice.eInvoiceId},
                            {"CustomerId", c.id},
                            {"ShopId", agency ? -1 : m_shops.value(QString::fromLatin1(r.shop))},
                            {"InvoiceDate", Store::dateText(invoice.invoiceDate)},
                            {"InvoiceSerial", invoice.serial},
                            {"InvoiceNo", invoice.number},
                            {"TouristNameSurname", invoice.tourist},
                            {"TouristNationalityId", definition(tdUlke, invoice.country)},
                            {"TouristPassportId", invoice.passport},
                            {"AccountsPayableId", m_safes.value(safeCode)},
                            {"CustomId", antalya ? m_gateAyt : m_gateIst},
                            {"ApproveDate", Store::dateText(invoice.approveDate)},
                            {"ApproveNo", invoice.approveNo},
                            {"PaymentCost", Decimal::fromMinorUnits(r.costKurus, 2).toDouble()},
                            {"CommissionTotal", a.commission.toDouble()},
                            {"ReturnTotal", a.refund.toDouble()},
                            {"SubTotal", a.subTotal.toDouble()},
                            {"VatTotal", a.vatTotal.toDouble()},
                            {"GrandTotal", a.grandTotal.toDouble()},
                            {"CurrencyId", currency.id},
                            {"CurrencyRate", currency.rate.toDouble()},
                            {"CurrencyTotal", inCurrency(a.refund, currency.rate).toDouble()},
                            {"RecordType", 1},
                            {"RecType", 1},
                            {"eInvoice", Flag::yesNo(!invoice.eInvoiceId.isEmpty())},
                            {"PaymentAgencyId", agency ? m_agency : 0},
                            {"AgencyCommission", agency ? agencyCommission(m_db, m_agency, a.refund).toDouble() : 0.0}};
        // The three column arrays are indexed by kTaxfreeRates position, in the same order as the
        // bases.
        static const char *const baseColumns[] = {"SubTotal8", "SubTotal10", "SubTotal18", "SubTotal20"};
        static const char *const vatColumns[] = {"Vat8", "Vat10", "Vat18", "Vat20"};
        static const char *const grossColumns[] = {"LineTotal8", "LineTotal10", "LineTotal18", "LineTotal20"};
        for (size_t i = 0; i < kTaxfreeRates.size(); ++i)
            values += {{baseColumns[i], a.bases[i].toDouble()}, {vatColumns[i], a.vats[i].toDouble()}, {grossColumns[i], a.gross[i].toDouble()}};
        // The payment minute falls between 10:00 and 16:59. For 100017, 100017 × 13 % 420 = 321,
        // giving 600 + 321 = 921, which is 15:21.
        return insertPayment(values, r.daysAgo, 10 * 60 + (r.number * 13) % 420, QString::fromLatin1(r.user));
    }

    void refunds()
    {
        // In the order they were paid.
        const QList<DemoRefund> demo = {
            {"ANK001", "AKD", "A", 100017, 25, 1, "KASA01", "KASA", 0, 950000},          // 0: in the summary
            {"ANK001", "AKD", "A", 100023, 22, 3, "KASA01", "KASA", 130000, 420000},     // 1: in the summary
            {"BGZ002", "", "", 201, 18, 4, "KASA01", "ACENTE", 0, 0},                    // 2: e-invoice, paid by the agency
            {"ANK001", "AKN", "A", 100534, 18, 6, "KASA01", "KASA", 0, 1575000},         // 3: in the summary
            {"EGE003", "EGK", "", 301, 14, 6, "KASA01", "KASA", 0, 0},                   // 4: e-invoice, by the refund table
            {"EGE003", "EGA", "E", 300355, 12, 7, "KK01", "ADMIN", 0, 3000000},          // 5: paid to a card
            {"ANK001", "AKD", "", 101, 10, 0, "KASA01", "KASA", 0, 0},                   // 6: e-invoice
            {"ANK001", "AKD", "A", 100088, 8, 9, "KASA01", "KASA", 0, 100000},           // 7: deleted
            {"ANK001", "AKN", "A", 100612, 7, 2, "KK01", "ADMIN", 0, 500000},            // 8: card declined, then part paid
            {"ANK001", "AKD", "A", 100099, 6, 8, "KASA01", "KASA", 200000, 0, 2500},     // 9: with a payment cost
            {"BGZ002", "", "B", 200260, 5, 3, "KASA01", "ACENTE", 0, 680000},            // 10: paid by the agency
            {"BGZ002", "BGS", "", 202, 5, 3, "KASA02", "ADMIN", 0, 0},                   // 11: e-invoice in euro, euro safe
            {"BGZ002", "BGK", "B", 200044, 2, 5, "KK01", "ADMIN", 0, 250000},            // 12: card refund still to pay
        };
        // The ids follow the list order, so the indices below (0, 1, 3, 5, 7, 8) must be updated
        // if entries are added, removed or reordered.
        QStringList ids;
        for (const DemoRefund &r : demo)
            ids.append(refund(r));
        m_summaryPayments = {ids.at(0), ids.at(1), ids.at(3)};
        // Entry 7 is marked deleted with RecStat = 2 after it has been written.
        exec(QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET RecStat = 2, UpdatedBy = 'KASA', UpdateDate = ? WHERE TaxfreePaymentId = ?"),
             {Store::nowText(), ids.at(7)});
        cardTransactions(ids.at(5), ids.at(8));
    }

    void cardTransaction(const QString &payment, int daysAgo, qint64 kurus, const QString &response, const QString &lastFour,
                         const QString &holder)
    {
        // The response decides which bank fields are filled. Approved gets an authorize code,
        // Error leaves bank id, brand and issuer empty, and Declined adds a host message.
        const bool approved = response == QLatin1String("Approved");
        const bool error = response == QLatin1String("Error");
        // Fields are evaluated in list order. The minute uses the counter before the increment
        // inside BankPaymentId, and Error responses skip that increment. The four calls therefore
        // get minutes 10, 11, 12, 12 and bank ids ending 1, 2, 3.
        insertRow(m_db, QStringLiteral("dbo.TAXFREE_CARD_TRANSACTIONS"),
                  {{"TaxfreePaymentId", payment},
                   {"TransactionTime", daysAgoText(daysAgo) + QStringLiteral(" 15:%1:00.000").arg(10 + m_cardNo, 2, 10, QLatin1Char('0'))},
                   {"Amount", Decimal::fromMinorUnits(kurus, 2).toDouble()},
                   {"Response", response},
                   {"BankPaymentId", error ? QString() : QStringLiteral("VP%1").arg(824500130000 + ++m_cardNo)},
                   {"AuthorizeCode", approved ? QStringLiteral("%1").arg(403000 + m_cardNo * 17) : QString()},
                   {"ErrorMessage", approved ? QString() : error ? QStringLiteral("BANKA SUNUCUSUNA ULAŞILAMADI (ZAMAN AŞIMI)")
                                                                 : QStringLiteral("İŞLEM ONAYLANMADI")},
                   {"HostMessage", response == QLatin1String("Declined") ? QStringLiteral("05 - RED, KART SAHİBİ BANKASINI ARAMALI") : QString()},
                   {"CardBrand", error ? QString() : lastFour.startsWith(QLatin1Char('4')) ? QStringLiteral("VISA") : QStringLiteral("MASTERCARD")},
                   {"CardIssuer", error ? QString() : QStringLiteral("SANAL POS DEMO BANKASI")},
                   {"CardNumberMasked", QStringLiteral("**** **** **** ") + lastFour},
                   {"CardHolder", holder},
                   {"CreatedBy", QStringLiteral("KASA")}});
    }

    void cardTransactions(const QString &paidInFull, const QString &paidInPart)
    {
        // Reads back the refund totals actually stored, so card amounts match what refund()
        // computed.
        QSqlQuery q = exec(QStringLiteral("SELECT TaxfreePaymentId, ReturnTotal FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE TaxfreePaymentId IN (?, ?)"),
                           {paidInFull, paidInPart});
        QHash<QString, qint64> owed;
        while (q.next())
            owed.insert(q.value(0).toString(), Decimal::fromDouble(q.value(1).toDouble()).minorUnits());
        cardTransaction(paidInFull, 11, owed.value(paidInFull), QStringLiteral("Approved"), QStringLiteral("4821"), QStringLiteral("REZA AHMADI"));
        // The part payment is 4/7 of the amount owed, truncated by integer division. 70000 owed
        // gives 40000.
        const qint64 part = owed.value(paidInPart) * 4 / 7;
        // The part-paid refund first gets a declined and a failed attempt for the full amount,
        // then an approved one for the part.
        cardTransaction(paidInPart, 6, owed.value(paidInPart), QStringLiteral("Declined"), QStringLiteral("4417"), QStringLiteral("JAMES WILSON"));
        cardTransaction(paidInPart, 6, owed.value(paidInPart), QStringLiteral("Error"), QStringLiteral("5309"), QStringLiteral("JAMES WILSON"));
        cardTransaction(paidInPart, 5, part, QStringLiteral("Approved"), QStringLiteral("5309"), QStringLiteral("JAMES WILSON"));
    }

    // A tax-free summary of ANKA DERİ holding its three oldest refunds.
    void summary()
    {
        // The next summary number is one above the highest, or 1 when the table is empty.
        QSqlQuery n = exec(QStringLiteral("SELECT COALESCE(MAX(CompendiumNo), 0) + 1 FROM dbo.COMPENDIUM"));
        n.next();
        const int number = n.value(0).toInt();
        const QString id = newRecordKey();
        // The summary is dated 15 days back and expires 15 days ahead, both at midnight.
        const QString date = daysAgoText(15) + QStringLiteral(" 00:00:00.000");
        exec(QStringLiteral("INSERT INTO dbo.COMPENDIUM (CompendiumId, CompendiumNo, CompendiumDate, CustomerId, ExpiryDate, CompendiumType, "
                            "CommissionRate, CommissionType, RecStat, AccountancyConnected, CreatedBy, CreateDate) "
                            "VALUES (?, ?, ?, ?, ?, 2, 0, -1, 1, 'H', 'KASA', ?)"),
             {id, number, date, company("ANK001").id, Store::dateText(QDate::currentDate().addDays(15)) + QStringLiteral(" 00:00:00.000"),
              Store::nowText()});
        // Uses the ids refunds() set, so it must run after it. The number is written to the
        // payments as text.
        for (const QString &payment : m_summaryPayments)
            exec(QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET CompendiumId = ?, CompendiumConnected = 'E', CompendiumDate = ?, "
                                "CompendiumNo = ? WHERE TaxfreePaymentId = ?"),
                 {id, date, QString::number(number), payment});
    }

    QSqlDatabase m_db;
    // Keyed by CustomerCode.
    QHash<QString, Company> m_companies;
    // Keyed by ShopCode.
    QHash<QString, int> m_shops;
    // Definition ids of the four safe codes from lookUpMasterData.
    QHash<QString, int> m_safes;
    // Definition ids of payment agency PA01 and gates IST and AYT.
    int m_agency = 0, m_gateIst = 0, m_gateAyt = 0;
    struct StoredEInvoice
    {
        QString id;
        EInvoiceContent content;
        QDate approved;
        QString approveNo;
    };
    // Filled by eInvoices and read by refundedInvoice.
    QHash<int, StoredEInvoice> m_eInvoices; // by running number
    // Last operation number given. insertPayment pre-increments it, so numbering starts at 1.
    int m_operationNo = 0;
    // Card transaction counter, used for minutes, bank ids and authorize codes.
    int m_cardNo = 0;
    // Payment ids of refunds 0, 1 and 3, linked by summary.
    QStringList m_summaryPayments;
};

} // namespace

void DemoTaxfree::fill(QSqlDatabase db)
{
    // One Filler per call. run() performs all steps in order on the given database.
    Filler(db).run();
}
