/*
 * Serves the VAT-off invoice operations: saving, changing and deleting an invoice, reading one,
 * listing them, the customs decision, the planned exit, print counting and two plain-text info
 * answers. Every handler limits its reads and writes to the caller's reach from vatoffReach, so an
 * invoice outside it looks the same as a missing one. The writers open a StoreTransaction before
 * their checks and commit at the end, throwing ServiceFault when the commit fails. They load the
 * stored row through storedInvoice and refuse when it is missing, linked to a summary or already
 * decided. The lists share one static ListDefinition built from the listColumnsSql table, and
 * invoiceSelect takes its joined names from that table; both use the joins of vatoffInvoiceFrom.
 */
#include "VatoffHandlers.h"

#include "HandlerSupport.h"
#include "Money.h"
#include "NumberFormat.h"
#include "TextChecks.h"
#include "VatoffReports.h"
#include "VelstorDocumentRecords.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTime>
#include <stdexcept>

namespace {

using T = ListFieldType;

// A field of the VAT-off list record and the SQL that gives it.
struct ListColumn
{
    // Name of the field in the list record; it is also the AS alias in the list's SELECT, and
    // listColumnOf matches on it exactly.
    const char *field;
    // Expression over the aliases joined in vatoffInvoiceFrom; joined names are wrapped in
    // COALESCE so a missing reference reads as '' and not NULL.
    const char *sql;
    // Type handed to ListDefinition::column for the grid column this entry fills.
    ListFieldType type;
};

// Built once as a function-local static, so the pointers listColumnOf returns stay valid for the
// whole run. This table sets the order of the SELECT; the grid's column order comes separately
// from listColumns(lkVatoffInvoices).
const QList<ListColumn> &listColumnsSql()
{
    static const QList<ListColumn> columns = {
        {"InvoiceId", "M.InvoiceId", T::Text},
        {"InvoiceDate", "M.InvoiceDate", T::Date},
        {"InvoiceSerial", "M.InvoiceSerial", T::Text},
        {"InvoiceNo", "M.InvoiceNo", T::Text},
        {"ReferenceNo", "M.ReferenceNo", T::Text},
        {"RFIDId", "M.RFIDId", T::Text},
        {"Note", "M.Note", T::Text},
        {"Representer", "M.Representer", T::Text},
        {"TouristNameSurname", "M.TouristNameSurname", T::Text},
        {"TouristNationalityId", "M.TouristNationalityId", T::Integer},
        {"NationCountry", "COALESCE(E1.Name, '')", T::Text},
        {"TouristPassportId", "M.TouristPassportId", T::Text},
        {"TouristAdress", "M.TouristAdress", T::Text},
        {"TouristTelephone", "M.TouristTelephone", T::Text},
        {"TouristHotelName", "M.TouristHotelName", T::Text},
        {"CustomId", "M.CustomId", T::Integer},
        {"CustomName", "COALESCE(E2.Name, '')", T::Text},
        {"DestinationCountryId", "M.DestinationCountryId", T::Integer},
        {"DestinationCountry", "COALESCE(E.Name, '')", T::Text},
        {"DestinationCityName", "M.DestinationCityName", T::Text},
        {"LeavingDate", "M.LeavingDate", T::Date},
        {"LeavingTime", "M.LeavingTime", T::Text},
        {"TransportTypeId", "M.TransportTypeId", T::Integer},
        {"TransportCompanyId", "M.TransportCompanyId", T::Integer},
        {"TransportCompanyCode", "COALESCE(T1.Code, '')", T::Text},
        {"TransportCompanyName", "COALESCE(T1.Name, '')", T::Text},
        {"TransportCompanyJourneyNo", "M.TransportCompanyJourneyNo", T::Text},
        {"TouristAgencyId", "M.TouristAgencyId", T::Integer},
        {"TouristAgencyCode", "COALESCE(T.Code, '')", T::Text},
        {"TouristAgencyName", "COALESCE(T.Name, '')", T::Text},
        {"TouristGuideName", "M.TouristGuideName", T::Text},
        {"InvoicePrinted", "M.InvoicePrinted", T::Text},
        {"InvoiceApproved", "M.InvoiceApproved", T::Text},
        {"InvoiceApproveDate", "M.InvoiceApproveDate", T::Date},
        {"InvoiceApproveNo", "M.InvoiceApproveNo", T::Text},
        {"InvoiceApproveStatus", "M.InvoiceApproveStatus", T::Text},
        // The approver's name; the key alone when the user is gone.
        {"InvoiceApprovedBy",
         "COALESCE(NULLIF(TRIM(COALESCE(U.UserName, '') || ' ' || COALESCE(U.UserSurname, '')), ''), M.InvoiceApprovedBy)",
         T::Text},
        {"CustomerId", "M.CustomerId", T::Integer},
        {"CustomerName", "COALESCE(C1.CustomerName, '')", T::Text},
        {"ShopId", "M.ShopId", T::Integer},
        {"ShopName", "COALESCE(S.ShopName, '')", T::Text},
        {"CustomerAssistentId", "M.CustomerAssistentId", T::Integer},
        {"CustomerAssistentName", "COALESCE(CA.Name, '')", T::Text},
        {"InvoiceTotal", "M.InvoiceTotal", T::Real},
        {"InvoiceVatTotal", "M.InvoiceVatTotal", T::Real},
        {"InvoiceSpecialVatTotal", "M.InvoiceSpecialVatTotal", T::Real},
        {"InvoiceGrandTotal", "M.InvoiceGrandTotal", T::Real},
    };
    return columns;
}

// Linear, case-sensitive search; nullptr for an unknown name. buildVatoffInvoiceList throws on
// nullptr, and invoiceSelect uses the result without a check, so every name it asks for must
// appear in the table.
const ListColumn *listColumnOf(const QString &field)
{
    for (const ListColumn &column : listColumnsSql()) {
        if (field == QLatin1String(column.field))
            return &column;
    }
    return nullptr;
}

// A master column a where list may name bare, as "M.x" or as "VM.x" (the
// reports' alias).
void allowMasterColumns(ListDefinition &list, std::initializer_list<const char *> columns, ListFieldType type)
{
    // Every name gets three spellings that all map to the same master column: "InvoiceNo",
    // "M.InvoiceNo" and "VM.InvoiceNo" all become M.InvoiceNo.
    for (const char *name : columns) {
        const QString column = QString::fromLatin1(name);
        const QString sql = QStringLiteral("M.") + column;
        // The default-constructed QString is the empty prefix, which gives the bare name.
        for (const QString &alias : {QString(), QStringLiteral("M."), QStringLiteral("VM.")})
            list.allow(alias + column, sql, type);
    }
}

// Builds the list in three steps: a SELECT of every listColumnsSql entry under its field name, the
// grid columns in the client's numbering, then the names a where condition may use. Fields not
// listed cannot be filtered on.
ListDefinition buildVatoffInvoiceList()
{
    ListDefinition l;
    l.name = QStringLiteral("Vatoff Fatura");
    QStringList select;
    for (const ListColumn &column : listColumnsSql())
        select.append(QStringLiteral("%1 AS %2").arg(QLatin1String(column.sql), QLatin1String(column.field)));
    // The FROM text starts with a space, so it can follow the last select item directly.
    l.select = QStringLiteral("SELECT ") + select.join(QStringLiteral(", ")) + vatoffInvoiceFrom();
    // Only live rows (RecStat 1); deleteInvoice sets RecStat 2, which drops a deleted invoice from
    // every list.
    l.baseWhere = QStringLiteral("M.RecStat = 1");
    // Breaks ties in the chosen order so paging returns a stable sequence when many rows share a
    // value.
    l.tieBreaker = QStringLiteral("M.InvoiceId");
    // The grid's columns in the order the client numbers them; an empty
    // field is a column that always shows nothing ("KDV Oranı").
    for (const QString &field : listColumns(lkVatoffInvoices)) {
        if (field.isEmpty()) {
            // A constant empty column keeps the later columns at the positions the client expects.
            l.column(QStringLiteral("''"));
            continue;
        }
        const ListColumn *column = listColumnOf(field);
        // The list is built inside a static initialiser, so this throws on the first list call. A
        // throwing initialiser leaves the static unset, so the next call tries again and throws
        // again.
        if (!column)
            throw std::logic_error("VAT-off list has no SQL for column " + field.toStdString());
        l.column(QLatin1String(column->sql), column->type);
    }

    // The filterable master columns, grouped by type. Some of them, such as CompendiumNo or
    // InvoicePrintedCount, are not in the select list; they can be filtered on but are not shown.
    allowMasterColumns(l, {"InvoiceApproved", "InvoicePrinted", "InvoiceSerial", "InvoiceNo", "TouristNameSurname",
                           "TouristPassportId", "InvoiceApproveNo", "ReferenceNo", "RFIDId", "Representer",
                           "DestinationCityName", "CompendiumConnected", "CompendiumNo", "TransportCompanyJourneyNo"},
                       T::Text);
    allowMasterColumns(l, {"CustomerId", "ShopId", "CustomId", "TouristNationalityId", "DestinationCountryId",
                           "TransportTypeId", "TransportCompanyId", "TouristAgencyId", "CustomerAssistentId",
                           "InvoicePrintedCount"},
                       T::Integer);
    allowMasterColumns(l, {"InvoiceDate", "LeavingDate", "InvoiceApproveDate", "CompendiumDate", "InvoicePrintDate"},
                       T::Date);
    allowMasterColumns(l, {"InvoiceTotal", "InvoiceVatTotal", "InvoiceGrandTotal"}, T::Real);
    // These take characters 1 to 4 and 6 to 7 of the stored date text, so a date stored as
    // yyyy-MM-dd yields the year and the month as integers.
    const QString year = QStringLiteral("CAST(substr(M.InvoiceDate, 1, 4) AS INTEGER)");
    const QString month = QStringLiteral("CAST(substr(M.InvoiceDate, 6, 2) AS INTEGER)");
    for (const QString &alias : {QString(), QStringLiteral("M."), QStringLiteral("VM.")}) {
        // Allows filter names such as "YEAR(VM.InvoiceDate)" or "MONTH(InvoiceDate)", mapped to
        // the substr expressions above.
        l.allow(QStringLiteral("YEAR(%1InvoiceDate)").arg(alias), year, T::Integer);
        l.allow(QStringLiteral("MONTH(%1InvoiceDate)").arg(alias), month, T::Integer);
    }
    // Names of the joined records, as the special-invoice filters name them too.
    l.allow(QStringLiteral("E2.Name"), QStringLiteral("COALESCE(E2.Name, '')"), T::Text);
    // The joined alias name and the list's field name map to the same COALESCE expression, so a
    // filter on an invoice without that reference compares against ''.
    l.allow(QStringLiteral("CustomName"), QStringLiteral("COALESCE(E2.Name, '')"), T::Text);
    l.allow(QStringLiteral("E1.Name"), QStringLiteral("COALESCE(E1.Name, '')"), T::Text);
    l.allow(QStringLiteral("NationCountry"), QStringLiteral("COALESCE(E1.Name, '')"), T::Text);
    l.allow(QStringLiteral("C1.CustomerName"), QStringLiteral("COALESCE(C1.CustomerName, '')"), T::Text);
    l.allow(QStringLiteral("CustomerName"), QStringLiteral("COALESCE(C1.CustomerName, '')"), T::Text);
    l.allow(QStringLiteral("S.ShopName"), QStringLiteral("COALESCE(S.ShopName, '')"), T::Text);
    l.allow(QStringLiteral("ShopName"), QStringLiteral("COALESCE(S.ShopName, '')"), T::Text);
    return l;
}

// The exits still ahead of customs: waiting invoices with an exit date.
// Without an order column they come by exit date and time.
ListDefinition buildFlightPlanList()
{
    // Copies the static VAT-off list, so the changes below leave the shared definition untouched.
    ListDefinition l = vatoffInvoiceList();
    l.name = QStringLiteral("Vatoff Çıkış Planı");
    // Appended to the live-row condition: waiting for a decision ('B') and with an exit date.
    l.baseWhere += QStringLiteral(" AND M.InvoiceApproved = 'B' AND M.LeavingDate <> ''");
    // Used only between rows that are equal in the order column. Because flightPlanParams defaults
    // the order to LeavingDate, rows come by date, then time, then key.
    l.tieBreaker = QStringLiteral("M.LeavingTime, M.InvoiceId");
    return l;
}

const ListDefinition &flightPlanList()
{
    // Built once, on the first flight-plan call.
    static const ListDefinition list = buildFlightPlanList();
    return list;
}

TListSearchParams flightPlanParams(TListSearchParams params)
{
    // A request with no order (0 or negative) gets the client-side number of the LeavingDate
    // column; an explicit order is kept as sent.
    if (params.OrderByColumnID <= 0)
        params.OrderByColumnID = listColumnNumber(lkVatoffInvoices, QStringLiteral("LeavingDate"));
    return params;
}

// Rights: the entry window saves and prints, the entry, list and approval
// windows read.
void requireVatoffLookup(const RequestContext &ctx)
{
    // Every read handler here calls this before touching the database; the writers check their own
    // rights instead.
    requireLookup(ctx, {MenuId::VatoffInvoiceEntry, MenuId::VatoffInvoiceList, VatoffMenu::Approval});
}

// Adds each reach condition as " AND ..." and appends its values to values in the same order. This
// keeps the placeholders aligned after any values already there. The query it extends must already
// have a WHERE. An empty reach adds nothing.
QString reachSql(const QList<ListCondition> &reach, QVariantList *values)
{
    QString sql;
    for (const ListCondition &condition : reach) {
        sql += QStringLiteral(" AND ") + condition.sql;
        *values += condition.values;
    }
    return sql;
}

// What the rules need of a stored, live invoice within the caller's reach.
struct StoredInvoice
{
    // The stored key, used for every later write so the trimmed sent id is not reused.
    QString id;
    int customerId = 0;
    int shopId = 0;
    // Read back from the stored text; flightPlanInvoiceVatoff refuses an exit before this date.
    QDate invoiceDate;
    QString approved;
    QString printed;
    // Non-empty when the invoice is linked to a summary, which locks it against all changes here.
    QString compendiumId;
};

// Gives the stored invoice when it is live and within the caller's reach, and nullopt when it is
// missing, deleted, outside reach or the id is blank after trimming.
std::optional<StoredInvoice> storedInvoice(const RequestContext &ctx, const QString &invoiceId)
{
    // The trimmed id is the first value, ahead of the reach values that reachSql appends.
    QVariantList values{invoiceId.trimmed()};
    const QString sql = QStringLiteral("SELECT M.InvoiceId, M.CustomerId, M.ShopId, M.InvoiceDate, M.InvoiceApproved, "
                                       "M.InvoicePrinted, M.CompendiumId FROM dbo.INVOICE_VATOFF_MASTER M "
                                       "WHERE M.InvoiceId = ? AND M.RecStat = 1")
        + reachSql(vatoffReach(ctx), &values);
    QSqlQuery q = runQuery(ctx.db, sql, values);
    // A blank id gives nullopt even though the query has already run.
    if (invoiceId.trimmed().isEmpty() || !q.next())
        return std::nullopt;
    return StoredInvoice{q.value(0).toString(), q.value(1).toInt(), q.value(2).toInt(),
                         Store::dateFromText(q.value(3).toString()), q.value(4).toString(),
                         q.value(5).toString(), q.value(6).toString()};
}

// The code that keeps a stored invoice as it is: linked to a summary,
// approved or printed; 0 when it may change.
int lockCode(const StoredInvoice &stored)
{
    // The checks run in order, so an invoice that is both linked and approved reports
    // LinkedToSummary and never Approved.
    if (!stored.compendiumId.isEmpty())
        return VatoffResult::LinkedToSummary;
    if (stored.approved == Approval::Approved)
        return VatoffResult::Approved;
    if (stored.printed == Flag::Yes)
        return VatoffResult::Printed;
    return ResultCode::Ok;
}

// Serials as the window types them (Turkish capitals); a number as digits
// without leading zeros, so "0042" cannot pass for another invoice than "42".
QString normalisedSerial(const QString &serial)
{
    // Trims, then upper-cases by Turkish rules through QLocale, so case differences cannot make
    // two serials of one invoice.
    return QLocale(QLocale::Turkish, QLocale::Turkey).toUpper(serial.trimmed());
}

// Strips leading zeros only from a purely ASCII-digit number: "0042" becomes "42" and "000"
// becomes "0". "A-042" and an empty string come back only trimmed.
QString normalisedNumber(const QString &number)
{
    const QString text = number.trimmed();
    bool digits = !text.isEmpty();
    for (const QChar c : text)
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (!digits)
        return text;
    qsizetype first = 0;
    // The loop stops before the last character, so an all-zero number keeps one zero.
    while (first < text.size() - 1 && text.at(first) == QLatin1Char('0'))
        ++first;
    return text.mid(first);
}

// "hh:mm" or nothing.
bool validTime(const QString &text)
{
    // An empty time passes; otherwise QTime must accept it as hh:mm, so "25:00" fails because
    // there is no hour 25.
    return text.isEmpty() || QTime::fromString(text, QStringLiteral("hh:mm")).isValid();
}

// One line as the service stores it: the amounts read back to their places
// and recomputed.
struct LineToStore
{
    // The line as received, kept for its text fields and ids.
    TVatoffInvoiceProduct sent;
    // Quantity and price parsed to Decimal, with the two rates; vatoffLineTotal and vatoffTotals
    // work from this.
    VatoffLineAmounts amounts;
    // Left unrounded here; writeLinesAndPayments stores it rounded to 6 places.
    Decimal lineTotal;
    // VAT of the unrounded line total at the line's rate, via Decimal::percent.
    Decimal lineVat;
    Decimal lineSpecialVat;
};

struct PaymentToStore
{
    TVatoffInvoicePayment sent;
    Decimal amount;
    Decimal rate;
    // amount times rate rounded to 2 places; for example 100.00 at a rate of 32.5000 gives
    // 3250.00.
    Decimal local;
};

// Returns nullopt for any unreadable or out-of-range value, which makes setInvoiceVatoff refuse
// the whole invoice. Quantity and price must be above zero, the product id positive, and both
// rates within 0 to 100.
std::optional<LineToStore> lineToStore(QSqlDatabase db, const TVatoffInvoiceProduct &line, int customerId)
{
    // Quantity is read at 2 decimal places and price at 4; fromWire gives an empty optional on
    // text it cannot read.
    const auto quantity = Decimal::fromWire(line.ProductQuantity, 2);
    const auto price = Decimal::fromWire(line.ProductUnitPrice, 4);
    if (!quantity || !price || *quantity <= Decimal() || *price <= Decimal() || line.ProductId <= 0
        || line.ProductVatRate < 0 || line.ProductVatRate > 100 || line.ProductSpecialVatRate < 0
        || line.ProductSpecialVatRate > 100)
        return std::nullopt;
    // The company's own products only; a product deleted since keeps old invoices editable.
    if (!rowExists(db, QStringLiteral("SELECT 1 FROM dbo.VATOFF_PRODUCTS WHERE ProductId = ? AND CustomerId = ?"),
                   {line.ProductId, customerId}))
        return std::nullopt;
    // The three amounts start empty and are filled from amounts just below.
    LineToStore stored{line, {*quantity, *price, line.ProductVatRate, line.ProductSpecialVatRate}, {}, {}, {}};
    stored.lineTotal = vatoffLineTotal(stored.amounts);
    stored.lineVat = stored.lineTotal.percent(line.ProductVatRate);
    // Special VAT is taken from the same unrounded total, not from the VAT.
    stored.lineSpecialVat = stored.lineTotal.percent(line.ProductSpecialVatRate);
    return stored;
}

// A zero amount passes; a negative amount or a rate of zero or less is refused.
std::optional<PaymentToStore> paymentToStore(const TVatoffInvoicePayment &payment)
{
    const auto amount = Decimal::fromWire(payment.PaymentAmount, 2);
    const auto rate = Decimal::fromWire(payment.CurrencyRate, 4);
    if (!amount || !rate || amount->isNegative() || *rate <= Decimal())
        return std::nullopt;
    return PaymentToStore{payment, *amount, *rate, (*amount * *rate).rounded(2)};
}

// The header fields a window sets, stored under the same names.
const ColumnFields &headerColumns()
{
    // Built once by an immediately invoked lambda; each window field is stored under the column of
    // the same name.
    static const ColumnFields columns = [] {
        ColumnFields c;
        for (const char *name : {"ReferenceNo", "RFIDId", "Representer", "Note", "TouristNameSurname", "TouristNationalityId",
                                 "TouristPassportId", "TouristAdress", "TouristTelephone", "TouristHotelName", "CustomId",
                                 "DestinationCountryId", "DestinationCityName", "LeavingTime", "TransportTypeId",
                                 "TransportCompanyId", "TransportCompanyJourneyNo", "TouristAgencyId", "TouristGuideName",
                                 "InvoiceNote"})
            c.append(ColumnField{name, name});
        return c;
    }();
    return columns;
}

// Replaces every detail and payment row of the invoice: deletes the old ones, then inserts the new
// ones. This must run inside the caller's transaction so that a failed save leaves the old rows in
// place.
void writeLinesAndPayments(QSqlDatabase db, const QString &invoiceId, const QList<LineToStore> &lines,
                           const QList<PaymentToStore> &payments)
{
    runQuery(db, QStringLiteral("DELETE FROM dbo.INVOICE_VATOFF_DETAIL WHERE InvoiceId = ?"), {invoiceId});
    runQuery(db, QStringLiteral("DELETE FROM dbo.INVOICE_VATOFF_PAYMENT WHERE InvoiceId = ?"), {invoiceId});
    int lineNo = 0;
    // LineNo is renumbered 1..n in the order sent, so readInvoice returns the lines in that order.
    for (const LineToStore &line : lines) {
        const TVatoffInvoiceProduct &p = line.sent;
        // Quantity and price go in as doubles from their Decimals; LineTotal is rounded to 6
        // places, while the two VAT amounts go in as computed.
        insertRow(db, QStringLiteral("dbo.INVOICE_VATOFF_DETAIL"),
                  {{"InvoiceId", invoiceId},
                   {"LineNo", ++lineNo},
                   {"ProductId", p.ProductId},
                   {"ProductCode", p.ProductCode.trimmed()},
                   {"ProductName", p.ProductName},
                   {"ProductNameOrginal", p.ProductNameOrginal},
                   {"ProductNote", p.ProductNote},
                   {"ProductShortName", p.ProductShortName},
                   {"ProductGtip", p.ProductGtip},
                   {"Quantity", line.amounts.quantity.toDouble()},
                   {"UnitId", p.ProductUnitId},
                   {"UnitPrice", line.amounts.unitPrice.toDouble()},
                   {"VatRate", p.ProductVatRate},
                   {"SpecialVatRate", p.ProductSpecialVatRate},
                   {"LineTotal", line.lineTotal.rounded(6).toDouble()},
                   {"LineVAT", line.lineVat.toDouble()},
                   {"LineSpecialVAT", line.lineSpecialVat.toDouble()}});
    }
    // Payments carry no row number; readInvoice orders them by PaymentRowId.
    for (const PaymentToStore &payment : payments) {
        insertRow(db, QStringLiteral("dbo.INVOICE_VATOFF_PAYMENT"),
                  {{"InvoiceId", invoiceId},
                   {"PaymentAmount", payment.amount.toDouble()},
                   {"CurrencyId", payment.sent.CurrencyId},
                   {"CurrencyRate", payment.rate.toDouble()},
                   {"LocalCurrencyEquivalent", payment.local.toDouble()},
                   {"PaymentTypeId", payment.sent.PaymentTypeId}});
    }
}

// The company and shop an invoice is saved for. A window that leaves them
// unset (-1) means the caller's own (a company user never chooses) or, for a
// change, the stored invoice's. Nullopt when the caller may not save there.
std::optional<std::pair<int, int>> invoiceOwner(const RequestContext &ctx, const TVatoffInvoice &sent,
                                                const std::optional<StoredInvoice> &stored)
{
    const CallerInfo &caller = ctx.caller;
    // Company: the sent id when positive, otherwise the stored invoice's, otherwise the caller's
    // own. A caller with no own company (-1) who sends none for a new invoice ends at -1 and is
    // refused below.
    const int customer = sent.CustomerId > 0 ? sent.CustomerId : stored ? stored->customerId : caller.ownCompany();
    // Shop: the sent id when positive, otherwise the stored invoice's. Only a company user falls
    // back to their own shop; anyone else must name one for a new invoice.
    const int shop = sent.ShopId > 0 ? sent.ShopId
                   : stored ? stored->shopId
                   : caller.userType == UserType::CompanyUser ? caller.shopId : -1;
    if (customer <= 0 || shop <= 0)
        return std::nullopt;
    // A caller tied to a company saves only for that company; -1 marks a caller without one.
    if (caller.ownCompany() != -1 && customer != caller.ownCompany())
        return std::nullopt;
    // A company user saves only for their own shop, even if they send another.
    if (caller.userType == UserType::CompanyUser && shop != caller.shopId)
        return std::nullopt;
    // An invoice stays with the company that issued it.
    if (stored && stored->customerId != customer)
        return std::nullopt;
    // The shop must be live and belong to the chosen company, and that company must be live too.
    if (!rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId "
                                          "WHERE S.ShopId = ? AND S.CustomerId = ? AND S.RecStat = 1 AND C.RecStat = 1"),
                   {shop, customer}))
        return std::nullopt;
    return std::pair{customer, shop};
}

