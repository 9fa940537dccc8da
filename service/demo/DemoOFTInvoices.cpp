/*
 * Generates the demo's special invoices and the purchase instructions drawn on them for every
 * active special-invoice customer. Filler first loads the definition ids, bank pairs and products
 * it needs. It then writes eighteen invoices per company, three per month for six months back,
 * each with one to three detail lines. Next it writes up to two instructions per company and
 * currency. Last it stores the final instruction number. A fixed-seed generator supplies
 * quantities, prices and weights, so the order of the random calls determines the data produced.
 */
#include "DemoOFTInvoices.h"

#include "OFTInvoiceHandlers.h"
#include "store/Store.h"

#include "ServiceFault.h"
#include "VelstorEnums.h"

#include <QMap>
#include <QSqlQuery>
#include <iterator>
#include <random>

namespace {

// A product row as read from dbo.OFT_PRODUCTS; the price bounds decide both whether a line counts
// as bulky and the range its unit price is drawn from.
struct Product
{
    int id = 0;
    QString code, name, shortName, gtip, unitCode;
    int unitId = 0;
    int vatRate = 0;
    double minPrice = 0, maxPrice = 0;
};

struct Buyer
{
    const char *name;
    // Also looked up as a tdUlke definition for every invoice, so a code with no definition makes
    // that invoice throw.
    const char *country; // definition code of the nationality and destination
    const char *passport;
};

// Eight buyers, chosen by (companyIndex * 3 + number) % 8 so neighbouring invoices and companies
// get different buyers.
const Buyer kBuyers[] = {
    {"ALEKSANDR PETROV", "RU", "753184621"},  {"OLGA SMİRNOVA", "RU", "758820417"},
    {"ELDAR MEMMEDOV", "AZ", "C02518846"},    {"LEYLA HÜSEYNOVA", "AZ", "C03316502"},
    {"REZA AHMEDİ", "IR", "Z45107783"},       {"MARYAM KERİMİ", "IR", "Z46630912"},
    {"ABDULLAH EL-HARBİ", "SA", "R2817364"},  {"KLAUS WEBER", "DE", "C4F7K2L9M"},
};

// Where the goods of a buyer's country leave.
const char *gateFor(const QString &country)
{
    // Any code not matched here, including RU, falls through to IST.
    if (country == QLatin1String("AZ") || country == QLatin1String("IR"))
        return "GRB";
    if (country == QLatin1String("DE"))
        return "KPK";
    return country == QLatin1String("SA") ? "SAW" : "IST";
}

// EnteredByCompany leaves every customs field empty; the other three states fill them, and only
// Printed and Approved set the print columns.
enum class State { EnteredByCompany, New, Printed, Approved };

// The state of the k-th invoice (0..2) of a month some months back: older
// months are approved, the current ones still on their way.
State stateOf(int monthsBack, int k)
{
    // For k = 0, 1, 2 this gives three approved invoices in each month from three back onward,
    // approved/approved/printed two back, approved/printed/new one back and printed/new/entered in
    // the current month, so no invoice of the current month is ever approved.
    if (monthsBack >= 3)
        return State::Approved;
    if (monthsBack == 2)
        return k < 2 ? State::Approved : State::Printed;
    if (monthsBack == 1)
        return k == 0 ? State::Approved : k == 1 ? State::Printed : State::New;
    return k == 0 ? State::Printed : k == 1 ? State::New : State::EnteredByCompany;
}

QString dayText(const QDate &date)
{
    return Store::dateText(date);
}

class Filler
{
public:
    // The connection must already be inside the caller's transaction; every statement goes through
    // it.
    explicit Filler(QSqlDatabase db) : m_db(db) {}

