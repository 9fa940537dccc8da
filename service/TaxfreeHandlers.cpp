/*
 * Serves tax-free refund payments and fund transfers: reading, listing, saving, changing and
 * deleting them, printing their receipt, paying a refund back to a card through a simulated bank,
 * and three small REST lookups. Saves, changes and deletions go through PaymentSave, which opens
 * one write transaction and then, in a fixed order, loads the stored row, checks the caller's
 * right, validates and recomputes the record, checks the cash balances it touches and writes.
 * Reads go through findPayment, which adds the caller's scope conditions to every lookup.
 * registerTaxfreeHandlers binds every entry point to its wire name.
 */
#include "TaxfreeHandlers.h"

#include "DeliveryHandlers.h"
#include "EInvoiceDocuments.h"
#include "HandlerSupport.h"
#include "NumberFormat.h"
#include "ServiceSettings.h"
#include "TaxfreeDataSets.h"
#include "TaxfreeRules.h"
#include "VelstorDocumentRecords.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

using T = ListFieldType;

// Every joined name is wrapped in COALESCE, so a payment whose customer, shop or definition row is
// missing still comes back, with an empty name in place of NULL; findPayment and paymentList both
// build on this text.
const QString kPaymentSelect = QStringLiteral(
    "SELECT TP.*, COALESCE(C.CustomerName, '') AS CustomerName, COALESCE(S.ShopName, '') AS ShopName, "
    "COALESCE(NAT.Name, '') AS TouristNationalityName, COALESCE(AP.Name, '') AS AccountsPayableName, "
    "COALESCE(CUS.Name, '') AS CustomName, COALESCE(CUR.Name, '') AS CurrencyName "
    "FROM dbo.INVOICE_TAXFREE_PAYMENT TP "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = TP.CustomerId "
    "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = TP.ShopId "
    "LEFT JOIN dbo.DEFINITIONS NAT ON NAT.DefinitionId = TP.TouristNationalityId "
    "LEFT JOIN dbo.DEFINITIONS AP ON AP.DefinitionId = TP.AccountsPayableId "
    "LEFT JOIN dbo.DEFINITIONS CUS ON CUS.DefinitionId = TP.CustomId "
    "LEFT JOIN dbo.DEFINITIONS CUR ON CUR.DefinitionId = TP.CurrencyId");

// Shared by the refund party check whenever a caller tied to one company names another.
const QString kCompanyOutOfReach = QStringLiteral("Bu firmanın kayıtlarına erişim yetkiniz yok!");

// Windows that read payments: refund entry, agency refund, card refund, fund
// transfer, safe status and summaries.
const std::initializer_list<int> kPaymentReaders = {MenuId::TaxfreeRefundEntry, MenuId::AgencyRefundEntry, MenuId::CardRefund,
                                                   MenuId::FundTransfer,       MenuId::SafeStatus,        MenuId::TaxfreeSummary};

// The list is built once, on the first call, by the static initializer (C++ makes that
// initialization happen once even under concurrent calls); later calls return the same object.
const ListDefinition &paymentList()
{
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Taxfree Ödeme");
        l.select = kPaymentSelect;
        // Only live rows are listed; a deleted payment carries RecStat 2 and drops out.
        l.baseWhere = QStringLiteral("TP.RecStat = 1");
        // Gives rows that tie on the chosen sort a fixed order, so paging does not repeat or skip
        // them.
        l.tieBreaker = QStringLiteral("TP.TaxfreePaymentId");
        // Maps each grid column name to the SQL expression it sorts and filters on, with its type;
        // the joined names use the same COALESCE expressions as the select, so filtering matches
        // what is shown.
        setGridColumns(l, lkTaxfreePayments,
                       {{"TaxfreePaymentId", {"TP.TaxfreePaymentId"}},
                        {"OperationNo", {"TP.OperationNo", T::Integer}},
                        {"OperationDate", {"TP.OperationDate", T::Date}},
                        {"CustomerName", {"COALESCE(C.CustomerName, '')"}},
                        {"ShopName", {"COALESCE(S.ShopName, '')"}},
                        {"ReturnTotal", {"TP.ReturnTotal", T::Real}},
                        {"CurrencyName", {"COALESCE(CUR.Name, '')"}},
                        {"CurrencyRate", {"TP.CurrencyRate", T::Real}},
                        {"CurrencyTotal", {"TP.CurrencyTotal", T::Real}},
                        {"AccountsPayableName", {"COALESCE(AP.Name, '')"}},
                        {"RecordType", {"TP.RecType", T::Integer}},
                        {"CustomName", {"COALESCE(CUS.Name, '')"}},
                        {"InvoiceDate", {"TP.InvoiceDate", T::Date}},
                        {"InvoiceSerial", {"TP.InvoiceSerial"}},
                        {"InvoiceNo", {"TP.InvoiceNo"}},
                        {"SubTotal", {"TP.SubTotal", T::Real}},
                        {"VatTotal", {"TP.VatTotal", T::Real}},
                        {"GrandTotal", {"TP.GrandTotal", T::Real}},
                        {"TouristNameSurname", {"TP.TouristNameSurname"}},
                        {"TouristNationalityName", {"COALESCE(NAT.Name, '')"}},
                        {"TouristPassportId", {"TP.TouristPassportId"}},
                        {"ApproveDate", {"TP.ApproveDate", T::Date}},
                        {"ApproveNo", {"TP.ApproveNo"}},
                        {"PaymentCost", {"TP.PaymentCost", T::Real}},
                        {"TaxfreeInvoiceId", {"TP.TaxfreeInvoiceId"}}});
        // The fields the tax-free payment filter, the refund windows and the card refund send.
        allowColumns(l, QStringLiteral("TP"), {"CustomerId", "ShopId", "AccountsPayableId", "CustomId", "RecType", "OperationNo"},
                     T::Integer);
        // Text columns are matched as text, including the identifiers, which are keys rather than
        // numbers.
        allowColumns(l, QStringLiteral("TP"),
                     {"CompendiumConnected", "eInvoice", "InvoiceSerial", "InvoiceNo", "TouristNameSurname", "TouristPassportId",
                      "ApproveNo", "TaxfreeInvoiceId", "TaxfreePaymentId"},
                     T::Text);
        // Date columns are compared as dates.
        allowColumns(l, QStringLiteral("TP"), {"InvoiceDate", "OperationDate", "ApproveDate", "CompendiumDate"}, T::Date);
        return l;
    }();
    return list;
}

// Builds the result every save and card call returns: a TaxfreeResult code and, on success, the
// record id or, on refusal, the message to show.
TVelstorResult answer(int code, const QString &message = {})
{
    TVelstorResult result;
    result.ResultCode = code;
    result.ResultMessage = message;
    return result;
}

// The same result wrapped for a SOAP reply.
QVariant answerVariant(int code, const QString &message = {})
{
    return QVariant::fromValue(answer(code, message));
}

// A live payment within the caller's reach.
std::optional<TTaxfreePayment> findPayment(const RequestContext &ctx, const QString &id)
{
    // The id is trimmed before the lookup, so padding sent by a window does not hide the row.
    QString sql = kPaymentSelect + QStringLiteral(" WHERE TP.TaxfreePaymentId = ? AND TP.RecStat = 1");
    QVariantList values{id.trimmed()};
    // Each scope condition is appended in parentheses and its values are appended in the same
    // order, so the ? placeholders stay lined up with their values.
    for (const ListCondition &condition : paymentScope(ctx, QStringLiteral("TP"))) {
        sql += QStringLiteral(" AND (") + condition.sql + QLatin1Char(')');
        values += condition.values;
    }
    // At most one row is expected for a key; no row means the payment is absent, deleted or out of
    // the caller's reach, and the caller cannot tell which.
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return std::nullopt;
    return recordFromRow<TTaxfreePayment>(q.record());
}