// Deletes softly: RecStat 2 with delete and update stamps. It commits here because
// setInvoiceVatoff returns its result straight away.
int deleteInvoice(RequestContext &ctx, StoreTransaction &transaction, const StoredInvoice &stored)
{
    const QString now = Store::nowText();
    runQuery(ctx.db, QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET RecStat = 2, DeletedBy = ?, DeleteDate = ?, "
                                    "UpdatedBy = ?, UpdateDate = ? WHERE InvoiceId = ?"),
             {ctx.caller.userId, now, ctx.caller.userId, now, stored.id});
    if (!transaction.commit())
        throw ServiceFault(QStringLiteral("Fatura silinemedi."));
    return ResultCode::Ok;
}

// The operation word decides the path. Store creates a new invoice; any other permitted word works
// on a stored one, and Delete stops after deleting. Checks go in order: lock, owner and fields,
// amounts, lines and payments, age, duplicate number. The first failure returns its code and
// nothing is written.
QVariant setInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    const TVatoffInvoice sent = args.get<TVatoffInvoice>("InvoiceVatoff");
    int refusal = ResultCode::Ok;
    // permittedOperation fills refusal with the code to return when the operation is not allowed.
    const auto op = permittedOperation(ctx, args.get<QString>("Operation"), MenuId::VatoffInvoiceEntry, &refusal);
    if (!op)
        return refusal;

    // The checks and the write in one write transaction: two clerks saving
    // the same number at the same moment are served one after the other.
    StoreTransaction transaction(ctx.db);
    std::optional<StoredInvoice> stored;
    // A change or delete needs a stored, unlocked invoice within reach. A delete returns before
    // any field check, so its other fields are ignored.
    if (*op != OperationWord::Store) {
        stored = storedInvoice(ctx, sent.InvoiceId);
        if (!stored)
            return ResultCode::Refused;
        // A non-zero lock code from lockCode is returned as the result.
        if (const int locked = lockCode(*stored))
            return locked;
        if (*op == OperationWord::Delete)
            return deleteInvoice(ctx, transaction, *stored);
    }

    // For a change, owner falls back to the stored invoice, so a window that leaves CustomerId
    // unset keeps the invoice's company.
    const auto owner = invoiceOwner(ctx, sent, stored);
    const QString serial = normalisedSerial(sent.InvoiceSerial);
    const QString number = normalisedNumber(sent.InvoiceNo);
    const QDate invoiceDate = RealDateOrNull(sent.InvoiceDate);
    const QDate leavingDate = RealDateOrNull(sent.LeavingDate);
    // Refused for: no owner, a blank serial or number after normalising, no invoice date, no
    // lines, an exit before the invoice date, or a malformed time. The exit date is optional here,
    // so an empty one skips the comparison.
    if (!owner || serial.isEmpty() || number.isEmpty() || !invoiceDate.isValid() || sent.InvoiceProducts.isEmpty()
        || (leavingDate.isValid() && leavingDate < invoiceDate) || !validTime(sent.LeavingTime.trimmed()))
        return ResultCode::Refused;
    const auto [customer, shop] = *owner;

    // The amount rule the window applies too: exact places, bounded totals,
    // no invoice of nothing.
    QList<VatoffWireLine> wireLines;
    for (const TVatoffInvoiceProduct &line : sent.InvoiceProducts)
        wireLines.append({line.ProductQuantity, line.ProductUnitPrice, line.ProductVatRate, line.ProductSpecialVatRate});
    // Checks all lines on their wire text before any of them is parsed by lineToStore.
    if (!checkVatoffAmounts(wireLines).ok())
        return ResultCode::Refused;

    QList<LineToStore> lines;
    QList<VatoffLineAmounts> amounts;
    // One failing line or payment refuses the whole save; lines and amounts are kept in the same
    // order for vatoffTotals.
    for (const TVatoffInvoiceProduct &line : sent.InvoiceProducts) {
        const auto checked = lineToStore(ctx.db, line, customer);
        if (!checked)
            return ResultCode::Refused;
        lines.append(*checked);
        amounts.append(checked->amounts);
    }
    QList<PaymentToStore> payments;
    for (const TVatoffInvoicePayment &payment : sent.InvoicePayments) {
        const auto checked = paymentToStore(payment);
        if (!checked)
            return ResultCode::Refused;
        payments.append(*checked);
    }

    // Comes after every field check, so a malformed invoice is Refused rather than TooOld. A date
    // more than kMaxAgeDays before today is too old.
    if (invoiceDate < QDate::currentDate().addDays(-VatoffResult::kMaxAgeDays))
        return VatoffResult::TooOld;
    // Numbers are unique per company among live invoices, compared after normalising, so "0042"
    // and "42" collide. A change excludes its own row.
    if (rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.INVOICE_VATOFF_MASTER WHERE CustomerId = ? AND InvoiceSerial = ? "
                                         "AND InvoiceNo = ? AND RecStat = 1 AND InvoiceId <> ?"),
                  {customer, serial, number, stored ? stored->id : QString()}))
        return VatoffResult::NumberTaken;

    // The service's own totals, by the window's rule: the sub-total, VAT and
    // special VAT each rounded to kuruş, the grand total rounded from their
    // unrounded sum.
    const VatoffTotals totals = vatoffTotals(amounts);
    // Header fields come from the window; dates, serial, number, owner and totals then come from
    // the service, with the totals stored rounded to 2 places whatever the client sent.
    ColumnValues values = columnValues(sent, headerColumns());
    values += {{"InvoiceDate", Store::dateText(invoiceDate)},
               {"LeavingDate", Store::dateText(leavingDate)},
               {"LeavingTime", sent.LeavingTime.trimmed()},
               {"InvoiceSerial", serial},
               {"InvoiceNo", number},
               {"CustomerId", customer},
               {"ShopId", shop},
               {"InvoiceTotal", totals.subTotal.rounded(2).toDouble()},
               {"InvoiceVatTotal", totals.vatTotal.rounded(2).toDouble()},
               {"InvoiceSpecialVatTotal", totals.specialVatTotal.rounded(2).toDouble()},
               {"InvoiceGrandTotal", totals.grandTotal().rounded(2).toDouble()}};
    const QString now = Store::nowText();
    QString invoiceId;
    // A new invoice gets a fresh key and its creator stamps; a change keeps its key and creator.
    if (*op == OperationWord::Store) {
        invoiceId = newDocumentKey();
        values += {{"InvoiceId", invoiceId}, {"CreatedBy", ctx.caller.userId}, {"CreateDate", now}};
        // A new invoice printed before its first save (the window prints, then saves) keeps the print.
        if (sent.InvoicePrinted.trimmed() == Flag::Yes && ctx.hasRight(MenuId::VatoffInvoiceEntry, RightKind::Print))
            values += {{"InvoicePrinted", QString(Flag::Yes)},
                       {"InvoicePrintedCount", qMax(1, sent.InvoicePrintedCount)},
                       {"InvoicePrintedBy", ctx.caller.userId},
                       {"InvoicePrintDate", now}};
        // The master row goes in before its lines, all within the same transaction.
        insertRow(ctx.db, QStringLiteral("dbo.INVOICE_VATOFF_MASTER"), values);
    } else {
        // The update does not list the print fields, so a change leaves the stored print state as
        // it was.
        invoiceId = stored->id;
        values += {{"UpdatedBy", ctx.caller.userId}, {"UpdateDate", now}};
        updateRow(ctx.db, QStringLiteral("dbo.INVOICE_VATOFF_MASTER"), values, QStringLiteral("InvoiceId"), invoiceId);
    }
    writeLinesAndPayments(ctx.db, invoiceId, lines, payments);
    // A failed commit throws rather than returning a code, so the caller sees a fault.
    if (!transaction.commit())
        throw ServiceFault(QStringLiteral("Fatura kaydedilemedi."));
    return ResultCode::Ok;
}