    void run()
    {
        // The references must be loaded first, because invoice() indexes m_currencies, m_cargo,
        // m_declarants and m_products by modulo and would divide by zero on an empty list.
        loadReferences();
        QSqlQuery companies = runQuery(m_db, QStringLiteral("SELECT CustomerId, CustomerCode FROM dbo.CUSTOMERS "
                                                            "WHERE IsOFTCustomer = 1 AND RecStat = 1 ORDER BY CustomerId"));
        // Copied into a list so the customer query is finished before the inserts on the same
        // connection begin.
        QList<std::pair<int, QString>> list;
        while (companies.next())
            list.append({companies.value(0).toInt(), companies.value(1).toString()});
        for (int c = 0; c < list.size(); ++c) {
            // Numbers run 1..18 per company, oldest month first; the number feeds the invoice and
            // manufacturer numbers, the buyer choice and the DİİB pattern.
            int number = 0;
            for (int monthsBack = 5; monthsBack >= 0; --monthsBack) {
                for (int k = 0; k < 3; ++k)
                    invoice(list.at(c).first, c, list.at(c).second.left(3), ++number, monthsBack, k);
            }
        }
        // Instructions come after all invoices, since they read back the approved invoices of each
        // company.
        for (const auto &company : list)
            instructions(company.first);
        // Written once at the end so row 1 of dbo.DAB_NUMBERS holds the last instruction number
        // handed out across all companies.
        runQuery(m_db, QStringLiteral("UPDATE dbo.DAB_NUMBERS SET LastNumber = ? WHERE Id = 1"), {m_instructionNo});
    }

private:
    int definition(TDefinitionType kind, const char *code)
    {
        // Returns the id of the active definition of the given kind and code; a missing one
        // throws, which stops the whole fill.
        QSqlQuery q = runQuery(m_db, QStringLiteral("SELECT DefinitionId FROM dbo.DEFINITIONS WHERE RecordType = ? AND Code = ? AND RecStat = 1"),
                               {int(kind), QString::fromUtf8(code)});
        if (!q.next())
            throw ServiceFault(QStringLiteral("Demo tanımı yok: %1").arg(QString::fromUtf8(code)));
        return q.value(0).toInt();
    }

    void loadReferences()
    {
        // Two currencies, so invoices alternate between them and instructions() runs twice per
        // company.
        m_currencies = {definition(tdDoviz, "USD"), definition(tdDoviz, "EUR")};
        for (const char *code : {"YK", "ARS", "PTT"})
            m_cargo.append(definition(tdKargoFirmasi, code));
        for (const char *code : {"GS01", "GS02"})
            m_declarants.append(definition(tdBeyandaBulunan, code));
        m_banks = {{definition(tdBanka, "0010"), definition(tdBankaSube, "0010-1001")},
                   {definition(tdBanka, "0064"), definition(tdBankaSube, "0064-1101")}};
        // The LEFT JOIN keeps products with no unit definition and gives them an empty unit code.
        QSqlQuery q = runQuery(m_db, QStringLiteral("SELECT P.URUN_ID, P.URUN_KODU, P.URUN_ADI, P.URUN_KISA_ADI, P.URUN_GTIP, P.BIRIM_ID, "
                                                    "COALESCE(U.Code, ''), P.KDV_ORANI, P.MINIMUM_FIYAT, P.MAKSIMUM_FIYAT "
                                                    "FROM dbo.OFT_PRODUCTS P LEFT JOIN dbo.DEFINITIONS U ON U.DefinitionId = P.BIRIM_ID "
                                                    "WHERE P.RecStat = 1 ORDER BY P.URUN_ID"));
        while (q.next())
            m_products.append({q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                               q.value(4).toString(), q.value(6).toString(), q.value(5).toInt(), q.value(7).toInt(),
                               q.value(8).toDouble(), q.value(9).toDouble()});
        // Also guards random(m_products.size()) in invoice() against a zero divisor.
        if (m_products.isEmpty())
            throw ServiceFault(QStringLiteral("Demo ÖFT ürünü yok"));
    }

    // below must be positive; the result lies in 0..below-1, e.g. random(3) gives 0, 1 or 2.
    int random(int below) { return int(m_random() % unsigned(below)); }

