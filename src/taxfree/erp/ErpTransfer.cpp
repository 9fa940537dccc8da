/*
 * Posts a saved summary to the accounting ERP and takes it back out, recording the ERP's
 * references in the service database. `send` and `cancel` pick the tax-free or VAT-off path from
 * the header type, then always disconnect and add the closing message only on success. The
 * tax-free path logs in and posts one voucher per refund (payment) and per costed refund
 * (expense), storing each reference as soon as it is stored. It then fills one summary voucher
 * with a group of lines per row and posts it through `postCompendium`. Cancelling deletes by those
 * stored references, and `markPosted` / `markRemoved` update the rows and `dbo.COMPENDIUM` inside
 * one transaction.
 */
#include "ErpTransfer.h"

#include "ErpApplication.h"
#include "ServiceDatabase.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTime>

#include <map>

namespace {

// Kinds passed to `newDataObject`: vouchers for the tax-free path, service invoices for the
// VAT-off path.
constexpr int kVoucher = 26;
constexpr int kServiceInvoice = 19;
// Written as `AccountancyDate` by `markRemoved` in place of a real posting time.
const QString kZeroDateTime = QStringLiteral("1899-12-30 00:00:00.000");
// Added to the outcome only when `done` is true, after any error texts.
const QString kSuccessSend = QStringLiteral("İcmal muhasebeleştirmesi başarıyla gerçekleştirildi!");
const QString kSuccessCancel = QStringLiteral("İcmalin muhasebeden silinmesi başarıyla gerçekleştirildi!");

// Read from `dbo.PARAMETERS` in `sendTaxfree`. `shared` is debited by payment vouchers and
// credited with refunds in the summary, `expense` is debited by expense vouchers, and `fraction`
// takes rounding differences.
struct Accounts
{
    QString shared, expense, fraction;
};

// Serial followed by number, e.g. "A" and "123" give "A123". It goes into document numbers,
// descriptions and `EBOOK_DOCNR`.
QString referenceOf(const CompendiumRow &row)
{
    return row.invoiceSerial + row.invoiceNo;
}

// One voucher line, its fields in the ERP's order.
void addVoucherLine(IErpDataObject &object, int sign, const QString &account, Decimal amount, const QString &description,
                    const QDate &ebookDate, const QString &ebookNumber, const QString &pointName)
{
    // The appended line becomes the last, so its index is the count minus one.
    object.appendLine();
    const int line = object.lineCount() - 1;
    object.setLineField(line, QStringLiteral("SIGN"), sign);
    object.setLineField(line, QStringLiteral("GL_CODE"), account);
    // Sign 0 writes the amount as `DEBIT`; any other sign writes it as `CREDIT`.
    object.setLineField(line, sign == 0 ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT"), amount.toDouble());
    object.setLineField(line, QStringLiteral("DESCRIPTION"), description);
    object.setLineField(line, QStringLiteral("TC_XRATE"), 1);
    // The same amount is repeated as `TC_AMOUNT` alongside a `TC_XRATE` of 1.
    object.setLineField(line, QStringLiteral("TC_AMOUNT"), amount.toDouble());
    object.setLineField(line, QStringLiteral("EBOOK_DOCDATE"), ebookDate);
    object.setLineField(line, QStringLiteral("EBOOK_DOCNR"), ebookNumber);
    object.setLineField(line, QStringLiteral("EBOOK_DOCTYPE"), 2);
    object.setLineField(line, QStringLiteral("EBOOK_PAYTYPE"), pointName + QStringLiteral(" ÖDEME KASASI"));
}

// `newRecord` starts an empty document, so one data object can carry several vouchers in turn
// without lines from the previous one.
void voucherHeader(IErpDataObject &object, const QDate &date, const QString &docNumber, const QString &auxil, const QString &notes)
{
    object.newRecord();
    object.setField(QStringLiteral("TYPE"), 4);
    object.setField(QStringLiteral("NUMBER"), QStringLiteral("~"));
    object.setField(QStringLiteral("DATE"), date);
    object.setField(QStringLiteral("DOC_DATE"), date);
    object.setField(QStringLiteral("DOC_NUMBER"), docNumber);
    object.setField(QStringLiteral("AUXIL_CODE"), auxil);
    object.setField(QStringLiteral("NOTES1"), notes);
}

// Appends the zero-padded issue month, e.g. account "600.01" issued in March becomes "600.01.003".
QString incomeAccountWithPeriod(const QString &account, const QDate &issueDate)
{
    return account + QLatin1Char('.') + GetMonthAsERPStandart(issueDate);
}

} // namespace

// Signs are dropped and each part is rounded to two places. `fraction` absorbs whatever keeps the
// debit (`vat`) equal to the sum of the credits, so it can be negative. Example: vat 18.00, refund
// 12.00, commissionVat 1.00, net 5.01 gives fraction 18.00 − 18.01 = −0.01.
TaxfreeVoucherAmounts taxfreeVoucherAmounts(Decimal vat, Decimal refund, Decimal commission)
{
    auto abs = [](Decimal d) { return d.isNegative() ? -d : d; };
    TaxfreeVoucherAmounts a;
    // Commission is made non-negative before it is split, so both parts come out non-negative.
    commission = abs(commission);
    a.vat = abs(vat).rounded(2);
    a.refund = abs(refund).rounded(2);
    // Both parts come from the unrounded net; the rounding account takes
    // what their rounding leaves over.
    const Decimal net = commissionNetExact(commission);
    a.net = net.rounded(2);
    // Taken from the unrounded net rather than from `a.net`, so the two rounded parts may differ
    // from the commission by a cent.
    a.commissionVat = (commission - net).rounded(2);
    a.fraction = a.vat - (a.refund + a.commissionVat + a.net);
    return a;
}

// Three digits, zero-padded: month 3 gives "003", month 12 gives "012".
QString GetMonthAsERPStandart(const QDate &date)
{
    return QStringLiteral("%1").arg(date.month(), 3, 10, QLatin1Char('0'));
}

ErpTransfer::ErpTransfer(ServiceDatabase &db, IErpApplication &erp, QString password)
    : m_db(db), m_erp(erp), m_password(std::move(password))
{
}

void ErpTransfer::busy(const QString &text)
{
    // The busy callback is optional; with none set, progress texts are dropped.
    if (onBusyText)
        onBusyText(text);
}

QString ErpTransfer::PM(const QString &parameter)
{
    // Looks the parameter up by name and returns its `Value` as text.
    return m_db.scalar(QStringLiteral("SELECT Value FROM dbo.PARAMETERS WHERE Parameter = ?"), {parameter}).toString();
}

int ErpTransfer::GetCompendiumReference(const QString &compendiumId)
{
    bool ok = false;
    const int reference =
        m_db.scalar(QStringLiteral("SELECT AccountancyReference FROM dbo.COMPENDIUM WHERE CompendiumId = ?"), {compendiumId}).toString().toInt(&ok);
    // Anything that does not parse as an integer gives −1. This includes the empty reference
    // `markRemoved` writes, so a removed summary reads as not posted.
    return ok ? reference : -1;
}

// The column name is spliced into the SQL text. Every call here passes one of the two fixed
// reference column names.
int ErpTransfer::paymentReference(const QString &paymentId, const char *column)
{
    bool ok = false;
    const int reference = m_db.scalar(QStringLiteral("SELECT %1 FROM dbo.INVOICE_TAXFREE_PAYMENT WHERE TaxfreePaymentId = ?")
                                          .arg(QLatin1String(column)),
                                      {paymentId})
                              .toString()
                              .toInt(&ok);
    return ok ? reference : -1;
}

bool ErpTransfer::login(int period, ErpOutcome &outcome)
{
    busy(QStringLiteral("Logo ile iletişim kuruluyor..."));
    bool ok = false;
    // The firm number must parse as an integer; otherwise no login is attempted and the outcome
    // carries the explanation.
    const int firm = PM(QStringLiteral("LOGOTAXFREECOMPANY")).trimmed().toInt(&ok);
    if (!ok) {
        outcome.messages << QStringLiteral("ERP firma numarası (LOGOTAXFREECOMPANY) tanımlı değil ya da sayı değil!");
        return false;
    }
    // Drops any earlier session first, so each send or cancel starts with a fresh login. Sending
    // uses period 1, cancelling period 0.
    m_erp.disconnect();
    if (m_erp.login(PM(QStringLiteral("LOGOUSER")), m_password, firm, period))
        return true;
    outcome.messages << m_erp.lastErrorString();
    return false;
}

void ErpTransfer::reportFailure(const IErpDataObject &object, ErpOutcome &outcome)
{
    // Validation errors, when there are any, replace the general error description.
    const QStringList errors = object.validationErrors();
    if (errors.isEmpty())
        outcome.messages << object.errorDescription();
    else
        outcome.messages << errors;
}

ErpOutcome ErpTransfer::send(const CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &customerAccount)
{
    ErpOutcome outcome = header.type == CompendiumType::Taxfree ? sendTaxfree(header, rows, customerAccount)
                                                                : sendVatoff(header, rows, customerAccount);
    // Runs whether the path succeeded or failed, including a failed login, so no session is left
    // open.
    m_erp.disconnect();
    if (outcome.done)
        outcome.messages << kSuccessSend;
    return outcome;
}

ErpOutcome ErpTransfer::cancel(const CompendiumHeader &header, const QList<CompendiumRow> &rows)
{
    ErpOutcome outcome = header.type == CompendiumType::Taxfree ? cancelTaxfree(header, rows) : cancelVatoff(header, rows);
    m_erp.disconnect();
    if (outcome.done)
        outcome.messages << kSuccessCancel;
    return outcome;
}

ErpOutcome ErpTransfer::sendTaxfree(const CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &customerAccount)
{
    ErpOutcome outcome;
    if (!login(1, outcome))
        return outcome;
    const Accounts accounts{PM(QStringLiteral("TAXFREESHAREDACCOUNT")), PM(QStringLiteral("TAXFREEEXPENSEACCOUNT")),
                            PM(QStringLiteral("TAXFREEFRACTIONACCOUNT"))};
    std::unique_ptr<IErpDataObject> object = m_erp.newDataObject(kVoucher);
    const QString number = QString::number(header.number);
    const QString auxil = QStringLiteral("ICMAL-") + number;

    // Payment and expense vouchers first; each is kept with its reference as
    // soon as it is stored. One already stored (an earlier try whose summary
    // voucher failed) is not posted twice.
    struct Kind
    {
        const char *column, *prefix, *notes;
        bool expense;
    };
    // Two passes over the same rows: payments move the refund from the shared account, and
    // expenses move the cost from the expense account, each credited to the row's payable account.
    for (const Kind &kind : {Kind{"AccountancyPaymentReference", "ODEME_", "FT TAXFREE ÖDEMESİ", false},
                             Kind{"AccountancyExpenseReference", "MASRAF_", "FT MASRAF ÖDEMESİ", true}}) {
        if (kind.expense)
            busy(QStringLiteral("Masraflar muhasebeleştiriliyor..."));
        for (const CompendiumRow &row : rows) {
            // Absolute value of the cost (expense pass) or the refund (payment pass).
            const Decimal amount = (kind.expense ? row.cost : row.refund).isNegative() ? -(kind.expense ? row.cost : row.refund)
                                                                                       : (kind.expense ? row.cost : row.refund);
            // Only expense vouchers skip a zero amount; a payment voucher is posted even for a
            // zero refund.
            if (kind.expense && amount.isZero())
                continue;
            // A row that already holds a positive reference is skipped. A retry after a failed
            // summary therefore posts only what is still missing.
            if (paymentReference(row.id, kind.column) > 0)
                continue;
            const QString ref = referenceOf(row);
            if (!kind.expense)
                busy(ref + QStringLiteral(" muhasebeleştiriliyor..."));
            const QString description = row.shopName + QStringLiteral("--") + ref + QStringLiteral("FT--") + row.pointName;
            voucherHeader(*object, row.operationDate, QLatin1String(kind.prefix) + ref + QStringLiteral("FT"), auxil,
                          ref + QLatin1String(kind.notes));
            addVoucherLine(*object, 0, kind.expense ? accounts.expense : accounts.shared, amount.rounded(2), description,
                           row.operationDate, ref, row.pointName);
            addVoucherLine(*object, 1, row.payableAccount, amount.rounded(2), description, row.operationDate, ref, row.pointName);
            // A failed voucher is reported and the row keeps no reference; the loop and the
            // summary voucher still go ahead.
            if (!object->post()) {
                reportFailure(*object, outcome);
                continue;
            }
            // Written immediately and outside any transaction, so a stored voucher keeps its
            // reference even if a later step fails.
            m_db.exec(QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET %1 = ? WHERE TaxfreePaymentId = ?").arg(QLatin1String(kind.column)),
                      {object->field(QStringLiteral("INTERNAL_REFERENCE")).toString(), row.id});
        }
    }

    busy(QStringLiteral("İcmal muhasebeleştiriliyor..."));
    // The summary voucher is dated with the issue date, while each payment voucher uses its row's
    // operation date.
    voucherHeader(*object, header.issueDate, QStringLiteral("ICMAL_") + number, auxil, number + QStringLiteral(" NOLU İCMAL KAYDI"));
    for (const CompendiumRow &row : rows) {
        const QString ref = referenceOf(row);
        const QString description = row.shopName + QStringLiteral("--") + number + QStringLiteral("ICMAL--") + ref
                                    + QStringLiteral("FT--") + row.pointName;
        // Per row: one debit of the VAT to the customer, then credits for refund, commission VAT
        // and net income, and a rounding line when needed.
        const TaxfreeVoucherAmounts a = taxfreeVoucherAmounts(row.vat, row.refund, row.commission);
        auto line = [&](int sign, const QString &account, Decimal amount) {
            addVoucherLine(*object, sign, account, amount, description, header.issueDate, ref, row.pointName);
        };
        line(0, customerAccount, a.vat);
        line(1, accounts.shared, a.refund);
        line(1, row.gateVatAccount, a.commissionVat);
        // Income is booked to the gate's account with the issue month appended.
        line(1, incomeAccountWithPeriod(row.gateIncomeAccount, header.issueDate), a.net);
        // A zero difference adds no rounding line, so a row has four or five lines.
        if (!a.fraction.isZero())
            line(1, accounts.fraction, a.fraction);
    }
    return postCompendium(*object, header, rows, outcome);
}

ErpOutcome ErpTransfer::sendVatoff(const CompendiumHeader &header, const QList<CompendiumRow> &rows, const QString &customerAccount)
{
    ErpOutcome outcome;
    // One line per gate, in the order the gates first appear.
    struct Gate
    {
        QString name, account;
        Decimal price;
    };
    QList<int> order;
    std::map<int, Gate> gates;
    for (const CompendiumRow &row : rows) {
        // The first row of a gate fixes its name and account; later rows of that gate only add
        // their `grandTotal` to its price.
        auto [it, added] = gates.try_emplace(row.gateId, Gate{row.gateName, incomeAccountWithPeriod(row.gateIncomeAccount, header.issueDate), {}});
        // `std::map` iterates by gate id, so `order` keeps the first-appearance order used for the
        // invoice lines.
        if (added)
            order << row.gateId;
        it->second.price += row.grandTotal;
    }
    // Rows are grouped before logging in, so a failed login still returns without touching the
    // ERP.
    if (!login(1, outcome))
        return outcome;
    busy(QStringLiteral("İcmal muhasebeleştiriliyor..."));
    const double rate = m_db.scalar(QStringLiteral("SELECT CurrencyRate FROM dbo.CURRENCY_RATES WHERE CurrencyId = 12 AND RateDate = ?"),
                                    {storedDate(header.issueDate)})
                            .toDouble();
    std::unique_ptr<IErpDataObject> object = m_erp.newDataObject(kServiceInvoice);
    object->newRecord();
    const QTime now = QTime::currentTime();
    object->setField(QStringLiteral("TYPE"), 8);
    object->setField(QStringLiteral("NUMBER"), QStringLiteral("~"));
    object->setField(QStringLiteral("ARP_CODE"), customerAccount);
    // Packs hour, minute and second into separate bytes above the lowest. Example: 14:05:30 gives
    // 14·16777216 + 5·65536 + 30·256 = 235216384.
    object->setField(QStringLiteral("TIME"), qint64(now.hour()) * 16777216 + now.minute() * 65536 + now.second() * 256);
    object->setField(QStringLiteral("DATE"), header.issueDate);
    object->setField(QStringLiteral("DOC_DATE"), header.issueDate);
    object->setField(QStringLiteral("DOC_NUMBER"), header.number);
    object->setField(QStringLiteral("TRADING_GRP"), QStringLiteral("120.12"));
    object->setField(QStringLiteral("SERIAL_CODE"), QStringLiteral("Z"));
    object->setField(QStringLiteral("RC_XRATE"), rate);
    for (int gateId : std::as_const(order)) {
        const Gate &gate = gates.at(gateId);
        object->appendLine();
        const int line = object->lineCount() - 1;
        object->setLineField(line, QStringLiteral("MASTER_CODE"), gate.account);
        object->setLineField(line, QStringLiteral("PRICE"), gate.price.toDouble());
        object->setLineField(line, QStringLiteral("TYPE"), 4);
        object->setLineField(line, QStringLiteral("QUANTITY"), 1);
        object->setLineField(line, QStringLiteral("UNIT_CODE"), QStringLiteral("ADET"));
        object->setLineField(line, QStringLiteral("UNIT_CONV1"), 1);
        object->setLineField(line, QStringLiteral("UNIT_CONV2"), 1);
        object->setLineField(line, QStringLiteral("VAT_RATE"), 18);
        // Each gate becomes one line with quantity 1 whose price is the gate's summed total.
        object->setLineField(line, QStringLiteral("BILLED"), 1);
        object->setLineField(line, QStringLiteral("RC_XRATE"), rate);
    }
    return postCompendium(*object, header, rows, outcome);
}

ErpOutcome ErpTransfer::cancelTaxfree(const CompendiumHeader &header, const QList<CompendiumRow> &rows)
{
    ErpOutcome outcome;
    // Cancelling logs in with period 0, while sending uses period 1.
    if (!login(0, outcome))
        return outcome;
    std::unique_ptr<IErpDataObject> object = m_erp.newDataObject(kVoucher);
    for (const char *column : {"AccountancyPaymentReference", "AccountancyExpenseReference"}) {
        const bool expense = qstrcmp(column, "AccountancyExpenseReference") == 0;
        if (expense)
            busy(QStringLiteral("Masraflar kaldırılıyor..."));
        for (const CompendiumRow &row : rows) {
            // Zero-cost rows never received an expense voucher from `sendTaxfree`, so there is
            // nothing to delete for them.
            if (expense && row.cost.isZero())
                continue;
            const int reference = paymentReference(row.id, column);
            // No reference, or one already cleared, means this voucher is not in the ERP; the row
            // is skipped.
            if (reference <= 0)
                continue;
            if (!expense)
                busy(referenceOf(row) + QStringLiteral(" Kaldırılıyor..."));
            // A failed delete is reported and keeps its reference, so a later cancel tries it
            // again; summary removal is still attempted.
            if (!object->deleteByReference(reference)) {
                reportFailure(*object, outcome);
                continue;
            }
            // On success the column is emptied, which `paymentReference` then reads as −1.
            m_db.exec(QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET %1 = '' WHERE TaxfreePaymentId = ?").arg(QLatin1String(column)),
                      {row.id});
        }
    }
    return removeCompendium(*object, header, rows, outcome);
}

ErpOutcome ErpTransfer::cancelVatoff(const CompendiumHeader &header, const QList<CompendiumRow> &rows)
{
    ErpOutcome outcome;
    if (!login(0, outcome))
        return outcome;
    // VAT-off summaries have no per-row documents; only the service invoice itself is deleted.
    std::unique_ptr<IErpDataObject> object = m_erp.newDataObject(kServiceInvoice);
    return removeCompendium(*object, header, rows, outcome);
}

// Posts the filled document and marks the summary's rows with its ERP reference.
ErpOutcome ErpTransfer::postCompendium(IErpDataObject &object, const CompendiumHeader &header,
                                       const QList<CompendiumRow> &rows, ErpOutcome outcome)
{
    // On failure nothing is marked, and the rows and summary stay unposted in the database.
    if (!object.post()) {
        reportFailure(object, outcome);
        return outcome;
    }
    // The reference is valid only after a successful post.
    markPosted(header, rows, object.field(QStringLiteral("INTERNAL_REFERENCE")).toLongLong());
    outcome.done = true;
    return outcome;
}

// Removes the summary itself from the ERP, then marks its rows as no longer posted.
ErpOutcome ErpTransfer::removeCompendium(IErpDataObject &object, const CompendiumHeader &header,
                                         const QList<CompendiumRow> &rows, ErpOutcome outcome)
{
    const int reference = GetCompendiumReference(header.id);
    // With no stored summary reference, the outcome returns with `done` still false and no message
    // added here.
    if (reference <= 0)
        return outcome;
    busy(QStringLiteral("İcmal kaldırılıyor..."));
    // A failed delete leaves every row marked as posted.
    if (!object.deleteByReference(reference)) {
        reportFailure(object, outcome);
        return outcome;
    }
    markRemoved(header, rows);
    outcome.done = true;
    return outcome;
}

void ErpTransfer::markPosted(const CompendiumHeader &header, const QList<CompendiumRow> &rows, qint64 reference)
{
    // The rows and the summary share one timestamp and one reference.
    const QString now = storedDateTime(QDateTime::currentDateTime());
    const QString ref = QString::number(reference);
    const bool taxfree = header.type == CompendiumType::Taxfree;
    ServiceDatabase::Transaction transaction(m_db);
    for (const CompendiumRow &row : rows) {
        // Tax-free rows are keyed by payment id and VAT-off rows by invoice id; both get flag 'E'.
        m_db.exec(taxfree ? QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET AccountancyConnected = 'E', AccountancyDate = ?, "
                                           "AccountancyReference = ? WHERE TaxfreePaymentId = ?")
                          : QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET AccountancyConnected = 'E', AccountancyDate = ?, "
                                           "AccountancyReference = ? WHERE InvoiceId = ?"),
                  {now, ref, row.id});
    }
    m_db.exec(QStringLiteral("UPDATE dbo.COMPENDIUM SET AccountancyConnected = 'E', AccountancyDate = ?, AccountancyReference = ? "
                             "WHERE CompendiumId = ?"),
              {now, ref, header.id});
    // Commits only after every row and the summary have been updated.
    transaction.commit();
}