// What the service keeps of a payment beyond its record.
struct StoredPayment
{
    // The record as findPayment read it, with the joined names filled in.
    TTaxfreePayment record;
    // Non-empty once the payment is tied to a summary, which freezes it.
    QString compendiumId;
    // The user who first saved the payment; write sets it only on insert, so it survives later
    // changes.
    QString paymentUser;
    // Zero when no agency paid; computeAmounts carries it into corrections.
    int paymentAgencyId = 0;
};

// The reach check comes first through findPayment; only a payment the caller may see gets its
// extra fields read by id.
std::optional<StoredPayment> storedPayment(const RequestContext &ctx, const QString &id)
{
    const std::optional<TTaxfreePayment> record = findPayment(ctx, id);
    if (!record)
        return std::nullopt;
    QSqlQuery q = runQuery(ctx.db, QStringLiteral("SELECT CompendiumId, PaymentUser, PaymentAgencyId FROM dbo.INVOICE_TAXFREE_PAYMENT "
                                          "WHERE TaxfreePaymentId = ?"),
                           {record->TaxfreePaymentId});
    q.next();
    return StoredPayment{*record, q.value(0).toString(), q.value(1).toString(), q.value(2).toInt()};
}

QString userDisplayName(QSqlDatabase db, const QString &userId)
{
    // TRIM drops the trailing space when a user has no surname.
    QSqlQuery q = runQuery(db, QStringLiteral("SELECT TRIM(UserName || ' ' || UserSurname) FROM dbo.USERS WHERE UserId = ?"), {userId});
    // An id with no user row is shown as the id itself rather than as an empty name.
    return q.next() ? q.value(0).toString() : userId;
}

// One save, change or deletion of a refund or fund transfer, checked and
// written inside one write transaction, so that two cashiers paying the same
// invoice, or two agencies emptying one safe, are served one after the other.
class PaymentSave
{
public:
    // The payment is copied, so the validation steps can trim, normalize and overwrite its fields
    // without touching the caller's argument.
    PaymentSave(RequestContext &ctx, const TTaxfreePayment &payment, OperationWord operation)
        : m_ctx(ctx), m_p(payment), m_op(operation)
    {
    }

    // Each step returns a refusal or nothing; the first refusal ends the call before write runs,
    // so nothing is committed for a refused request.
    TVelstorResult run()
    {
        // The transaction is opened before the first read, so the checks and the write see one
        // state of the database.
        StoreTransaction transaction(m_ctx.db);
        // Must run before checkRight, which picks the menu from the kind this step sets.
        if (auto refusal = loadStored())
            return *refusal;
        if (auto refusal = checkRight())
            return *refusal;
        // A deletion needs no validation of the sent record and has its own balance check in
        // remove.
        if (m_op == OperationWord::Delete)
            return remove(transaction);
        // Both preparers set m_movement and m_safe, which the balance checks and write use.
        const auto refusal = m_kind == 2 ? prepareTransfer() : prepareRefund();
        if (refusal)
            return *refusal;
        // The target safe is checked with this save's own movement.
        if (auto short_ = checkBalance(m_p.AccountsPayableId, m_movement))
            return *short_;
        // A row moved to another safe leaves its old safe too.
        if (m_stored && m_stored->record.AccountsPayableId != m_p.AccountsPayableId) {
            // Movement 0 here: the old safe only loses the stored row, whose effect the balance
            // check leaves out by the row's id.
            if (auto short_ = checkBalance(m_stored->record.AccountsPayableId, 0))
                return *short_;
        }
        // write runs only after every check has passed, and the commit follows it, so a failing
        // check never leaves a half-saved row.
        const QString id = write();
        transaction.commit();
        return answer(TaxfreeResult::Ok, id);
    }

private:
    // The refusal for a missing or unusable field, naming the field for the window.
    static TVelstorResult invalid(const QString &field)
    {
        return answer(TaxfreeResult::Invalid, QStringLiteral("Alan boş olamaz: ") + field);
    }

    // Agency callers differ in many steps: their shop is dropped, they must pay from their own
    // safe, the date is forced to today, and their agency's commission is recorded.
    bool isAgency() const { return m_ctx.caller.userType == UserType::PaymentAgency; }

    // U and D work on a live payment the caller can reach; S sends a kind.
    std::optional<TVelstorResult> loadStored()
    {
        // On a store the kind comes from the request, since there is no stored row; only 1
        // (refund) and 2 (transfer) are accepted.
        if (m_op == OperationWord::Store) {
            m_kind = m_p.RecordType;
            if (m_kind != 1 && m_kind != 2)
                return answer(TaxfreeResult::Invalid, QStringLiteral("Geçersiz işlem tipi: %1").arg(m_p.RecordType));
            return std::nullopt;
        }
        // Reached on U and D: the row must be live and within the caller's reach.
        m_stored = storedPayment(m_ctx, m_p.TaxfreePaymentId);
        if (!m_stored)
            return answer(TaxfreeResult::Refused, kNotFound);
        // The stored kind wins over the sent one, and an update that sends a different kind is
        // refused, so a refund never becomes a transfer.
        m_kind = m_stored->record.RecordType;
        if (m_op == OperationWord::Update && m_p.RecordType != m_kind)
            return answer(TaxfreeResult::Invalid, QStringLiteral("Kaydın işlem tipi değiştirilemez!"));
        return std::nullopt;
    }

    // Refunds are the refund entry's (the agency refund's for agency users),
    // transfers the fund transfer's; agency users touch only what they paid;
    // nothing in a summary changes.
    std::optional<TVelstorResult> checkRight()
    {
        // Example: an agency user deleting a refund needs the delete right of the agency refund
        // menu; any caller deleting a transfer needs the delete right of the fund transfer menu.
        const int menu = m_kind == 2 ? MenuId::FundTransfer : isAgency() ? MenuId::AgencyRefundEntry : MenuId::TaxfreeRefundEntry;
        if (!m_ctx.hasRightFor(menu, m_op))
            return answer(TaxfreeResult::NoRight, QStringLiteral("Bu işlem için yetkiniz yok!"));
        // A store has no stored row, so the ownership, summary and card checks below apply only to
        // U and D.
        if (!m_stored)
            return std::nullopt;
        // The compare ignores case, so user ids that differ only in letter case still match.
        if (isAgency() && m_stored->paymentUser.compare(m_ctx.caller.userId, Qt::CaseInsensitive) != 0)
            return answer(TaxfreeResult::NoRight,
                          QStringLiteral("Yanlızca ödemeyi oluşturan kullanıcı kaydı günceleyebilir!\nOluşturan: %1")
                              .arg(userDisplayName(m_ctx.db, m_stored->paymentUser)));
        // A deletion and an update of a payment in a summary get different messages but the same
        // code.
        if (!m_stored->compendiumId.isEmpty())
            return answer(TaxfreeResult::InSummary, m_op == OperationWord::Delete ? QStringLiteral("Ödeme icmale bağlanmıştır! Silinemez!")
                                                                                  : QStringLiteral("Ödeme icmale bağlanmıştır! Güncellenemez!"));
        // The bank paid what the refund said then: a smaller refund or another
        // safe afterwards would let the same refund be paid again.
        if (m_op == OperationWord::Update && paidToCard())
            return answer(TaxfreeResult::Refused, QStringLiteral("Kredi kartına iadesi yapılmış ödeme güncellenemez!"));
        return std::nullopt;
    }