    // The demo's rate of a currency on a day: the stored one, or before the
    // stored days the oldest one a little lower for each day further back.
    Decimal rateOn(int currency, const QDate &day)
    {
        // Takes the newest stored rate whose first ten characters of RateDate sort at or before
        // the day's text.
        QSqlQuery q = runQuery(m_db, QStringLiteral("SELECT CurrencyRate, substr(RateDate, 1, 10) FROM dbo.CURRENCY_RATES "
                                                    "WHERE CurrencyId = ? AND substr(RateDate, 1, 10) <= ? "
                                                    "ORDER BY RateDate DESC LIMIT 1"),
                               {currency, dayText(day)});
        if (q.next())
            return Decimal::fromDouble(q.value(0).toDouble(), 4);
        QSqlQuery oldest = runQuery(m_db, QStringLiteral("SELECT CurrencyRate, substr(RateDate, 1, 10) FROM dbo.CURRENCY_RATES "
                                                         "WHERE CurrencyId = ? ORDER BY RateDate LIMIT 1"),
                                    {currency});
        if (!oldest.next())
            throw ServiceFault(QStringLiteral("Demo kuru yok"));
        // Positive when the asked day lies before the oldest stored one, e.g. 5 days before an
        // oldest 32.5000 gives 32.5000 - 5 × 0.0120 = 32.4400 (120 minor units at scale 4).
        const qint64 daysBefore = day.daysTo(Store::dateFromText(oldest.value(1).toString()));
        return Decimal::fromDouble(oldest.value(0).toDouble(), 4) - Decimal::fromMinorUnits(120 * daysBefore, 4);
    }

