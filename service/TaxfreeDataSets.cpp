/*
 * Describes five numbered data sets of tax-free work (safe movements, summaries, electronic
 * invoices, card refund attempts and agency commissions) and registers one handler for each
 * number. Each query is built once on first use, inside a function-local static. Its columns are
 * listed in the same order as its select's expressions, matched by position. Every handler first
 * calls requireLookup with the menus that may open the list. It then passes its query, the
 * client's where items and a scope of conditions to runDataSet; the scope comes from paymentScope,
 * companyScope or the caller's own company.
 */
#include "TaxfreeDataSets.h"

#include "DataSets.h"
#include "DefinitionHandlers.h"
#include "HandlerSupport.h"
#include "TaxfreeRules.h"

namespace {

using T = ListFieldType;
using F = FdbsFieldType;

// An amount column of lira as integer kuruş, so that sums are exact.
QString kurus(const QString &column)
{
    // Multiplies and rounds before the cast, so a float such as 1233.9999 becomes 1234 rather than
    // being truncated to 1233. For example, 12.34 lira becomes 1234.
    return QStringLiteral("CAST(ROUND(%1 * 100) AS INTEGER)").arg(column);
}

// A wide-string column of the given size, which defaults to 100 characters; the fourth field is
// set only by money().
DataSetColumn text(const char *name, int size = 100)
{
    return {QString::fromUtf8(name), F::WideString, size, false};
}

// A column of a fixed type with no size, such as Int32, Date or DateTime.
DataSetColumn column(const char *name, FdbsFieldType type)
{
    return {QString::fromUtf8(name), type, 0, false};
}

// A FmtBCD column with the fourth field true; in these queries its select expression is an amount
// in integer kuruş.
DataSetColumn money(const char *name)
{
    return {QString::fromUtf8(name), F::FmtBCD, 0, true};
}

// The name of the user who paid (or the login name of one no longer there).
const QString kPayerName = QStringLiteral("COALESCE(TRIM(U.UserName || ' ' || U.UserSurname), TP.PaymentUser)");

// Builds CASE MONTH(date) WHEN 1 THEN 'OCAK' … WHEN 12 THEN 'ARALIK' ELSE '' END, so a March date
// shows as MART. A month outside 1 to 12, or a null one, gives the empty text.
QString monthNameSql(const QString &date)
{
    // Month m takes entry m - 1. The names are pasted into SQL literals as they are, which works
    // because none of them holds a quote.
    static const char *const months[] = {"OCAK",   "ŞUBAT",   "MART", "NİSAN", "MAYIS", "HAZİRAN",
                                         "TEMMUZ", "AĞUSTOS", "EYLÜL", "EKİM", "KASIM", "ARALIK"};
    QString sql = QStringLiteral("CASE MONTH(%1)").arg(date);
    for (int m = 1; m <= 12; ++m)
        sql += QStringLiteral(" WHEN %1 THEN '%2'").arg(m).arg(QString::fromUtf8(months[m - 1]));
    return sql + QStringLiteral(" ELSE '' END");
}

// 1: the movements of a payment safe, in the column order the statement
// windows lay out by position. "Kasadan Çıkan" is what left (−) or came into
// (+) the safe; its sum over all of a safe's rows is the safe's balance.
const DataSetQuery &safeMovements()
{
    // The lambda runs only on the first call. C++ makes this initialisation thread-safe, so
    // concurrent requests share one query.
    static const DataSetQuery query = [] {
        DataSetQuery q;
        q.tableName = QStringLiteral("DataSet1");
        // There are 13 columns for 13 select expressions. Adding or moving a column means moving
        // its expression to the same position.
        q.columns = {text("TaxfreePaymentId", 32), column("Gün", F::Int32),   text("Ay", 10),
                     column("Yıl", F::Int32),      column("İşlem No", F::Int32), text("Fatura No", 40),
                     text("Firma", 200),           text("Mağaza", 200),     money("İade"),
                     money("Masraf"),              money("Kasadan Çıkan"), text("Ödemeyi Yapan", 100),
                     text("Ödeme Zamanı", 8)};
        // Rows whose RecType is not 1 show an empty invoice number and zero refund and cost, but
        // still their safe movement, so the balance sum includes them. substr(PaymentTime, 12, 8)
        // skips the 11 characters of date and space and keeps HH:mm:ss.
        q.select = QStringLiteral("SELECT TP.TaxfreePaymentId, DAY(TP.OperationDate), %1, YEAR(TP.OperationDate), TP.OperationNo, "
                                  "CASE TP.RecType WHEN 1 THEN TRIM(TP.InvoiceSerial || ' ' || TP.InvoiceNo) ELSE '' END, "
                                  "COALESCE(C.CustomerName, ''), COALESCE(S.ShopName, ''), "
                                  "CASE TP.RecType WHEN 1 THEN %2 ELSE 0 END, CASE TP.RecType WHEN 1 THEN %3 ELSE 0 END, %4, %5, "
                                  "substr(TP.PaymentTime, 12, 8) "
                                  "FROM dbo.INVOICE_TAXFREE_PAYMENT TP "
                                  "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = TP.CustomerId "
                                  "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = TP.ShopId "
                                  "LEFT JOIN dbo.USERS U ON U.UserId = TP.PaymentUser")
                       .arg(monthNameSql(QStringLiteral("TP.OperationDate")), kurus(QStringLiteral("TP.ReturnTotal")),
                            kurus(QStringLiteral("TP.PaymentCost")), safeMovementKurusSql(QStringLiteral("TP")), kPayerName);
        // Only rows with RecStat 1 are listed, whatever the client filters on.
        q.baseWhere = QStringLiteral("TP.RecStat = 1");
        q.orderBy = QStringLiteral("TP.OperationDate, TP.OperationNo");
        // The filters a client may use. Going by cardTransactions, where the bare TaxfreePaymentId
        // maps to T.TaxfreePaymentId, the first string is the name a where item carries and the
        // second the SQL it stands for.
        q.allow(QStringLiteral("TP.AccountsPayableId"), QStringLiteral("TP.AccountsPayableId"), T::Integer)
            .allow(QStringLiteral("TP.OperationDate"), QStringLiteral("TP.OperationDate"), T::Date);
        return q;
    }();
    return query;
}

// Linked documents of a summary: tax-free payments or VAT-off invoices.
QString summaryDocumentsSql(const QString &aggregate)
{
    // Adds two correlated subqueries, one over each document table. Each is wrapped in COALESCE
    // because SUM over no rows is NULL and would make the whole sum NULL. For example, three
    // tax-free payments and no VAT-off invoices give 3 + 0 = 3.
    return QStringLiteral("COALESCE((SELECT %1 FROM dbo.INVOICE_TAXFREE_PAYMENT P WHERE P.CompendiumId = COM.CompendiumId AND P.RecStat = 1), 0) "
                          "+ COALESCE((SELECT %2 FROM dbo.INVOICE_VATOFF_MASTER P WHERE P.CompendiumId = COM.CompendiumId AND P.RecStat = 1), 0)")
        .arg(aggregate, aggregate);
}

// 3: the summaries of the search window: its first three columns hidden, then
// number, date, company, final payment date, rate and the ERP flag; the count
// and commission of the documents linked to each come last.
const DataSetQuery &summaries()
{
    static const DataSetQuery query = [] {
        DataSetQuery q;
        q.tableName = QStringLiteral("DataSet3");
        // There are 11 columns for 11 expressions; the last two are the count and the commission
        // sum.
        q.columns = {text("CompendiumId", 32),        column("CustomerId", F::Int32), column("CompendiumType", F::Int32),
                     column("İcmal No", F::Int32),    column("İcmal Tarihi", F::Date), text("Firma Ünvanı", 200),
                     column("ExpiryDate", F::Date),   column("Komisyon Oranı", F::Double), text("Muhasebeleştirildi", 1),
                     column("Belge Sayısı", F::Int32), money("Komisyon Toplamı")};
        q.select = QStringLiteral("SELECT COM.CompendiumId, COM.CustomerId, COM.CompendiumType, COM.CompendiumNo, COM.CompendiumDate, "
                                  "COALESCE(C.CustomerName, ''), COM.ExpiryDate, COM.CommissionRate, COM.AccountancyConnected, %1, %2 "
                                  "FROM dbo.COMPENDIUM COM LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = COM.CustomerId")
                       .arg(summaryDocumentsSql(QStringLiteral("COUNT(*)")),
                            summaryDocumentsSql(QStringLiteral("SUM(") + kurus(QStringLiteral("P.CommissionTotal")) + QLatin1Char(')')));
        q.baseWhere = QStringLiteral("COM.RecStat = 1");
        // The highest summary number comes first.
        q.orderBy = QStringLiteral("COM.CompendiumNo DESC");
        q.allow(QStringLiteral("COM.CompendiumType"), QStringLiteral("COM.CompendiumType"), T::Integer)
            .allow(QStringLiteral("COM.AccountancyConnected"), QStringLiteral("COM.AccountancyConnected"), T::Text)
            .allow(QStringLiteral("COM.CustomerId"), QStringLiteral("COM.CustomerId"), T::Integer)
            .allow(QStringLiteral("COM.CompendiumDate"), QStringLiteral("COM.CompendiumDate"), T::Date)
            .allow(QStringLiteral("YEAR(COM.CompendiumDate)"), QStringLiteral("YEAR(COM.CompendiumDate)"), T::Integer)
            .allow(QStringLiteral("COM.CompendiumNo"), QStringLiteral("COM.CompendiumNo"), T::Integer);
        return q;
    }();
    return query;
}

// 4: approved electronic invoices. The company is the one whose tax number the
// invoice carries (-1: none, the invoice cannot be used), its shop the one
// whose e-invoice series starts the invoice number.
const DataSetQuery &electronicInvoices()
{
    static const DataSetQuery query = [] {
        DataSetQuery q;
        q.tableName = QStringLiteral("DataSet4");
        q.columns = {text("InvoiceId", 36),         column("CustomerId", F::Int32), column("ShopId", F::Int32),
                     column("InvoiceType", F::Int32), column("RecordStatus", F::Int32), text("Fatura No", 16),
                     column("Fatura Tarihi", F::Date), text("Turist Adı", 100),      text("Turist Soyadı", 100),
                     text("Pasaport No", 30),          column("Onay Tarihi", F::Date), text("Onay No", 30),
                     text("Firma VKN", 11),            text("Firma Ünvanı", 200),      text("ETTN", 36),
                     text("ApproveNotes", 1000)};
        // The company is the live customer with the invoice's tax number, the lowest CustomerId
        // winning when several share it. The shop is that company's live shop whose ShopCode
        // equals the first three characters of the invoice number. Either one is -1 when no row
        // matches.
        q.select = QStringLiteral(
            "SELECT eINV.InvoiceId, "
            "COALESCE((SELECT C.CustomerId FROM dbo.CUSTOMERS C WHERE C.TaxNumber = eINV.TaxNo AND C.RecStat = 1 ORDER BY C.CustomerId LIMIT 1), -1), "
            "COALESCE((SELECT S.ShopId FROM dbo.CUSTOMER_SHOPS S JOIN dbo.CUSTOMERS C ON C.CustomerId = S.CustomerId "
            "WHERE C.TaxNumber = eINV.TaxNo AND C.RecStat = 1 AND S.RecStat = 1 AND S.ShopCode = substr(eINV.InvoiceNo, 1, 3) "
            "ORDER BY S.ShopId LIMIT 1), -1), "
            "eINV.InvoiceType, eINV.RecordStatus, eINV.InvoiceNo, eINV.InvoiceDate, eINV.TouristName, eINV.TouristSurname, "
            "eINV.PassportNo, eINV.ApproveDate, eINV.ApproveNo, eINV.TaxNo, eINV.CustomerName, eINV.ETTN, eINV.ApproveNotes "
            "FROM dbo.E_INVOICES eINV");
        // No baseWhere is set, so only the client's items and the scope narrow these rows.
        q.orderBy = QStringLiteral("eINV.InvoiceDate DESC, eINV.InvoiceNo");
        // Each text field is allowed under its own qualified SQL name.
        for (const char *field : {"InvoiceNo", "TouristName", "TouristSurname", "PassportNo", "ETTN", "TaxNo", "CustomerName"}) {
            const QString name = QStringLiteral("eINV.") + QString::fromLatin1(field);
            q.allow(name, name, T::Text);
        }
        q.allow(QStringLiteral("eINV.InvoiceDate"), QStringLiteral("eINV.InvoiceDate"), T::Date)
            .allow(QStringLiteral("eINV.ApproveDate"), QStringLiteral("eINV.ApproveDate"), T::Date)
            .allow(QStringLiteral("eINV.RecordStatus"), QStringLiteral("eINV.RecordStatus"), T::Integer)
            .allow(QStringLiteral("eINV.InvoiceType"), QStringLiteral("eINV.InvoiceType"), T::Integer);
        return q;
    }();
    return query;
}

// 5: the card refunds tried for one payment, whatever the bank answered; the
// first ten columns are the card window's hidden ones.
const DataSetQuery &cardTransactions()
{
    static const DataSetQuery query = [] {
        DataSetQuery q;
        q.tableName = QStringLiteral("DataSet5");
        // There are 15 columns for 15 expressions.
        q.columns = {column("TransactionId", F::Int32), text("TaxfreePaymentId", 32),  text("BankPaymentId", 30),
                     text("AuthorizeCode", 10),         text("ErrorMessage", 200),     text("HostMessage", 200),
                     text("CardBrand", 30),             text("CardIssuer", 100),       text("CardHolder", 100),
                     text("CreatedBy", 50),             column("İşlem Zamanı", F::DateTime), money("Ödeme Tutarı"),
                     text("Kart Numarası", 19),         text("Response", 10),          text("İşlemi Yapan", 100)};
        // The inner join drops transactions whose payment row is absent. It also gives the TP
        // alias that paymentScope's conditions in cardTransactionsDataSet refer to. The operator
        // falls back to the CreatedBy login name when no user matches.
        q.select = QStringLiteral("SELECT T.TransactionId, T.TaxfreePaymentId, T.BankPaymentId, T.AuthorizeCode, T.ErrorMessage, "
                                  "T.HostMessage, T.CardBrand, T.CardIssuer, T.CardHolder, T.CreatedBy, T.TransactionTime, %1, "
                                  "T.CardNumberMasked, T.Response, COALESCE(TRIM(U.UserName || ' ' || U.UserSurname), T.CreatedBy) "
                                  "FROM dbo.TAXFREE_CARD_TRANSACTIONS T "
                                  "JOIN dbo.INVOICE_TAXFREE_PAYMENT TP ON TP.TaxfreePaymentId = T.TaxfreePaymentId "
                                  "LEFT JOIN dbo.USERS U ON U.UserId = T.CreatedBy")
                       .arg(kurus(QStringLiteral("T.Amount")));
        q.orderBy = QStringLiteral("T.TransactionId");
        // Two names map to the same column, so a where item may name it with or without the T.
        // prefix.
        q.allow(QStringLiteral("TaxfreePaymentId"), QStringLiteral("T.TaxfreePaymentId"), T::Text)
            .allow(QStringLiteral("T.TaxfreePaymentId"), QStringLiteral("T.TaxfreePaymentId"), T::Text)
            .allow(QStringLiteral("T.Response"), QStringLiteral("T.Response"), T::Text);
        return q;
    }();
    return query;
}

// 6: the refunds paid out of an agency's safe, with the agency's commission
// kept on each when it was paid.
const DataSetQuery &agencyCommissions()
{
    static const DataSetQuery query = [] {
        DataSetQuery q;
        q.tableName = QStringLiteral("DataSet6");
        // There are 9 columns for 9 expressions.
        q.columns = {text("TaxfreePaymentId", 32), column("Payment Date", F::Date), column("Operation No", F::Int32),
                     text("Invoice No", 40),       text("Company", 200),           money("Refund Value"),
                     money("Agency Commission"),   text("Operator", 100),          text("Payment Time", 8)};
        q.select = QStringLiteral("SELECT TP.TaxfreePaymentId, TP.OperationDate, TP.OperationNo, TRIM(TP.InvoiceSerial || ' ' || TP.InvoiceNo), "
                                  "COALESCE(C.CustomerName, ''), %1, %2, %3, substr(TP.PaymentTime, 12, 8) "
                                  "FROM dbo.INVOICE_TAXFREE_PAYMENT TP "
                                  "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = TP.CustomerId "
                                  "LEFT JOIN dbo.USERS U ON U.UserId = TP.PaymentUser")
                       .arg(kurus(QStringLiteral("TP.ReturnTotal")), kurus(QStringLiteral("TP.AgencyCommission")), kPayerName);
        // Only live rows with RecType 1 are listed, the type that in safeMovements carries an
        // invoice and a refund amount.
        q.baseWhere = QStringLiteral("TP.RecStat = 1 AND TP.RecType = 1");
        q.orderBy = QStringLiteral("TP.OperationDate, TP.OperationNo");
        q.allow(QStringLiteral("TP.AccountsPayableId"), QStringLiteral("TP.AccountsPayableId"), T::Integer)
            .allow(QStringLiteral("YEAR(TP.OperationDate)"), QStringLiteral("YEAR(TP.OperationDate)"), T::Integer)
            .allow(QStringLiteral("MONTH(TP.OperationDate)"), QStringLiteral("MONTH(TP.OperationDate)"), T::Integer)
            .allow(QStringLiteral("TP.OperationDate"), QStringLiteral("TP.OperationDate"), T::Date);
        return q;
    }();
    return query;
}

QJsonArray safeMovementsDataSet(RequestContext &ctx, const QList<TWhereItem> &items)
{
    // The rights check comes before runDataSet and takes either of the safe status and agency
    // refund entry menus.
    requireLookup(ctx, {MenuId::SafeStatus, MenuId::AgencyRefundEntry});
    return runDataSet(ctx, safeMovements(), items, paymentScope(ctx, QStringLiteral("TP")));
}

QJsonArray summariesDataSet(RequestContext &ctx, const QList<TWhereItem> &items)
{
    requireLookup(ctx, {MenuId::TaxfreeSummary, MenuId::VatoffSummary});
    // Summaries are narrowed by their CustomerId through companyScope.
    return runDataSet(ctx, summaries(), items, companyScope(ctx, QStringLiteral("COM.CustomerId")));
}

QJsonArray electronicInvoicesDataSet(RequestContext &ctx, const QList<TWhereItem> &items)
{
    requireLookup(ctx, {MenuId::ApprovedEInvoices, MenuId::TaxfreeRefundEntry, MenuId::AgencyRefundEntry});
    QList<ListCondition> scope;
    // When ownCompany() gives -1, no condition is added. Otherwise only invoices whose tax number
    // belongs to that company are listed, matched the same way the select finds the company.
    if (ctx.caller.ownCompany() != -1)
        scope.append({QStringLiteral("eINV.TaxNo IN (SELECT TaxNumber FROM dbo.CUSTOMERS WHERE CustomerId = ?)"), {ctx.caller.ownCompany()}});
    return runDataSet(ctx, electronicInvoices(), items, scope);
}

QJsonArray cardTransactionsDataSet(RequestContext &ctx, const QList<TWhereItem> &items)
{
    requireLookup(ctx, {MenuId::CardRefund, MenuId::TaxfreeRefundEntry});
    // The payment scope is applied to TP, the payment each card transaction joins.
    return runDataSet(ctx, cardTransactions(), items, paymentScope(ctx, QStringLiteral("TP")));
}

QJsonArray agencyCommissionsDataSet(RequestContext &ctx, const QList<TWhereItem> &items)
{
    requireLookup(ctx, MenuId::AgencyCommissionReport);
    // The payment scope comes first; an agency user is then narrowed further to their own agency.
    QList<ListCondition> scope = paymentScope(ctx, QStringLiteral("TP"));
    // A safe may serve several agencies: an agency's users see their agency's payments.
    if (ctx.caller.userType == UserType::PaymentAgency)
        scope.append({QStringLiteral("TP.PaymentAgencyId = ?"), {ctx.caller.paymentAgencyId}});
    return runDataSet(ctx, agencyCommissions(), items, scope);
}

} // namespace

// The numbers match the DataSetN table name of each query.
void registerTaxfreeDataSets()
{
    registerDataSetType(1, safeMovementsDataSet);
    registerDataSetType(3, summariesDataSet);
    registerDataSetType(4, electronicInvoicesDataSet);
    registerDataSetType(5, cardTransactionsDataSet);
    registerDataSetType(6, agencyCommissionsDataSet);
}