// The header with the names of what it refers to.
QString invoiceSelect()
{
    // The master row's own columns, plus the joined names taken from the list table under their
    // field names; each name must exist there.
    QStringList names;
    for (const char *field : {"NationCountry", "CustomName", "DestinationCountry", "TransportCompanyCode", "TransportCompanyName",
                              "TouristAgencyCode", "TouristAgencyName", "CustomerName", "ShopName", "CustomerAssistentName"})
        names.append(QStringLiteral("%1 AS %2").arg(QLatin1String(listColumnOf(QLatin1String(field))->sql), QLatin1String(field)));
    return QStringLiteral("SELECT M.*, ") + names.join(QStringLiteral(", ")) + vatoffInvoiceFrom();
}

const ColumnFields &lineColumns()
{
    // Detail columns whose names differ from the TVatoffInvoiceProduct fields they fill.
    static const ColumnFields columns = {{"Quantity", "ProductQuantity"},
                                         {"UnitId", "ProductUnitId"},
                                         {"UnitPrice", "ProductUnitPrice"},
                                         {"VatRate", "ProductVatRate"},
                                         {"SpecialVatRate", "ProductSpecialVatRate"}};
    return columns;
}

// Reads the header within reach, then its lines by LineNo and DetailId, and its payments by
// PaymentRowId. Nullopt when the header is missing, deleted or out of reach.
std::optional<TVatoffInvoice> readInvoice(const RequestContext &ctx, const QString &invoiceId)
{
    QVariantList values{invoiceId.trimmed()};
    const QString sql = invoiceSelect() + QStringLiteral(" WHERE M.InvoiceId = ? AND M.RecStat = 1") + reachSql(vatoffReach(ctx), &values);
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return std::nullopt;
    TVatoffInvoice invoice = recordFromRow<TVatoffInvoice>(q.record());

    // Left joins keep a line whose unit or product is gone: the unit name reads '' and the
    // product's company reads 0.
    QSqlQuery lines = runQuery(ctx.db,
                               QStringLiteral("SELECT D.*, COALESCE(UN.Name, '') AS ProductUnitName, COALESCE(P.CustomerId, 0) AS CustomerId "
                                              "FROM dbo.INVOICE_VATOFF_DETAIL D "
                                              "LEFT JOIN dbo.DEFINITIONS UN ON UN.DefinitionId = D.UnitId "
                                              "LEFT JOIN dbo.VATOFF_PRODUCTS P ON P.ProductId = D.ProductId "
                                              "WHERE D.InvoiceId = ? ORDER BY D.LineNo, D.DetailId"),
                               {invoice.InvoiceId});
    while (lines.next())
        invoice.InvoiceProducts.append(recordFromRow<TVatoffInvoiceProduct>(lines.record(), lineColumns()));

    // CurrencyCode comes from the definition's Code, while PaymentTypeCode comes from its Name.
    QSqlQuery payments = runQuery(ctx.db,
                                  QStringLiteral("SELECT PM.*, COALESCE(CUR.Code, '') AS CurrencyCode, COALESCE(PT.Name, '') AS PaymentTypeCode "
                                                 "FROM dbo.INVOICE_VATOFF_PAYMENT PM "
                                                 "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = PM.CurrencyId "
                                                 "LEFT JOIN dbo.DEFINITIONS PT ON PT.DefinitionId = PM.PaymentTypeId "
                                                 "WHERE PM.InvoiceId = ? ORDER BY PM.PaymentRowId"),
                                  {invoice.InvoiceId});
    while (payments.next())
        invoice.InvoicePayments.append(recordFromRow<TVatoffInvoicePayment>(payments.record()));
    return invoice;
}