    void invoice(int company, int companyIndex, const QString &serial, int number, int monthsBack, int k)
    {
        const State state = stateOf(monthsBack, k);
        const bool customsFilled = state != State::EnteredByCompany;
        const QDate today = QDate::currentDate();
        // Days back are monthsBack*30 + (2-k)*9 + 1: the current month gives 19, 10 and 1 days ago
        // for k = 0, 1, 2, and five months back gives 169, 160 and 151, so every invoice date lies
        // in the past.
        const QDate date = today.addDays(-(monthsBack * 30 + (2 - k) * 9 + 1));
        const QDate manufacturerDate = date.addDays(-3);
        const Buyer &buyer = kBuyers[(companyIndex * 3 + number) % std::size(kBuyers)];
        const QString country = QString::fromLatin1(buyer.country);
        const int nationality = definition(tdUlke, buyer.country);
        // (monthsBack + k + companyIndex) % 2 alternates the currency between consecutive invoices
        // and shifts the pattern per company.
        const int currency = m_currencies.at((monthsBack + k + companyIndex) % m_currencies.size());
        // Without customs data the rate follows the manufacturer's date, three days before the
        // invoice date.
        const QDate rateDate = customsFilled ? date : manufacturerDate;
        const Decimal rate = rateOn(currency, rateDate);

        // Lines: one to three products.
        QList<SpecialInvoiceLine> lines;
        QList<const Product *> products;
        // Each call advances the seeded generator; reordering these calls changes every later
        // value of the demo.
        const int lineCount = 1 + random(3);
        const int first = random(int(m_products.size()));
        // Products are taken consecutively from a random start, wrapping at the end; with fewer
        // products than lineCount the line count shrinks.
        for (int i = 0; i < lineCount && i < m_products.size(); ++i) {
            const Product &p = m_products.at((first + i) % m_products.size());
            const bool bulky = p.minPrice >= 1000;
            const Decimal quantity = Decimal::fromInt(bulky ? 1 + random(6) : 10 + random(110));
            // The factor runs from 1.5 to 3.99 and is capped at maxPrice, e.g. min 200, max 500
            // and a draw of 100 give 200 × 2.5 = 500.00.
            const Decimal price = Decimal::fromDouble(qMin(p.maxPrice, p.minPrice * (1.5 + random(250) / 100.0)), 2);
            // Whole units times a per-unit weight in hundredths: bulky 12.00..20.99, others
            // 0.25..1.84, e.g. 3 units × 1500 = 45.00.
            const Decimal weight = Decimal::fromMinorUnits(quantity.minorUnits(0) * (bulky ? 1200 + random(900) : 25 + random(160)), 2);
            lines.append({quantity, price, p.vatRate, weight});
            products.append(&p);
        }
        const OFTInvoiceAmounts amounts = specialInvoiceAmounts(lines);
        // A default Decimal is stored when the helper yields no value.
        const Decimal goodsValue = goodsValueInCurrency(amounts.subTotal, rate).value_or(Decimal());

        const bool printed = state == State::Printed || state == State::Approved;
        const bool approved = state == State::Approved;
        // Customs-side columns (invoice date, serial, number, declarant, destination, declaration
        // date, customs office) are empty or 0 for EnteredByCompany, and the customs office lookup
        // runs only when they are filled.
        ColumnValues values{
            {"CustomerId", company},
            {"TouristNameSurname", QString::fromUtf8(buyer.name)},
            {"TouristNationalityId", nationality},
            {"TouristPassportId", QString::fromLatin1(buyer.passport)},
            {"InvoiceDate", customsFilled ? dayText(date) : QString()},
            {"InvoiceSerial", customsFilled ? serial : QString()},
            {"InvoiceNo", customsFilled ? QString::number(100000 + number) : QString()},
            {"ManufacturerInvoiceDate", dayText(manufacturerDate)},
            {"ManufacturerInvoiceSerial", QStringLiteral("A")},
            {"ManufacturerInvoiceNo", QString::number(24000 + companyIndex * 1000 + number * 7)},
            {"ManufacturerWaybillDate", dayText(manufacturerDate)},
            {"ManufacturerWaybillSerial", QStringLiteral("İRS")},
            {"ManufacturerWaybillNo", QString::number(88000 + companyIndex * 1000 + number * 5)},
            {"SubSupplier", number % 4 == 0 ? QStringLiteral("YILDIZ TEKSTİL SAN. LTD. ŞTİ.") : QString()},
            {"CargoCompanyId", m_cargo.at(number % m_cargo.size())},
            {"BoxCount", QString::number(lineCount + number % 5)},
            {"BoxNumbers", QStringLiteral("1-%1").arg(lineCount + number % 5)},
            {"SpecialNote", number % 5 == 0 ? QStringLiteral("KIRILACAK EŞYA, DİKKATLİ TAŞINMALI") : QString()},
            {"DeclarantId", customsFilled ? m_declarants.at(number % m_declarants.size()) : 0},
            {"DestinationCountryId", customsFilled ? nationality : 0},
            {"DeclarationDate", customsFilled ? dayText(date.addDays(1)) : QString()},
            {"CustomId", customsFilled ? definition(tdGumruk, gateFor(country)) : 0},
            {"CurrencyId", currency},
            {"CurrencyRate", rate.toDouble()},
            {"CurrencyRateDate", dayText(rateDate)},
            {"GoodsValue", goodsValue.toDouble()},
            {"TotalQuantity", amounts.totalQuantity.toDouble()},
            {"TotalWeight", amounts.totalWeight.toDouble()},
            {"SubTotal", amounts.subTotal.toDouble()},
            {"VatTotal", amounts.vatTotal.toDouble()},
            {"GrandTotal", amounts.grandTotal.toDouble()},
            {"InvoicePrinted", printed ? 1 : 0},
            {"InvoicePrintedC", Flag::yesNo(printed)},
            {"InvoicePrintedBy", printed ? QStringLiteral("GUMRUK") : QString()},
            {"InvoicePrintDate", printed ? dayText(date.addDays(1)) + QStringLiteral(" 10:15:00.000") : QString()},
            {"InvoiceApproved", Flag::yesNo(approved)},
            {"CreatedBy", customsFilled ? QStringLiteral("ADMIN") : QStringLiteral("FIRMAYONETICI")},
            {"CreateDate", dayText(manufacturerDate) + QStringLiteral(" 09:30:00.000")}};
        if (approved) {
            // The approval date is two days after the invoice date but never after today.
            const QDate approveDate = qMin(date.addDays(2), today);
            values += ColumnValues{{"InvoiceApproveDate", dayText(approveDate)},
                       {"InvoiceApproveNo", approvalNumber(approveDate)},
                       {"InvoiceApprovedBy", QStringLiteral("GUMRUK")},
                       {"InvoiceApproveTime", dayText(approveDate) + QStringLiteral(" 14:00:00.000")}};
        }
        // Inward-processing data on every other invoice, a second DİİB now and then.
        if (number % 2 == 0) {
            // E.g. number 4 gives 4500 + 12 = 4512, zero-padded to six digits after the invoice
            // year and "/D1-".
            values += ColumnValues{{"Diib1No", QStringLiteral("%1/D1-%2").arg(date.year()).arg(4500 + number * 3, 6, 10, QLatin1Char('0'))},
                       {"Diib1Date", dayText(date.addDays(-60))}};
            if (number % 6 == 0)
                values += ColumnValues{{"Diib2No", QStringLiteral("%1/D1-%2").arg(date.year()).arg(7800 + number, 6, 10, QLatin1Char('0'))},
                           {"Diib2Date", dayText(date.addDays(-45))}};
            // One set of DİİB line columns per line, numbered from 1, each carrying that line's
            // weight.
            for (int i = 0; i < lines.size(); ++i)
                values += ColumnValues{{QStringLiteral("DiibLineNo%1").arg(i + 1), QString::number(i + 1)},
                           {QStringLiteral("DiibSeqNo%1").arg(i + 1), QString::number(10 + i)},
                           {QStringLiteral("DiibWeight%1").arg(i + 1), lines.at(i).weight.toDouble()}};
        }
        QSqlQuery q = insertRow(m_db, QStringLiteral("dbo.INVOICE_OFT_MASTER"), values);
        // The master row's new id links the detail rows inserted next.
        const int id = q.lastInsertId().toInt();
        for (int i = 0; i < lines.size(); ++i) {
            const Product &p = *products.at(i);
            insertRow(m_db, QStringLiteral("dbo.INVOICE_OFT_DETAIL"),
                      {{"InvoiceId", id}, {"LineNo", i + 1}, {"ProductId", p.id}, {"ProductCode", p.code},
                       {"ProductName", p.name}, {"ProductShortName", p.shortName}, {"ProductGtip", p.gtip},
                       {"Quantity", lines.at(i).quantity.toDouble()}, {"UnitId", p.unitId}, {"UnitName", p.unitCode},
                       {"UnitPrice", lines.at(i).unitPrice.toDouble()}, {"VatRate", p.vatRate},
                       {"Weight", lines.at(i).weight.toDouble()}, {"BoxNo", i + 1},
                       {"LineTotal", amounts.lineTotals.at(i).rounded(6).toDouble()}});
        }
    }