    // Only approved card transactions count; a declined or failed attempt does not lock the
    // payment.
    bool paidToCard() const
    {
        return rowExists(m_ctx.db, QStringLiteral("SELECT 1 FROM dbo.TAXFREE_CARD_TRANSACTIONS WHERE TaxfreePaymentId = ? AND Response = 'Approved'"),
                         {m_stored->record.TaxfreePaymentId});
    }

    // Receives the transaction from run and commits it itself once the row is marked deleted.
    TVelstorResult remove(StoreTransaction &transaction)
    {
        const QString id = m_stored->record.TaxfreePaymentId;
        // The same approved-card test as paidToCard, here applied to deletions.
        if (rowExists(m_ctx.db, QStringLiteral("SELECT 1 FROM dbo.TAXFREE_CARD_TRANSACTIONS WHERE TaxfreePaymentId = ? AND Response = 'Approved'"),
                      {id}))
            return answer(TaxfreeResult::Refused, QStringLiteral("Kredi kartına iadesi yapılmış ödeme silinemez!"));
        // Taking a transfer back must not leave its safe owing money.
        if (auto short_ = checkBalance(m_stored->record.AccountsPayableId, 0))
            return *short_;
        // The row is kept and marked RecStat 2, so lists and lookups, which ask for RecStat 1, no
        // longer see it.
        runQuery(m_ctx.db, QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET RecStat = 2, UpdatedBy = ?, UpdateDate = ? WHERE TaxfreePaymentId = ?"),
                 {m_ctx.caller.userId, Store::nowText(), id});
        transaction.commit();
        return answer(TaxfreeResult::Ok, id);
    }

    // Validates a fund transfer and reshapes it with transferRecord; a transfer touches only the
    // safe, so its movement is its own signed amount.
    std::optional<TVelstorResult> prepareTransfer()
    {
        TTaxfreePayment &p = m_p;
        m_safe = findSafe(m_ctx.db, p.AccountsPayableId);
        // The safe must exist before any amount is read.
        if (!m_safe)
            return invalid(QStringLiteral("Ödeme Hesabı"));
        if (IsNoDate(p.OperationDate))
            return invalid(QStringLiteral("İşlem Tarihi"));
        const std::optional<Decimal> amount = Decimal::fromWire(p.ReturnTotal);
        // The rate is read with four decimals; the amounts use the default precision of fromWire.
        const std::optional<Decimal> rate = Decimal::fromWire(p.CurrencyRate, 4);
        const std::optional<Decimal> foreign = Decimal::fromWire(p.CurrencyTotal);
        // The test is on the absolute value, so a transfer may be negative: -5.00 passes and moves
        // money out, -0.05 and 0.09 are refused.
        if (!amount || (amount->isNegative() ? -*amount : *amount) < Decimal::fromMinorUnits(10, 2))
            return invalid(QStringLiteral("Transfer Tutarı"));
        if (!rate || !foreign || rate->isNegative())
            return answer(TaxfreeResult::Invalid, QStringLiteral("Geçersiz döviz kuru ya da tutarı!"));
        p.Note = p.Note.trimmed();
        if (p.Note.isEmpty())
            return invalid(QStringLiteral("Açıklama"));
        // A currency is optional: zero or less means none, and only a positive id must be a known
        // currency definition.
        if (p.CurrencyId > 0 && !definitionExists(m_ctx.db, p.CurrencyId, tdDoviz))
            return invalid(QStringLiteral("Transfer Döviz Birimi"));
        // Duplicate guard: a live transfer of the same safe, day, amount in kuruş and note, other
        // than the row being changed, refuses this one; comparing ROUND(ReturnTotal * 100) with
        // minorUnits avoids floating point mismatches, so 150.00 matches 15000.
        if (rowExists(m_ctx.db,
                      QStringLiteral("SELECT 1 FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE RecStat = 1 AND RecType = 2 AND AccountsPayableId = ? "
                                     "AND OperationDate = ? AND CAST(ROUND(ReturnTotal * 100) AS INTEGER) = ? AND Note = ? "
                                     "AND TaxfreePaymentId <> ?"),
                      {p.AccountsPayableId, Store::dateText(p.OperationDate), amount->minorUnits(), p.Note, storedId()}))
            return answer(TaxfreeResult::TransferExists, QStringLiteral("Kayıt daha önce tanımlanmış!"));
        // Replaces the sent record, so invoice fields a window may have sent are not stored with a
        // transfer.
        p = transferRecord(p, *amount, *rate, *foreign);
        // Example: a transfer of 250.00 moves +25000 kuruş into its safe; one of -40.00 moves
        // -4000.
        m_movement = amount->minorUnits();
        return std::nullopt;
    }

    // A transfer keeps its safe, day, amounts and note; nothing of an invoice.
    static TTaxfreePayment transferRecord(const TTaxfreePayment &sent, Decimal amount, Decimal rate, Decimal foreign)
    {
        TTaxfreePayment p;
        p.TaxfreePaymentId = sent.TaxfreePaymentId;
        p.OperationDate = sent.OperationDate;
        // -1 fills each party id a transfer does not have.
        p.CustomerId = -1;
        p.ShopId = -1;
        p.TouristNationalityId = -1;
        p.CustomId = -1;
        p.AccountsPayableId = sent.AccountsPayableId;
        p.Note = sent.Note;
        p.ReturnTotal = amount.toDouble();
        // A currency id of zero or less becomes -1.
        p.CurrencyId = sent.CurrencyId > 0 ? sent.CurrencyId : -1;
        p.CurrencyRate = rate.toDouble();
        p.CurrencyTotal = foreign.toDouble();
        p.RecordType = 2;
        p.eInvoice = Flag::No;
        return p;
    }