QVariant getInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    requireVatoffLookup(ctx);
    // Gives nullopt to foundOrFault when the invoice is missing, deleted or outside the caller's
    // reach.
    return foundOrFault(readInvoice(ctx, args.get<QString>("InvoiceVatoffID")));
}

QVariant listInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    requireVatoffLookup(ctx);
    // The reach conditions go with the list, so a company user sees only their own shop's
    // invoices.
    return listAnswer<TVatoffInvoiceList>(ctx.db, vatoffInvoiceList(), args.get<TListSearchParams>("SearchParams"),
                                          vatoffReach(ctx));
}

// Records the customs decision. Only a system administrator or customs officer with Append or
// Update on the approval window may decide. Sending an invoice back to waiting, or changing a
// decision already taken, needs Update. A linked invoice cannot be decided.
QVariant approveInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    const TVatoffInvoice sent = args.get<TVatoffInvoice>("InvoiceVatoff");
    // Trimmed and upper-cased, so a lower-case decision letter is still recognised.
    const QString decision = sent.InvoiceApproved.trimmed().toUpper();
    // Customs officers and administrators of the approval window decide;
    // only holders of its Update right may send an invoice back to waiting
    // or change a decision already taken.
    const bool holder = ctx.hasRight(VatoffMenu::Approval, RightKind::Update);
    const bool approver = (ctx.caller.userType == UserType::SystemAdmin || ctx.caller.userType == UserType::CustomOfficer)
        && (holder || ctx.hasRight(VatoffMenu::Approval, RightKind::Append));
    const bool known = decision == Approval::Approved || decision == Approval::Rejected || decision == Approval::Pending;
    if (!approver || !known || (decision == Approval::Pending && !holder))
        return ResultCode::Refused;

    // Checks and update in one transaction, so two officers deciding the same invoice are served
    // one after the other.
    StoreTransaction transaction(ctx.db);
    const auto stored = storedInvoice(ctx, sent.InvoiceId);
    if (!stored)
        return ResultCode::Refused;
    if (!stored->compendiumId.isEmpty())
        return VatoffResult::LinkedToSummary;
    // An officer with Append alone can decide a waiting invoice once; a later change is refused.
    if (stored->approved != Approval::Pending && !holder)
        return ResultCode::Refused;

    const bool approved = decision == Approval::Approved;
    const bool rejected = decision == Approval::Rejected;
    // An approval keeps only a number and a rejection only a reason; going back to waiting clears
    // number, reason, date and approver.
    const QString number = approved ? sent.InvoiceApproveNo.trimmed() : QString();
    const QString reason = rejected ? sent.InvoiceApproveStatus.trimmed() : QString();
    // The approval date comes from Store::dateText; if that gives empty text, an approval is
    // refused below.
    const QString date = approved || rejected ? Store::dateText(sent.InvoiceApproveDate) : QString();
    if ((approved && (number.isEmpty() || date.isEmpty())) || (rejected && reason.isEmpty()))
        return ResultCode::Refused;
    // A gate or assistant, when given, must exist as a definition of the matching kind.
    if ((sent.CustomId > 0 && !definitionExists(ctx.db, sent.CustomId, tdGumruk))
        || (sent.CustomerAssistentId > 0 && !definitionExists(ctx.db, sent.CustomerAssistentId, tdGumrukAsistani)))
        return ResultCode::Refused;
    // Approval numbers are unique across all live invoices, not per company.
    if (!number.isEmpty()
        && rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.INVOICE_VATOFF_MASTER WHERE InvoiceApproveNo = ? AND RecStat = 1 "
                                            "AND InvoiceId <> ?"),
                     {number, stored->id}))
        return VatoffResult::ApproveNoTaken;

    const bool decided = approved || rejected;
    // A negative assistant id is stored as 0.
    ColumnValues values{{"InvoiceApproved", decision},
                        {"InvoiceApproveDate", date},
                        {"InvoiceApproveNo", number},
                        {"InvoiceApproveStatus", reason},
                        {"InvoiceApprovedBy", decided ? ctx.caller.userId : QString()},
                        {"InvoiceApprovedAt", decided ? Store::nowText() : QString()},
                        {"CustomerAssistentId", qMax(0, sent.CustomerAssistentId)}};
    // The officer confirms the passport and the gate the tourist left by.
    if (!sent.TouristPassportId.trimmed().isEmpty())
        values.append({"TouristPassportId", sent.TouristPassportId.trimmed()});
    // The gate is replaced only when one is sent; otherwise the stored gate stays.
    if (sent.CustomId > 0)
        values.append({"CustomId", sent.CustomId});
    updateRow(ctx.db, QStringLiteral("dbo.INVOICE_VATOFF_MASTER"), values, QStringLiteral("InvoiceId"), stored->id);
    if (!transaction.commit())
        throw ServiceFault(QStringLiteral("Onay kaydedilemedi."));
    return ResultCode::Ok;
}