    // Per currency: one printed instruction that uses an invoice fully and
    // the next one partly, and one more that takes a little more of the
    // second; later invoices stay fully open.
    void instructions(int company)
    {
        // Only approved invoices are drawn on, oldest first; with fewer than two in a currency no
        // instruction is written for it.
        for (const int currency : m_currencies) {
            QSqlQuery q = runQuery(m_db, QStringLiteral("SELECT InvoiceId, GoodsValue, InvoiceApproveDate FROM dbo.INVOICE_OFT_MASTER "
                                                        "WHERE CustomerId = ? AND CurrencyId = ? AND InvoiceApproved = 'E' "
                                                        "AND RecStat = 1 ORDER BY InvoiceDate, InvoiceId"),
                                   {company, currency});
            QList<std::tuple<int, Decimal, QDate>> approved;
            while (q.next())
                approved.append({q.value(0).toInt(), Decimal::fromDouble(q.value(1).toDouble(), 2),
                                 Store::dateFromText(q.value(2).toString())});
            if (approved.size() < 2)
                continue;
            const auto &[fullId, fullValue, fullDate] = approved.at(0);
            const auto &[partId, partValue, partDate] = approved.at(1);
            const QDate lastApproval = qMax(fullDate, partDate);
            // The first invoice is taken in full and 40% of the second, e.g. 400.00 of 1000.00;
            // the second instruction takes another 30%, leaving the second invoice 30% open.
            instruction(company, currency, lastApproval.addDays(3), true,
                        {{fullId, fullValue}, {partId, partValue.percent(40).rounded(2)}});
            instruction(company, currency, lastApproval.addDays(10), false, {{partId, partValue.percent(30).rounded(2)}});
        }
    }