    // Checks who and where: the company must be live and within reach, the shop must belong to it,
    // the safe must be one the caller may pay from, and nationality and exit gate must be known
    // definitions.
    std::optional<TVelstorResult> checkRefundParties()
    {
        TTaxfreePayment &p = m_p;
        const CallerInfo &c = m_ctx.caller;
        if (!rowExists(m_ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {p.CustomerId}))
            return invalid(QStringLiteral("Firma"));
        // An ownCompany of -1 puts no company limit on the caller; any other value must equal the
        // refund's company.
        if (c.ownCompany() != -1 && p.CustomerId != c.ownCompany())
            return answer(TaxfreeResult::NoRight, kCompanyOutOfReach);
        if (isAgency()) {
            p.ShopId = -1; // agencies pay for the company, not for a shop
        } else {
            if (!rowExists(m_ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMER_SHOPS WHERE ShopId = ? AND CustomerId = ? AND RecStat = 1"),
                           {p.ShopId, p.CustomerId}))
                return invalid(QStringLiteral("Şube"));
            // A company user is further held to its own shop.
            if (c.userType == UserType::CompanyUser && p.ShopId != c.shopId)
                return answer(TaxfreeResult::NoRight, QStringLiteral("Bu şubenin kayıtlarına erişim yetkiniz yok!"));
        }
        // The safe found here is kept in m_safe, which computeAmounts uses for the currency.
        m_safe = findSafe(m_ctx.db, p.AccountsPayableId);
        if (!m_safe)
            return invalid(QStringLiteral("Ödeme Hesabı"));
        // Agency users pay out of their own safe, which their agency must hold;
        // a cash supervisor tied to a safe pays cash out of that one (card and
        // bank-transfer accounts are nobody's till).
        const bool ownSafe = p.AccountsPayableId == c.paymentSafeId;
        // Example: an agency user whose safe is 12 sending safe 12 still needs agencyMayUseSafe
        // for its agency; sending 13 is refused outright. A cash supervisor with safe 12 may use
        // 13 only when 13 is not a cash safe.
        if ((isAgency() && (!ownSafe || !agencyMayUseSafe(m_ctx.db, c.paymentAgencyId, p.AccountsPayableId)))
            || (c.userType == UserType::CashSupervisor && c.paymentSafeId > 0 && !ownSafe && m_safe->isCash()))
            return answer(TaxfreeResult::NoRight, QStringLiteral("Bu kasadan ödeme yetkiniz yok!"));
        // Falls back to the gate of the agency's safe before the gate is checked, so an agency may
        // leave the gate out.
        if (isAgency() && p.CustomId <= 0)
            p.CustomId = m_safe->gateId;
        // Checked after the gate fallback, so the fallback gate is validated too.
        if (!definitionExists(m_ctx.db, p.TouristNationalityId, tdUlke))
            return invalid(QStringLiteral("Turist Uyruğu"));
        if (!definitionExists(m_ctx.db, p.CustomId, tdGumruk))
            return invalid(QStringLiteral("Çıkış Kapısı"));
        return std::nullopt;
    }

    // Trims every text before the emptiness test, so a field of blanks counts as empty; the serial
    // is upper-cased, so "ab" and "AB" are one serial in the duplicate check.
    std::optional<TVelstorResult> checkRefundTexts()
    {
        TTaxfreePayment &p = m_p;
        p.InvoiceSerial = p.InvoiceSerial.trimmed().toUpper();
        p.InvoiceNo = p.InvoiceNo.trimmed();
        p.TouristNameSurname = p.TouristNameSurname.trimmed();
        p.TouristPassportId = p.TouristPassportId.trimmed();
        p.ApproveNo = p.ApproveNo.trimmed();
        p.TaxfreeInvoiceId = p.TaxfreeInvoiceId.trimmed();
        // Each pair points at a field already trimmed and holds the name shown when it is empty;
        // the first empty one in this order is reported.
        const std::pair<const QString *, const char *> required[] = {
            {&p.InvoiceSerial, "Fatura Seri"},        {&p.InvoiceNo, "Fatura No"},         {&p.TouristNameSurname, "Turist Adı Soyadı"},
            {&p.TouristPassportId, "Pasaport No"}, {&p.ApproveNo, "Onay No"}};
        for (const auto &[text, field] : required) {
            if (text->isEmpty())
                return invalid(QString::fromUtf8(field));
        }
        if (IsNoDate(p.InvoiceDate))
            return invalid(QStringLiteral("Fatura Tarihi"));
        if (IsNoDate(p.ApproveDate))
            return invalid(QStringLiteral("Onay Tarihi"));
        // Equal dates pass; only an approval before the invoice date is refused.
        if (p.ApproveDate < p.InvoiceDate)
            return answer(TaxfreeResult::Invalid, QStringLiteral("Fatura Tarihi Onay Tarihinden sonra olamaz!"));
        return std::nullopt;
    }

    // An e-invoice refund names an approved tax-free e-invoice of its company;
    // a printed one names its book's serial and a number.
    std::optional<TVelstorResult> checkInvoiceSource()
    {
        TTaxfreePayment &p = m_p;
        // A non-empty e-invoice id makes the refund an e-invoice refund, and the printed number
        // rules below do not apply.
        if (!p.TaxfreeInvoiceId.isEmpty()) {
            // The e-invoice must be of type 1 with RecordStatus 0, and its tax number must belong
            // to the refund's live company.
            if (!rowExists(m_ctx.db,
                           QStringLiteral("SELECT 1 FROM dbo.E_INVOICES E JOIN dbo.CUSTOMERS C ON C.TaxNumber = E.TaxNo AND C.RecStat = 1 "
                                          "WHERE E.InvoiceId = ? AND E.InvoiceType = 1 AND E.RecordStatus = 0 AND C.CustomerId = ?"),
                           {p.TaxfreeInvoiceId, p.CustomerId}))
                return answer(TaxfreeResult::Invalid,
                              QStringLiteral("Seçilen e-faturanın firma bilgisi sistem kayıtlarıyla eşleştirilemedi!"));
            p.eInvoice = Flag::Yes;
            return std::nullopt;
        }
        p.eInvoice = Flag::No;
        bool ok = false;
        // A printed invoice number must parse as a whole number of at least 1.
        const qint64 number = p.InvoiceNo.toLongLong(&ok);
        if (!ok || number < 1)
            return invalid(QStringLiteral("Fatura No"));
        // Writes the number back in plain form, so "000123" is stored as "123";
        // checkInvoiceNotPaid runs after this step, so it compares the normalized number.
        p.InvoiceNo = QString::number(number);
        m_invoiceNumber = number;
        return std::nullopt;
    }

    // Refuses a second live refund of one invoice, found by company, serial and number or by the
    // same e-invoice id.
    std::optional<TVelstorResult> checkInvoiceNotPaid()
    {
        const TTaxfreePayment &p = m_p;
        // The ? <> '' guard keeps printed refunds, whose e-invoice id is empty, from all matching
        // each other on that empty id.
        if (rowExists(m_ctx.db,
                      QStringLiteral("SELECT 1 FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE RecStat = 1 AND RecType = 1 AND TaxfreePaymentId <> ? "
                                     "AND ((CustomerId = ? AND InvoiceSerial = ? AND InvoiceNo = ?) OR (? <> '' AND TaxfreeInvoiceId = ?))"),
                      {storedId(), p.CustomerId, p.InvoiceSerial, p.InvoiceNo, p.TaxfreeInvoiceId, p.TaxfreeInvoiceId}))
            return answer(TaxfreeResult::AlreadyPaid, QStringLiteral("Kayıt daha önce oluşturulmuş! İşlem tamamlanamadı."));
        // Only printed invoices are checked against delivered invoice books, using the number
        // parsed in checkInvoiceSource.
        if (p.eInvoice == Flag::No
            && !invoiceBookDelivered(m_ctx.db, p.CustomerId, p.ShopId, p.InvoiceSerial, m_invoiceNumber))
            return answer(TaxfreeResult::NotDelivered,
                          QStringLiteral("Girilen seri ve fatura numarasının ilgili firma ve şubeye koçan teslimi yapılmamıştır! "
                                         "İşlem gerçekleştirilemez!"));
        return std::nullopt;
    }