// flightPlanInvoiceVatoff records the exit a tourist plans for an invoice:
// exit date and time, transport type, carrier, journey number and, when given,
// the customs gate. A printed invoice is locked against changes, but its
// exit may still move until customs decide, so only a summary (9) or an
// approval (10) stops it. The exit may not lie before the invoice date.
QVariant flightPlanInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    // Needs Update on the entry or approval window. Unlike a save, the exit date is required here.
    const TVatoffInvoice sent = args.get<TVatoffInvoice>("InvoiceVatoff");
    // Either right is enough.
    if (!ctx.hasRight(MenuId::VatoffInvoiceEntry, RightKind::Update) && !ctx.hasRight(VatoffMenu::Approval, RightKind::Update))
        return ResultCode::NoRight;
    StoreTransaction transaction(ctx.db);
    const auto stored = storedInvoice(ctx, sent.InvoiceId);
    if (!stored)
        return ResultCode::Refused;
    if (!stored->compendiumId.isEmpty())
        return VatoffResult::LinkedToSummary;
    if (stored->approved == Approval::Approved)
        return VatoffResult::Approved;
    const QDate leaving = RealDateOrNull(sent.LeavingDate);
    const QString time = sent.LeavingTime.trimmed();
    // Transport type must lie within -1 to 2; a gate, when given, must exist as a customs
    // definition.
    if (!leaving.isValid() || leaving < stored->invoiceDate || !validTime(time) || sent.TransportTypeId < -1
        || sent.TransportTypeId > 2 || (sent.CustomId > 0 && !definitionExists(ctx.db, sent.CustomId, tdGumruk)))
        return ResultCode::Refused;
    ColumnValues values{{"LeavingDate", Store::dateText(leaving)},
                        {"LeavingTime", time},
                        {"TransportTypeId", sent.TransportTypeId},
                        {"TransportCompanyId", sent.TransportCompanyId},
                        {"TransportCompanyJourneyNo", sent.TransportCompanyJourneyNo.trimmed()},
                        {"UpdatedBy", ctx.caller.userId},
                        {"UpdateDate", Store::nowText()}};
    if (sent.CustomId > 0)
        values.append({"CustomId", sent.CustomId});
    // Only the exit fields and update stamps change; totals, lines and print state stay as stored.
    updateRow(ctx.db, QStringLiteral("dbo.INVOICE_VATOFF_MASTER"), values, QStringLiteral("InvoiceId"), stored->id);
    if (!transaction.commit())
        throw ServiceFault(QStringLiteral("Çıkış bilgisi kaydedilemedi."));
    return ResultCode::Ok;
}