    void instruction(int company, int currency, const QDate &day, bool printed, const QList<std::pair<int, Decimal>> &takes)
    {
        // The instruction amount is the sum of its takes.
        Decimal total;
        for (const auto &[invoice, take] : takes)
            total += take;
        // Picked before the increment below, so consecutive instructions alternate between the two
        // bank and branch pairs.
        const auto &[bank, branch] = m_banks.at(m_instructionNo % m_banks.size());
        // Keeps instruction dates that would fall after today on today.
        const QDate date = qMin(day, QDate::currentDate());
        // The instruction number counts on across all companies and currencies; run() stores its
        // final value.
        QSqlQuery q = insertRow(m_db, QStringLiteral("dbo.DAB_MASTER"),
                                {{"CustomerId", company}, {"InstructionNo", QString::number(++m_instructionNo)},
                                 {"InstructionDate", dayText(date)}, {"InstructionAmount", total.toDouble()},
                                 {"CurrencyId", currency}, {"BankId", bank}, {"BankBranchId", branch},
                                 {"Printed", Flag::yesNo(printed)}, {"PrintedCount", printed ? 1 : 0},
                                 {"PrintedBy", printed ? QStringLiteral("GUMRUK") : QString()},
                                 {"PrintDate", printed ? dayText(date) + QStringLiteral(" 11:00:00.000") : QString()},
                                 {"CreatedBy", QStringLiteral("FIRMAYONETICI")},
                                 {"CreateDate", dayText(date) + QStringLiteral(" 09:45:00.000")}});
        const int dabId = q.lastInsertId().toInt();
        for (const auto &[invoice, take] : takes)
            insertRow(m_db, QStringLiteral("dbo.DAB_DETAIL"), {{"DabId", dabId}, {"InvoiceId", invoice}, {"Amount", take.toDouble()}});
    }

    // A customs declaration number: year, customs office, "EX", sequence.
    QString approvalNumber(const QDate &day)
    {
        // Two-digit year, then 341200EX, then a six-digit sequence shared by all companies, so the
        // first approval ends in 000001.
        return QString::number(day.year() % 100).rightJustified(2, QLatin1Char('0')) + QStringLiteral("341200EX")
               + QString::number(++m_approvalNo).rightJustified(6, QLatin1Char('0'));
    }

    QSqlDatabase m_db;
    // A fixed seed makes the random values repeat from run to run, while the dates still follow
    // the current day.
    std::minstd_rand m_random{20240611};
    QList<int> m_currencies, m_cargo, m_declarants;
    // Each pair is a bank definition id and one of its branch definition ids.
    QList<std::pair<int, int>> m_banks; // bank, branch
    QList<Product> m_products;
    int m_approvalNo = 0;
    int m_instructionNo = 0;
};

} // namespace

void DemoOFTInvoices::fill(QSqlDatabase db)
{
    // Any ServiceFault thrown while filling propagates to the caller, whose transaction holds the
    // rows written so far.
    Filler(db).run();
}