    // The service reckons every amount from the tax bases and the company's
    // settings; what the window computed is not taken.
    std::optional<TVelstorResult> computeAmounts()
    {
        TTaxfreePayment &p = m_p;
        std::array<Decimal, 4> bases;
        // The four bases are read in the same rate order (8, 10, 18, 20) that the field tables
        // below write back.
        const double sent[4] = {p.SubTotal8, p.SubTotal10, p.SubTotal18, p.SubTotal20};
        for (size_t i = 0; i < bases.size(); ++i) {
            // Bases are read with six decimals; a negative or unreadable base refuses the save.
            const std::optional<Decimal> base = Decimal::fromWire(sent[i], 6);
            if (!base || base->isNegative())
                return invalid(QStringLiteral("Matrah Bilgileri"));
            bases[i] = *base;
        }
        const std::optional<Decimal> cost = Decimal::fromWire(p.PaymentCost);
        if (!cost || cost->isNegative())
            return answer(TaxfreeResult::Invalid, QStringLiteral("Geçersiz ödeme masrafı!"));
        // Every total, VAT, commission and the refund come from the company's settings and these
        // bases; the sent totals are overwritten below.
        const TaxfreeAmounts a = taxfreeAmounts(m_ctx.db, p.CustomerId, bases);
        // Example: all bases zero gives a grand total of 0.00, below 0.10, and the save is refused
        // as empty.
        if (a.grandTotal < Decimal::fromMinorUnits(10, 2))
            return invalid(QStringLiteral("Matrah Bilgileri"));
        if (a.refund < Decimal::fromMinorUnits(10, 2))
            return answer(TaxfreeResult::Invalid,
                          QStringLiteral("İade tutarı hesaplanamadı ya da 0,10 TL'nin altında; firmanın iade ayarlarını kontrol ediniz!"));
        // Pointer tables let one loop write the recomputed base, VAT and gross of each rate into
        // the record.
        double *baseFields[4] = {&p.SubTotal8, &p.SubTotal10, &p.SubTotal18, &p.SubTotal20};
        double *vatFields[4] = {&p.Vat8, &p.Vat10, &p.Vat18, &p.Vat20};
        double *grossFields[4] = {&p.LineTotal8, &p.LineTotal10, &p.LineTotal18, &p.LineTotal20};
        for (size_t i = 0; i < 4; ++i) {
            *baseFields[i] = a.bases[i].toDouble();
            *vatFields[i] = a.vats[i].toDouble();
            *grossFields[i] = a.gross[i].toDouble();
        }
        p.SubTotal = a.subTotal.toDouble();
        p.VatTotal = a.vatTotal.toDouble();
        p.GrandTotal = a.grandTotal.toDouble();
        p.CommissionTotal = a.commission.toDouble();
        p.ReturnTotal = a.refund.toDouble();
        p.PaymentCost = cost->toDouble();
        // The rate is taken for the operation date, which settleOperationDate has already fixed
        // before this step.
        const SafeCurrency currency = safeCurrency(m_ctx.db, m_safe->currency, p.OperationDate);
        p.CurrencyId = currency.id;
        p.CurrencyRate = currency.rate.toDouble();
        p.CurrencyTotal = inCurrency(a.refund, currency.rate).toDouble();
        // Money leaves the safe: a refund of 123.45 with a cost of 2.00 moves -12545 kuruş.
        m_movement = -(a.refund + *cost).minorUnits();
        // The agency that paid keeps its commission through later corrections.
        m_agencyId = isAgency() ? m_ctx.caller.paymentAgencyId : m_stored ? m_stored->paymentAgencyId : 0;
        // With no agency the commission is a default Decimal.
        m_agencyCommission = m_agencyId > 0 ? agencyCommission(m_ctx.db, m_agencyId, a.refund) : Decimal{};
        return std::nullopt;
    }

    // Agency payments are made the day they are saved; the operation date is
    // typed only by system administrators and customs officers.
    void settleOperationDate()
    {
        const int type = m_ctx.caller.userType;
        // Cases: an agency caller always gets today; other callers who are neither administrators
        // nor customs officers get today on a store; an administrator or customs officer who sent
        // no date gets today.
        if (isAgency() || ((type != UserType::SystemAdmin && type != UserType::CustomOfficer) && !m_stored) || ((type == UserType::SystemAdmin || type == UserType::CustomOfficer) && IsNoDate(m_p.OperationDate)))
            m_p.OperationDate = QDate::currentDate();
        else if (type != UserType::SystemAdmin && type != UserType::CustomOfficer)
            m_p.OperationDate = m_stored->record.OperationDate;
    }

    std::optional<TVelstorResult> prepareRefund()
    {
        // Runs the checks in order through member pointers and stops at the first refusal; the
        // invoice number is normalized in checkInvoiceSource before checkInvoiceNotPaid compares
        // it.
        for (auto step : {&PaymentSave::checkRefundParties, &PaymentSave::checkRefundTexts, &PaymentSave::checkInvoiceSource,
                          &PaymentSave::checkInvoiceNotPaid}) {
            if (auto refusal = (this->*step)())
                return refusal;
        }
        settleOperationDate();
        // A refund is stored as kind 1 whatever the request sent.
        m_p.RecordType = 1;
        return computeAmounts();
    }

    // A cash safe never goes below zero; a change that leaves it better off
    // than before is let through (a safe already short takes in money).
    std::optional<TVelstorResult> checkBalance(int safeId, qint64 movement)
    {
        // Non-cash safes and unknown safes are never checked.
        const std::optional<SafeInfo> safe = findSafe(m_ctx.db, safeId);
        if (!safe || !safe->isCash())
            return std::nullopt;
        // before is the safe's balance now; after is the balance reckoned with the stored row's id
        // given (empty on a store) plus this save's movement.
        const qint64 before = safeBalanceKurus(m_ctx.db, safeId);
        const qint64 after = safeBalanceKurus(m_ctx.db, safeId, storedId()) + movement;
        // Example: a safe at 500.00 (50000 kuruş) and a new refund moving -60000 gives -10000,
        // below zero and below before, so it is refused; a safe at -20.00 receiving +10.00 reaches
        // -10.00, still short but better than before, so it passes.
        if (after >= 0 || after >= before)
            return std::nullopt;
        // The message shows the balance before the change, in lira with two decimals.
        return answer(TaxfreeResult::BalanceShort, QStringLiteral("Kasa bakiyesi yetersiz! Kasa bakiyesi: %1 TL")
                                                       .arg(FormatTurkishNumber(Decimal::fromMinorUnits(before, 2).toDouble(), 2)));
    }

    // Empty on a store, so SQL conditions of the form TaxfreePaymentId <> ? exclude no row.
    QString storedId() const { return m_stored ? m_stored->record.TaxfreePaymentId : QString(); }