// listFlightPlanInvoiceVatoff lists the exits still ahead of customs: live
// invoices waiting for approval that have an exit date, in the VAT-off list's
// columns and where fields, by exit date and time unless an order is given.
QVariant listFlightPlanInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    // Uses the flight-plan list, so its filter and default order apply.
    requireVatoffLookup(ctx);
    return listAnswer<TVatoffInvoiceList>(ctx.db, flightPlanList(), flightPlanParams(args.get<TListSearchParams>("SearchParams")),
                                          vatoffReach(ctx));
}

// listFlightPlanCountInvoiceVatoff: how many rows that list has in all, paging aside.
QVariant listFlightPlanCountInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    requireVatoffLookup(ctx);
    // Takes the same order default as the list so the built query matches it.
    TListSearchParams params = flightPlanParams(args.get<TListSearchParams>("SearchParams"));
    // Zero bounds go to ListEngine as the list request without paging bounds, so the count covers
    // every matching row.
    params.RecordFrom = 0;
    params.RecordTo = 0;
    const ListQuery query = ListEngine::build(flightPlanList(), params, vatoffReach(ctx));
    // Wraps the list query as a subquery with the same values, so filters and reach match the list
    // exactly; 0 when no row comes back.
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT COUNT(*) FROM (%1)").arg(query.sql), query.values);
    return q.next() ? q.value(0).toInt() : 0;
}