void ErpTransfer::markRemoved(const CompendiumHeader &header, const QList<CompendiumRow> &rows)
{
    const bool taxfree = header.type == CompendiumType::Taxfree;
    ServiceDatabase::Transaction transaction(m_db);
    for (const CompendiumRow &row : rows) {
        // The reverse of `markPosted`: flag 'H', an empty reference and the fixed `kZeroDateTime`
        // value in place of a date.
        m_db.exec(taxfree ? QStringLiteral("UPDATE dbo.INVOICE_TAXFREE_PAYMENT SET AccountancyConnected = 'H', AccountancyDate = ?, "
                                           "AccountancyReference = '' WHERE TaxfreePaymentId = ?")
                          : QStringLiteral("UPDATE dbo.INVOICE_VATOFF_MASTER SET AccountancyConnected = 'H', AccountancyDate = ?, "
                                           "AccountancyReference = '' WHERE InvoiceId = ?"),
                  {kZeroDateTime, row.id});
    }
    m_db.exec(QStringLiteral("UPDATE dbo.COMPENDIUM SET AccountancyConnected = 'H', AccountancyDate = ?, AccountancyReference = '' "
                             "WHERE CompendiumId = ?"),
              {kZeroDateTime, header.id});
    // Committed once, after the rows and the summary header have all been reset.
    transaction.commit();
}