    QString write()
    {
        // Every computed field is written on both insert and update; only the ids, numbers,
        // creator and times differ below.
        const TTaxfreePayment &p = m_p;
        const QString now = Store::nowText();
        // Both RecordType and RecType receive the same kind.
        ColumnValues values{{"OperationDate", Store::dateText(p.OperationDate)},
                            {"TaxfreeInvoiceId", p.TaxfreeInvoiceId},
                            {"CustomerId", p.CustomerId},
                            {"ShopId", p.ShopId},
                            {"InvoiceDate", Store::dateText(p.InvoiceDate)},
                            {"InvoiceSerial", p.InvoiceSerial},
                            {"InvoiceNo", p.InvoiceNo},
                            {"TouristNameSurname", p.TouristNameSurname},
                            {"TouristNationalityId", p.TouristNationalityId},
                            {"TouristPassportId", p.TouristPassportId},
                            {"AccountsPayableId", p.AccountsPayableId},
                            {"CustomId", p.CustomId},
                            {"ApproveDate", Store::dateText(p.ApproveDate)},
                            {"ApproveNo", p.ApproveNo},
                            {"Note", p.Note},
                            {"SubTotal8", p.SubTotal8},
                            {"SubTotal10", p.SubTotal10},
                            {"SubTotal18", p.SubTotal18},
                            {"SubTotal20", p.SubTotal20},
                            {"SubTotal", p.SubTotal},
                            {"Vat8", p.Vat8},
                            {"Vat10", p.Vat10},
                            {"Vat18", p.Vat18},
                            {"Vat20", p.Vat20},
                            {"VatTotal", p.VatTotal},
                            {"LineTotal8", p.LineTotal8},
                            {"LineTotal10", p.LineTotal10},
                            {"LineTotal18", p.LineTotal18},
                            {"LineTotal20", p.LineTotal20},
                            {"GrandTotal", p.GrandTotal},
                            {"PaymentCost", p.PaymentCost},
                            {"CommissionTotal", p.CommissionTotal},
                            {"ReturnTotal", p.ReturnTotal},
                            {"CurrencyId", p.CurrencyId},
                            {"CurrencyRate", p.CurrencyRate},
                            {"CurrencyTotal", p.CurrencyTotal},
                            {"RecordType", m_kind},
                            {"RecType", m_kind},
                            {"eInvoice", p.eInvoice},
                            {"PaymentAgencyId", m_agencyId},
                            {"AgencyCommission", m_agencyCommission.toDouble()}};
        // An update records who changed the row and when, and keeps its id, number and creator.
        if (m_stored) {
            values += {{"UpdatedBy", m_ctx.caller.userId}, {"UpdateDate", now}};
            updateRow(m_ctx.db, QStringLiteral("dbo.INVOICE_TAXFREE_PAYMENT"), values, QStringLiteral("TaxfreePaymentId"), storedId());
            return storedId();
        }
        // The next operation number is read inside the write transaction and is one above the
        // highest so far, or 1 for an empty table.
        QSqlQuery q = runQuery(m_ctx.db, QStringLiteral("SELECT COALESCE(MAX(OperationNo), 0) + 1 FROM dbo.INVOICE_TAXFREE_PAYMENT"));
        q.next();
        const QString id = newRecordKey();
        // The creator is stored as PaymentUser, which checkRight later compares for agency users.
        values += {{"TaxfreePaymentId", id},        {"OperationNo", q.value(0).toInt()}, {"PaymentUser", m_ctx.caller.userId},
                   {"PaymentTime", now},           {"CreatedBy", m_ctx.caller.userId},  {"CreateDate", now}};
        insertRow(m_ctx.db, QStringLiteral("dbo.INVOICE_TAXFREE_PAYMENT"), values);
        return id;
    }

    RequestContext &m_ctx;
    // The working copy; the validation steps normalize and overwrite it in place.
    TTaxfreePayment m_p;
    OperationWord m_op;
    // Empty on a store; set by loadStored on update and delete.
    std::optional<StoredPayment> m_stored;
    // Set by prepareTransfer or checkRefundParties.
    std::optional<SafeInfo> m_safe;
    // 1 refund, 2 transfer; written to both kind columns.
    int m_kind = 0;
    qint64 m_movement = 0;       // kuruş into (+) or out of (−) the safe
    qint64 m_invoiceNumber = 0;  // of a printed invoice
    // The agency credited with the payment, 0 for none.
    int m_agencyId = 0;
    // The agency's commission on the refund, zero without an agency.
    Decimal m_agencyCommission;
};

QVariant getTaxfreePayment(RequestContext &ctx, const OperationArgs &args)
{
    // Any of the reader menus is enough to read a payment; findPayment then applies the caller's
    // scope.
    requireLookup(ctx, kPaymentReaders);
    return foundOrFault(findPayment(ctx, args.get<QString>("TaxfreePaymentID")));
}

// Takes the operation word and the payment record from the request and runs one PaymentSave.
QVariant setTaxfreePayment(RequestContext &ctx, const OperationArgs &args)
{
    const std::optional<OperationWord> op = parseOperationWord(args.get<QString>("Operation"));
    // An operation word that cannot be parsed never reaches PaymentSave.
    if (!op)
        return answerVariant(TaxfreeResult::BadOperation, QStringLiteral("Geçersiz işlem: \"S\", \"U\" ya da \"D\" bekleniyor."));
    return QVariant::fromValue(PaymentSave(ctx, args.get<TTaxfreePayment>("TaxfreePayment"), *op).run());
}

QVariant listTaxfreePayment(RequestContext &ctx, const OperationArgs &args)
{
    // Listing needs one of these four menus, a narrower set than reading one payment.
    requireLookup(ctx, {MenuId::TaxfreeRefundEntry, MenuId::CardRefund, MenuId::FundTransfer, MenuId::AgencyRefundEntry});
    // The list definition filters to live rows and the scope conditions limit it to what the
    // caller may see.
    return listAnswer<TTaxfreePayment>(ctx.db, paymentList(), args.get<TListSearchParams>("SearchParams"),
                                       paymentScope(ctx, QStringLiteral("TP")));
}

// A missing date prints as an empty text rather than a placeholder day.
QString dayText(const QDate &date)
{
    return IsNoDate(date) ? QString() : date.toString(QStringLiteral("dd.MM.yyyy"));
}

// The receipt's texts, ready to print.
QVariant getTaxfreePaymentPrintData(RequestContext &ctx, const OperationArgs &args)
{
    // Only the two refund entry menus may print receipts.
    requireLookup(ctx, {MenuId::TaxfreeRefundEntry, MenuId::AgencyRefundEntry});
    const std::optional<StoredPayment> stored = storedPayment(ctx, args.get<QString>("TaxfreePaymentID"));
    // Transfers have no receipt, so a kind-2 payment is reported as not found.
    if (!stored || stored->record.RecordType != 1)
        throw ServiceFault(kNotFound);
    const TTaxfreePayment &p = stored->record;
    const bool eInvoice = p.eInvoice == Flag::Yes;
    TTaxfreeCheckPrint print;
    print.PaymentPoint = p.AccountsPayableName;
    print.PaymentNo = QString::number(p.OperationNo);
    print.Operator = userDisplayName(ctx.db, stored->paymentUser);
    print.CustomerName = p.CustomerName;
    print.ShopName = p.ShopName;
    print.InvoiceDate = dayText(p.InvoiceDate);
    // Example: a printed invoice with serial AB and number 123 prints "AB 123"; an e-invoice joins
    // serial and number with no space.
    print.InvoiceNo = eInvoice ? p.InvoiceSerial + p.InvoiceNo : p.InvoiceSerial + QLatin1Char(' ') + p.InvoiceNo;
    print.InvoiceTotal = FormatTurkishNumber(p.GrandTotal, 2) + QStringLiteral(" TL");
    print.CustomName = p.CustomName;
    print.ApproveDate = dayText(p.ApproveDate);
    print.ApproveNo = p.ApproveNo;
    print.PassportNo = p.TouristPassportId;
    print.RefundTotal = FormatTurkishNumber(p.ReturnTotal, 2) + QStringLiteral(" TL");
    print.eTaxfree = Flag::yesNo(eInvoice);
    // Without settings the web address is left empty.
    print.WebAdress = ctx.settings ? ctx.settings->receiptWebAddress : QString();
    return QVariant::fromValue(print);
}

// What the simulated bank answered.
struct BankAnswer
{
    // Approved and declined answers keep the code set below; only the error path sets 2.
    int code = TaxfreeResult::Ok;
    QString message;
    // The same text is written to the card transaction row and counted when it is Approved.
    QString response; // Approved, Declined, Error
    QString bankPaymentId, authorizeCode, errorMessage, hostMessage;
};