// Needs the Print right and a stored invoice within reach. No lock is checked, so an approved or
// linked invoice can still be printed again.
QVariant setPrintCountInvoiceVatoff(RequestContext &ctx, const OperationArgs &args)
{
    const TVatoffInvoice sent = args.get<TVatoffInvoice>("InvoiceVatoff");
    if (!ctx.hasRight(MenuId::VatoffInvoiceEntry, RightKind::Print))
        return ResultCode::NoRight;
    StoreTransaction transaction(ctx.db);
    const auto stored = storedInvoice(ctx, sent.InvoiceId);
    if (!stored)
        return ResultCode::Refused;
    // The count is the service's: one more per print, whatever the window holds.
    runQuery(ctx.db, QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET InvoicePrinted = 'E', InvoicePrintedCount = InvoicePrintedCount + 1, "
                                    "InvoicePrintedBy = ?, InvoicePrintDate = ? WHERE InvoiceId = ?"),
             {ctx.caller.userId, Store::nowText(), stored->id});
    if (!transaction.commit())
        throw ServiceFault(QStringLiteral("Yazdırma sayısı kaydedilemedi."));
    return ResultCode::Ok;
}

// "ADI SOYADI (KULLANICI)" of a user key; "-" for none.
QString userLabel(QSqlDatabase db, const QString &userId)
{
    // Gives "-" for an empty key, the key itself for an unknown user or one with a blank name, and
    // otherwise "Name Surname (key)".
    if (userId.isEmpty())
        return QStringLiteral("-");
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT UserName, UserSurname FROM dbo.USERS WHERE UserId = ?"), {userId});
    if (!q.next())
        return userId;
    const QString name = (q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString()).trimmed();
    return name.isEmpty() ? userId : QStringLiteral("%1 (%2)").arg(name, userId);
}

// A stored date or date-time as the user reads it: "dd.MM.yyyy[ hh:mm]".
QString moment(const QString &stored)
{
    // Gives "-" when the text has no readable date. The time is characters 12 to 16, shown only
    // when all five are there, so "yyyy-MM-dd hh:mm:ss" becomes "dd.MM.yyyy hh:mm" and a bare date
    // gives no time.
    const QDate day = Store::dateFromText(stored);
    if (!day.isValid())
        return QStringLiteral("-");
    const QString time = stored.mid(11, 5);
    return day.toString(QStringLiteral("dd.MM.yyyy")) + (time.size() == 5 ? QLatin1Char(' ') + time : QString());
}

QString money(double lira)
{
    // Two decimals in Turkish number style, followed by " TL".
    return FormatTurkishNumber(lira, 2) + QStringLiteral(" TL");
}

// The answer both info handlers give when the invoice is missing, deleted or outside reach.
const QString kNoRecordInfo = QStringLiteral("Kayıt bilgisi bulunamadı.");

// The stored header row of an invoice within reach, for the info texts.
std::optional<QSqlRecord> infoRow(const RequestContext &ctx, const QString &invoiceId)
{
    // The same header query as readInvoice, returned as a raw record so columns can be read by
    // name.
    QVariantList values{invoiceId.trimmed()};
    QSqlQuery q = runQuery(ctx.db, invoiceSelect() + QStringLiteral(" WHERE M.InvoiceId = ? AND M.RecStat = 1") + reachSql(vatoffReach(ctx), &values),
                           values);
    if (!q.next())
        return std::nullopt;
    return q.record();
}