// Each digit comes from the shared generator, bounded(10) giving 0 to 9; leading zeros are kept,
// so the length is always count.
QString randomDigits(int count)
{
    QString digits;
    for (int i = 0; i < count; ++i)
        digits += QChar(u'0' + QRandomGenerator::global()->bounded(10));
    return digits;
}

// The bank of card refunds, simulated: its mode is a service setting, and in
// the normal mode a card number ending in 7 is declined and one ending in 9
// gets no answer, so that every outcome can be tried.
BankAnswer askBank(const ServiceSettings *settings, const QString &card, const QDate &expiryEnd)
{
    // Without settings the mode is "online".
    const QString mode = settings ? settings->cardBank : QStringLiteral("online");
    BankAnswer a;
    // The no-answer case is tested first, so a card ending in 9 fails to reach the bank even in
    // the decline mode, and gets no bank payment id.
    if (mode == QLatin1String("offline") || card.endsWith(QLatin1Char('9'))) {
        a.code = 2;
        a.response = QStringLiteral("Error");
        a.message = QStringLiteral("Banka ile haberleşme hatası!");
        a.errorMessage = QStringLiteral("BANKA SUNUCUSUNA ULAŞILAMADI (ZAMAN AŞIMI)");
        return a;
    }
    a.bankPaymentId = QStringLiteral("VP") + randomDigits(12);
    // The card is expired only after the last day of its expiry month; on that day it still
    // passes.
    const bool expired = expiryEnd < QDate::currentDate();
    // A declined answer still has a bank payment id; the host message tells an expired card apart
    // from any other refusal.
    if (mode == QLatin1String("decline") || card.endsWith(QLatin1Char('7')) || expired) {
        a.code = TaxfreeResult::Refused;
        a.response = QStringLiteral("Declined");
        a.message = QStringLiteral("Banka işlemi reddetti.");
        a.errorMessage = QStringLiteral("İŞLEM ONAYLANMADI");
        a.hostMessage = expired ? QStringLiteral("54 - SÜRESİ GEÇMİŞ KART") : QStringLiteral("05 - RED, KART SAHİBİ BANKASINI ARAMALI");
        return a;
    }
    a.response = QStringLiteral("Approved");
    a.message = QStringLiteral("İşlem başarı ile tamamlandı!");
    a.authorizeCode = randomDigits(6);
    return a;
}

QString cardBrand(const QString &card)
{
    // The brand is chosen by the first digit alone; any other digit gives the generic brand.
    switch (card.at(0).unicode()) {
    case '4': return QStringLiteral("VISA");
    case '2':
    case '5': return QStringLiteral("MASTERCARD");
    case '9': return QStringLiteral("TROY");
    case '3': return QStringLiteral("AMERICAN EXPRESS");
    default: return QStringLiteral("DİĞER");
    }
}

// A text the card window sent base64-encoded; nullopt when it is not.
std::optional<QString> decodedArgument(const QString &text)
{
    // Strict decoding: any character outside base64 fails the whole argument instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Blank input is refused even when it decodes, so a missing field cannot pass as an empty
    // value.
    if (!decoded || text.trimmed().isEmpty())
        return std::nullopt;
    return QString::fromUtf8(*decoded).trimmed();
}

// "5.2027": the month and the year; the card is good to the end of that month.
std::optional<QDate> expiryEnd(const QString &text)
{
    // Exactly one dot is accepted: "5.2027" splits into month 5 and year 2027, while "5/2027" or
    // "5.20.27" fail the size or parse checks.
    const QStringList parts = text.split(QLatin1Char('.'));
    bool monthOk = false, yearOk = false;
    const int month = parts.value(0).toInt(&monthOk);
    const int year = parts.value(1).toInt(&yearOk);
    // Months outside 1 to 12 and years outside 2000 to 2099 are refused.
    if (parts.size() != 2 || !monthOk || !yearOk || month < 1 || month > 12 || year < 2000 || year > 2099)
        return std::nullopt;
    const QDate first(year, month, 1);
    // From the first of the month, daysInMonth() - 1 days later is the last day: 1 May 2027 plus
    // 30 days gives 31 May 2027, and "2.2028" gives 29 February 2028.
    return first.addDays(first.daysInMonth() - 1);
}

// A card refund of a saved refund: checked, sent to the bank and recorded,
// whatever the bank answered, in one write transaction, so that two refunds
// of one payment cannot together pay more than it owes.
QVariant setTaxfreeStatus(RequestContext &ctx, const OperationArgs &args)
{
    // The card refund needs the append right of the card refund menu, checked before any argument
    // is decoded.
    if (!ctx.hasRight(MenuId::CardRefund, RightKind::Append))
        return answerVariant(TaxfreeResult::NoRight, QStringLiteral("Kullanıcı yetkili değil!"));
    const QString invalidRequest = QStringLiteral("Geçersiz kaynaktan yapılan istek");
    // The argument names do not match their content: StatusCode holds the expiry, StatusMessage
    // the card number, StatusValue the amount and Owner the holder.
    const auto expiryText = decodedArgument(args.get<QString>("StatusCode"));
    const auto card = decodedArgument(args.get<QString>("StatusMessage"));
    const auto amountText = decodedArgument(args.get<QString>("StatusValue"));
    const auto holder = decodedArgument(args.get<QString>("Owner"));
    // Every faulty argument gets the same message, so the reply does not tell which argument
    // failed.
    if (!expiryText || !card || !amountText || !holder || holder->isEmpty() || !isValidCardNumber(*card))
        return answerVariant(TaxfreeResult::Invalid, invalidRequest);
    const std::optional<QDate> expiry = expiryEnd(*expiryText);
    const std::optional<Decimal> amount = Decimal::fromText(*amountText);
    // The amount must be above zero with at most two decimals: 12.34 passes, 12.345 fails the
    // rounding test.
    if (!expiry || !amount || *amount <= Decimal{} || amount->rounded(2) != *amount)
        return answerVariant(TaxfreeResult::Invalid, invalidRequest);

    // The transaction covers the owed-amount reading and the insert below, so two refunds of one
    // payment are handled one after the other.
    StoreTransaction transaction(ctx.db);
    const std::optional<StoredPayment> stored = storedPayment(ctx, args.get<QString>("ID"));
    // Only refunds (kind 1) can be paid to a card.
    if (!stored || stored->record.RecordType != 1)
        return answerVariant(TaxfreeResult::Invalid, QStringLiteral("İadesi yapılacak ödeme bulunamadı!"));
    const TTaxfreePayment &p = stored->record;
    const std::optional<SafeInfo> safe = findSafe(ctx.db, p.AccountsPayableId);
    // The refund must have been entered on a safe whose method is KK.
    if (!safe || safe->method != QLatin1String("KK"))
        return answerVariant(TaxfreeResult::Invalid, QStringLiteral("Ödeme kredi kartı iade hesabından yapılmamış!"));
    // Sums the approved card amounts in kuruş, so the subtraction below is exact.
    QSqlQuery paid = runQuery(ctx.db,
                              QStringLiteral("SELECT COALESCE(SUM(CAST(ROUND(Amount * 100) AS INTEGER)), 0) FROM dbo.TAXFREE_CARD_TRANSACTIONS "
                                             "WHERE TaxfreePaymentId = ? AND Response = 'Approved'"),
                              {p.TaxfreePaymentId});
    paid.next();
    // Example: a refund of 100.00 with 60.00 already approved leaves 40.00 owed; a request for
    // 50.00 is refused and 40.00 is accepted.
    const Decimal owed = Decimal::fromDouble(p.ReturnTotal) - Decimal::fromMinorUnits(paid.value(0).toLongLong(), 2);
    if (owed <= Decimal{})
        return answerVariant(TaxfreeResult::Invalid, QStringLiteral("İade daha önce gerçekleştirilmiştir!"));
    if (*amount > owed)
        return answerVariant(TaxfreeResult::Invalid, QStringLiteral("İade tutarı ödenmemiş tutarı (%1 TL) aşıyor!").arg(FormatTurkishNumber(owed.toDouble(), 2)));

    // The bank is asked only after every check has passed.
    const BankAnswer bank = askBank(ctx.settings, *card, *expiry);
    // A row is written for every answer, approved, declined or failed; only approved rows count
    // toward what is paid and toward the locks on update and deletion.
    insertRow(ctx.db, QStringLiteral("dbo.TAXFREE_CARD_TRANSACTIONS"),
              {{"TaxfreePaymentId", p.TaxfreePaymentId},
               {"TransactionTime", Store::nowText()},
               {"Amount", amount->toDouble()},
               {"Response", bank.response},
               {"BankPaymentId", bank.bankPaymentId},
               {"AuthorizeCode", bank.authorizeCode},
               {"ErrorMessage", bank.errorMessage},
               {"HostMessage", bank.hostMessage},
               {"CardBrand", bank.response == QLatin1String("Error") ? QString() : cardBrand(*card)},
               {"CardIssuer", bank.response == QLatin1String("Error") ? QString() : QStringLiteral("SANAL POS DEMO BANKASI")},
               {"CardNumberMasked", maskedCardNumber(*card)},
               {"CardHolder", holder->toUpper()},
               {"CreatedBy", ctx.caller.userId}});
    // Committed whatever the bank said, so a declined attempt remains on record.
    transaction.commit();
    return answerVariant(bank.code, bank.message);
}