// getInvoiceVatoffInfo: what the invoice is and where it stands.
QVariant getInvoiceVatoffInfo(RequestContext &ctx, const OperationArgs &args)
{
    requireVatoffLookup(ctx);
    const auto row = infoRow(ctx, args.get<QString>("InvoiceVatoffID"));
    if (!row)
        return kNoRecordInfo;
    // Reads any header column as text by its name.
    const auto text = [&](const char *column) { return row->value(QLatin1String(column)).toString(); };
    QStringList lines;
    // Seven lines: number and date, company and shop, tourist, amounts, decision, print state and
    // summary link.
    lines << QStringLiteral("Fatura: %1 %2, %3").arg(text("InvoiceSerial"), text("InvoiceNo"), moment(text("InvoiceDate")))
          << QStringLiteral("Firma / Şube: %1 / %2").arg(text("CustomerName"), text("ShopName"))
          << QStringLiteral("Turist: %1, Pasaport No: %2").arg(text("TouristNameSurname"), text("TouristPassportId"))
          << QStringLiteral("Matrah: %1, KDV: %2, Genel Toplam: %3")
                 .arg(money(row->value(QStringLiteral("InvoiceTotal")).toDouble()),
                      money(row->value(QStringLiteral("InvoiceVatTotal")).toDouble()),
                      money(row->value(QStringLiteral("InvoiceGrandTotal")).toDouble()))
          << QStringLiteral("Onay Durumu: %1").arg(ApprovalStatusText(text("InvoiceApproved")))
          << (text("InvoicePrinted") == Flag::Yes
                  ? QStringLiteral("Basıldı: Evet (%1 kez)").arg(text("InvoicePrintedCount"))
                  : QStringLiteral("Basıldı: Hayır"))
          << (text("CompendiumId").isEmpty()
                  ? QStringLiteral("İcmal: Bağlı değil")
                  : QStringLiteral("İcmal: %1 No'lu, %2").arg(text("CompendiumNo"), moment(text("CompendiumDate"))));
    return lines.join(QLatin1Char('\n'));
}

// getInvoiceUserInfoVatoff: who created, changed, printed and approved the
// invoice, and when ("Kayıt Bilgisi" of the list window).
QVariant getInvoiceUserInfoVatoff(RequestContext &ctx, const OperationArgs &args)
{
    requireVatoffLookup(ctx);
    const auto row = infoRow(ctx, args.get<QString>("InvoiceVatoffID"));
    if (!row)
        return kNoRecordInfo;
    const auto text = [&](const char *column) { return row->value(QLatin1String(column)).toString(); };
    // Looks each user up separately, so one answer can run up to four user queries.
    const auto who = [&](const char *column) { return userLabel(ctx.db, text(column)); };
    QStringList lines;
    lines << QStringLiteral("Kaydeden: %1, %2").arg(who("CreatedBy"), moment(text("CreateDate")));
    lines << (text("UpdatedBy").isEmpty() ? QStringLiteral("Güncelleyen: -")
                                          : QStringLiteral("Güncelleyen: %1, %2").arg(who("UpdatedBy"), moment(text("UpdateDate"))));
    lines << (text("InvoicePrinted") == Flag::Yes
                  ? QStringLiteral("Yazdıran: %1, %2 (%3 kez)").arg(who("InvoicePrintedBy"), moment(text("InvoicePrintDate")), text("InvoicePrintedCount"))
                  : QStringLiteral("Yazdıran: -"));
    // With no approver only the current status is shown, which also covers an invoice sent back to
    // waiting.
    lines << (text("InvoiceApprovedBy").isEmpty()
                  ? QStringLiteral("Onaylayan: - (%1)").arg(ApprovalStatusText(text("InvoiceApproved")))
                  : QStringLiteral("Onaylayan: %1, %2 (%3)")
                        .arg(who("InvoiceApprovedBy"), moment(text("InvoiceApprovedAt")), ApprovalStatusText(text("InvoiceApproved"))));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Left joins throughout, so a master row with missing references still shows. The aliases here are
// the ones listColumnsSql and the where names use, and the leading space lets the text follow a
// select list directly.
const QString &vatoffInvoiceFrom()
{
    static const QString from = QStringLiteral(
        " FROM dbo.INVOICE_VATOFF_MASTER M"
        " LEFT JOIN dbo.DEFINITIONS E ON E.DefinitionId = M.DestinationCountryId"
        " LEFT JOIN dbo.DEFINITIONS E1 ON E1.DefinitionId = M.TouristNationalityId"
        " LEFT JOIN dbo.DEFINITIONS E2 ON E2.DefinitionId = M.CustomId"
        " LEFT JOIN dbo.DEFINITIONS T ON T.DefinitionId = M.TouristAgencyId"
        " LEFT JOIN dbo.DEFINITIONS T1 ON T1.DefinitionId = M.TransportCompanyId"
        " LEFT JOIN dbo.DEFINITIONS CA ON CA.DefinitionId = M.CustomerAssistentId"
        " LEFT JOIN dbo.CUSTOMERS C1 ON C1.CustomerId = M.CustomerId"
        " LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = M.ShopId"
        " LEFT JOIN dbo.USERS U ON U.UserId = M.InvoiceApprovedBy");
    return from;
}

const ListDefinition &vatoffInvoiceList()
{
    // Built once; the flight-plan list starts from a copy of it.
    static const ListDefinition list = buildVatoffInvoiceList();
    return list;
}

// The company conditions from companyScope on M.CustomerId, plus the caller's shop for a company
// user. Every read and write here adds them.
QList<ListCondition> vatoffReach(const RequestContext &ctx)
{
    QList<ListCondition> reach = companyScope(ctx, QStringLiteral("M.CustomerId"));
    if (ctx.caller.userType == UserType::CompanyUser)
        reach.append({QStringLiteral("M.ShopId = ?"), {ctx.caller.shopId}});
    return reach;
}

// Makes a 32-character upper-case hex key: 12 digits of milliseconds (48 bits) followed by two
// 10-digit random parts (40 bits each). Because the time comes first, keys made later sort later
// as text.
QString newDocumentKey(const QDateTime &at)
{
    // A time before the epoch is clamped to 0, and the value is masked to 48 bits so it fits 12
    // hex digits; 1 ms gives "000000000001".
    const quint64 millis = quint64(qMax<qint64>(0, at.toMSecsSinceEpoch())) & 0xFFFFFFFFFFFFull;
    // Uses the system random generator for both random parts.
    QRandomGenerator *random = QRandomGenerator::system();
    const quint64 high = random->generate64() & 0xFFFFFFFFFFull; // 40 bits
    const quint64 low = random->generate64() & 0xFFFFFFFFFFull;  // 40 bits
    return (QStringLiteral("%1").arg(millis, 12, 16, QLatin1Char('0')) + QStringLiteral("%1").arg(high, 10, 16, QLatin1Char('0'))
            + QStringLiteral("%1").arg(low, 10, 16, QLatin1Char('0')))
        .toUpper();
}

// Each SOAP name maps to its handler here; the report handlers are registered by their own
// function in the same call.
void registerVatoffHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getInvoiceVatoff", getInvoiceVatoff);
    registry.addSoap("getInvoiceVatoffInfo", getInvoiceVatoffInfo);
    registry.addSoap("setInvoiceVatoff", setInvoiceVatoff);
    registry.addSoap("listInvoiceVatoff", listInvoiceVatoff);
    registry.addSoap("approveInvoiceVatoff", approveInvoiceVatoff);
    registry.addSoap("flightPlanInvoiceVatoff", flightPlanInvoiceVatoff);
    registry.addSoap("listFlightPlanInvoiceVatoff", listFlightPlanInvoiceVatoff);
    registry.addSoap("listFlightPlanCountInvoiceVatoff", listFlightPlanCountInvoiceVatoff);
    registry.addSoap("setPrintCountInvoiceVatoff", setPrintCountInvoiceVatoff);
    registry.addSoap("getInvoiceUserInfoVatoff", getInvoiceUserInfoVatoff);
    registerVatoffReports(registry);
}