// REST: the operator's commission for a company's gross amounts per rate.
QJsonValue commissionValue(RequestContext &ctx, const QStringList &args, const QJsonValue &)
{
    // Used by the refund windows while a refund is typed, so it needs one of the refund entry
    // menus.
    requireLookup(ctx, {MenuId::TaxfreeRefundEntry, MenuId::AgencyRefundEntry});
    // The path arguments are the customer id at position 1 and the four gross amounts, one per
    // rate, at positions 2 to 5.
    const int customer = parseId(args.value(1));
    if (!rowExists(ctx.db, QStringLiteral("SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1"), {customer}))
        throw ServiceFault(QStringLiteral("Firma bulunamadı: %1").arg(args.value(1)));
    // Company-bound callers may ask only about their own company.
    requireCompany(ctx, customer);
    std::array<Decimal, 4> gross;
    for (size_t i = 0; i < gross.size(); ++i) {
        bool ok = false;
        const double value = args.value(int(i) + 2).trimmed().toDouble(&ok);
        // Each gross amount must parse as a number and is read with six decimals; a missing or
        // negative amount raises a fault naming the text as sent.
        const std::optional<Decimal> amount = ok ? Decimal::fromWire(value, 6) : std::nullopt;
        if (!amount || amount->isNegative())
            throw ServiceFault(QStringLiteral("Geçersiz tutar: %1").arg(args.value(int(i) + 2)));
        gross[i] = *amount;
    }
    return taxfreeCommission(ctx.db, customer, gross).toDouble();
}

// REST: a safe's balance in lira, for the safes the caller may see.
QJsonValue safeBalance(RequestContext &ctx, const QStringList &args, const QJsonValue &)
{
    requireLookup(ctx, {MenuId::SafeStatus, MenuId::AgencyRefundEntry, MenuId::FundTransfer});
    const int safeId = parseId(args.value(1));
    if (!findSafe(ctx.db, safeId))
        throw ServiceFault(QStringLiteral("Ödeme kasası bulunamadı: %1").arg(args.value(1)));
    const CallerInfo &c = ctx.caller;
    // An agency user may see its own safe, or another one only if agencyMayUseSafe allows it for
    // its agency; other callers see any existing safe.
    if (c.userType == UserType::PaymentAgency && safeId != c.paymentSafeId && !agencyMayUseSafe(ctx.db, c.paymentAgencyId, safeId))
        throw ServiceFault(QStringLiteral("Bu kasanın bilgilerine erişim yetkiniz yok!"));
    // The balance is kept in kuruş and returned in lira: 12345 becomes 123.45.
    return Decimal::fromMinorUnits(safeBalanceKurus(ctx.db, safeId), 2).toDouble();
}

// REST: who entered and last changed a payment, as one text for a message box.
QJsonValue paymentUserInfo(RequestContext &ctx, const QStringList &args, const QJsonValue &)
{
    requireLookup(ctx, kPaymentReaders);
    const QString id = args.value(1).trimmed();
    // Refuses ids out of the caller's reach with the same fault as missing ones.
    if (!paymentInReach(ctx, id))
        throw ServiceFault(kNotFound);
    QSqlQuery q = runQuery(ctx.db,
                           QStringLiteral("SELECT OperationNo, CreatedBy, CreateDate, UpdatedBy, UpdateDate FROM dbo.INVOICE_TAXFREE_PAYMENT "
                                          "WHERE TaxfreePaymentId = ?"),
                           {id});
    q.next();
    // The first 19 characters are read as yyyy-MM-dd HH:mm:ss and shown day first; a stored time
    // that does not parse prints as empty.
    auto when = [](const QString &stored) {
        const QDateTime time = QDateTime::fromString(stored.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return time.isValid() ? time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    };
    QStringList lines{QStringLiteral("İşlem No: %1").arg(q.value(0).toInt()),
                      QStringLiteral("Kaydeden: %1 (%2)").arg(userDisplayName(ctx.db, q.value(1).toString()), q.value(1).toString()),
                      QStringLiteral("Kayıt Zamanı: %1").arg(when(q.value(2).toString()))};
    // The last-change lines are added only when someone has changed the row; a row never updated
    // gives three lines.
    if (!q.value(3).toString().isEmpty()) {
        lines << QStringLiteral("Son Güncelleyen: %1 (%2)").arg(userDisplayName(ctx.db, q.value(3).toString()), q.value(3).toString())
              << QStringLiteral("Güncelleme Zamanı: %1").arg(when(q.value(4).toString()));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Binds the five SOAP operations and three REST lookups to their wire names and then registers the
// delivery, e-invoice and data set handlers through the same registry.
void registerTaxfreeHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getTaxfreePayment", getTaxfreePayment);
    registry.addSoap("setTaxfreePayment", setTaxfreePayment);
    registry.addSoap("listTaxfreePayment", listTaxfreePayment);
    registry.addSoap("getTaxfreePaymentPrintData", getTaxfreePaymentPrintData);
    registry.addSoap("setTaxfreeStatus", setTaxfreeStatus);
    registry.addRest(QStringLiteral("GetTaxfreeCommisionValue"), commissionValue);
    registry.addRest(QStringLiteral("GetTaxfreeSafeBalance"), safeBalance);
    registry.addRest(QStringLiteral("GetTaxfreeInvoiceUserInfo"), paymentUserInfo);
    registerDeliveryHandlers(registry);
    registerEInvoiceHandlers(registry);
    registerTaxfreeDataSets();
}
