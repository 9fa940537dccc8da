/*
 * Recomputes the money figures of a UBL invoice from their parts and pairs each with the amount
 * the document states. There is a check for each line that has a quantity and a price, one for the
 * sum of line amounts, one for each tax total against its subtotals, one for tax-inclusive against
 * tax-exclusive plus taxes, and one for payable against inclusive minus prepaid plus rounding. A
 * missing or non-numeric amount turns its check into an unreadable one that carries the problem
 * text, and the other checks still run. consistent, differences and summary then count the checks
 * whose ok() fails.
 */
#include "InvoiceArithmetic.h"

#include "XmlNodes.h"
#include "XsltSandbox.h"

#include <optional>

using namespace xmlnodes;

namespace {

// The decimal places a line's computed amount is rounded to before it is compared with the stated
// line amount.
constexpr int kKurus = 2;

// An amount the document states; `name` says where, for the message.
struct Amount
{
    std::optional<Decimal> value;
    QString problem;
};

Amount readAmount(const xmlNode *node, const QString &name)
{
    // A null node gives the "not found" problem, so callers can pass child(...) results straight
    // in.
    if (!node)
        return {std::nullopt, name + QStringLiteral(" bulunamadı")};
    const auto value = Decimal::fromText(text(node));
    if (!value)
        return {std::nullopt, name + QStringLiteral(" sayı değil: ") + text(node).trimmed().left(40)};
    return {value, {}};
}

// An amount that may be left out (then it is zero).
Decimal optionalAmount(const xmlNode *node, bool *readable, QString *problem, const QString &name)
{
    // An absent node counts as zero and leaves readable untouched. A present but unparsable one
    // clears readable and records its problem, and a later such problem overwrites an earlier one.
    if (!node)
        return {};
    const Amount amount = readAmount(node, name);
    if (!amount.value) {
        *readable = false;
        *problem = amount.problem;
        return {};
    }
    return *amount.value;
}

ArithmeticCheck unreadable(const QString &label, const QString &problem)
{
    ArithmeticCheck check;
    check.label = label;
    check.readable = false;
    check.problem = problem;
    return check;
}

// quantity × unit price − allowances + charges of one line, when the line
// states its quantity and price.
std::optional<ArithmeticCheck> lineCheck(const xmlNode *line, int number)
{
    const xmlNode *quantityNode = child(line, "InvoicedQuantity");
    const xmlNode *priceNode = descend(line, {"Price", "PriceAmount"});
    // A line without quantity or price gets no check of its own, but its stated amount still
    // counts toward the sum check in check().
    if (!quantityNode || !priceNode)
        return std::nullopt;
    const QString label = QStringLiteral("Satır %1: miktar × birim fiyat").arg(number);
    const Amount quantity = readAmount(quantityNode, QStringLiteral("Miktar"));
    const Amount price = readAmount(priceNode, QStringLiteral("Birim fiyat"));
    const Amount stated = readAmount(child(line, "LineExtensionAmount"), QStringLiteral("Satır tutarı"));
    // The first unreadable amount, taken in the order quantity, price, stated, supplies the
    // problem.
    for (const Amount *amount : {&quantity, &price, &stated}) {
        if (!amount->value)
            return unreadable(label, amount->problem);
    }
    ArithmeticCheck check;
    check.label = label;
    Decimal computed = *quantity.value * *price.value;
    for (const xmlNode *allowance : children(line, "AllowanceCharge")) {
        // A ChargeIndicator of "true" in any letter case adds the amount, and anything else
        // subtracts it, including a missing indicator. Example: 3 × 10.00 with a 5.00 allowance
        // and a 2.00 charge gives 27.00.
        const bool charge = text(child(allowance, "ChargeIndicator")).trimmed().compare(QLatin1String("true"),
                                                                                         Qt::CaseInsensitive) == 0;
        const Decimal amount = optionalAmount(child(allowance, "Amount"), &check.readable, &check.problem,
                                              QStringLiteral("İskonto/artırım tutarı"));
        computed += charge ? amount : -amount;
    }
    // Only the computed side is rounded; the stated amount is kept as read.
    check.computed = computed.rounded(kKurus);
    check.stated = *stated.value;
    return check;
}

ArithmeticCheck sumCheck(const QString &label, const QList<Amount> &parts, const Amount &stated)
{
    // The stated amount is tested first, so its problem is reported ahead of any part's.
    if (!stated.value)
        return unreadable(label, stated.problem);
    ArithmeticCheck check;
    check.label = label;
    for (const Amount &part : parts) {
        if (!part.value)
            return unreadable(label, part.problem);
        // Parts are summed exactly, without rounding.
        check.computed += *part.value;
    }
    check.stated = *stated.value;
    return check;
}

} // namespace

InvoiceArithmetic InvoiceArithmetic::check(const UntrustedXml &invoice)
{
    InvoiceArithmetic result;
    // An invalid parse or a missing root gives a result with no checks, which summary reports as
    // not done.
    const xmlNode *root = invoice.isValid() ? xmlDocGetRootElement(invoice.doc()) : nullptr;
    if (!root)
        return result;
    const xmlNode *totals = child(root, "LegalMonetaryTotal");
    // The currency comes only from the currencyID attribute of PayableAmount.
    result.currency = attribute(child(totals, "PayableAmount"), "currencyID").trimmed();

    // The lines, one by one, and their sum.
    QList<Amount> lineAmounts;
    int number = 0;
    for (const xmlNode *line : children(root, "InvoiceLine")) {
        ++number;
        if (const auto check = lineCheck(line, number))
            result.checks.append(*check);
        // Every line's amount joins the sum, including lines lineCheck skipped, so a missing line
        // amount makes the sum check unreadable.
        lineAmounts.append(readAmount(child(line, "LineExtensionAmount"),
                                      QStringLiteral("Satır %1 tutarı").arg(number)));
    }
    result.checks.append(sumCheck(QStringLiteral("Satır tutarları toplamı"), lineAmounts,
                                  readAmount(child(totals, "LineExtensionAmount"),
                                             QStringLiteral("Mal hizmet toplam tutarı"))));

    // Each tax total against its subtotals.
    QList<Amount> taxAmounts;
    for (const xmlNode *taxTotal : children(root, "TaxTotal")) {
        QList<Amount> subtotals;
        QString taxName;
        for (const xmlNode *subtotal : children(taxTotal, "TaxSubtotal")) {
            subtotals.append(readAmount(child(subtotal, "TaxAmount"), QStringLiteral("Vergi alt toplamı")));
            // The first subtotal with a non-empty scheme name names the whole tax total in the
            // label, in parentheses.
            if (taxName.isEmpty())
                taxName = text(descend(subtotal, {"TaxCategory", "TaxScheme", "Name"})).trimmed();
        }
        const Amount stated = readAmount(child(taxTotal, "TaxAmount"), QStringLiteral("Vergi toplamı"));
        // Each stated tax total is also kept for the tax-inclusive check below.
        taxAmounts.append(stated);
        result.checks.append(sumCheck(QStringLiteral("Vergi alt toplamları")
                                          + (taxName.isEmpty() ? QString() : QStringLiteral(" (") + taxName + ')'),
                                      subtotals, stated));
    }

    // Tax-inclusive = tax-exclusive + taxes.
    QList<Amount> inclusiveParts = taxAmounts;
    // Tax-exclusive goes first, so its problem is reported before any tax's.
    inclusiveParts.prepend(readAmount(child(totals, "TaxExclusiveAmount"), QStringLiteral("Vergiler hariç tutar")));
    result.checks.append(sumCheck(QStringLiteral("Vergiler dahil toplam tutar"), inclusiveParts,
                                  readAmount(child(totals, "TaxInclusiveAmount"),
                                             QStringLiteral("Vergiler dahil toplam tutar"))));

    // Payable = tax-inclusive − prepaid + rounding.
    const QString payableLabel = QStringLiteral("Ödenecek tutar");
    const Amount inclusive = readAmount(child(totals, "TaxInclusiveAmount"), QStringLiteral("Vergiler dahil toplam tutar"));
    const Amount payable = readAmount(child(totals, "PayableAmount"), payableLabel);
    if (!inclusive.value || !payable.value) {
        // When both amounts are unreadable, payable's problem is the one reported.
        result.checks.append(unreadable(payableLabel, !payable.value ? payable.problem : inclusive.problem));
    } else {
        ArithmeticCheck check;
        check.label = payableLabel;
        const Decimal prepaid = optionalAmount(child(totals, "PrepaidAmount"), &check.readable, &check.problem,
                                               QStringLiteral("Ön ödeme"));
        const Decimal rounding = optionalAmount(child(totals, "PayableRoundingAmount"), &check.readable,
                                                &check.problem, QStringLiteral("Yuvarlama tutarı"));
        // Example: inclusive 118.00, prepaid 18.00 and rounding 0.01 give 100.01 to compare with
        // PayableAmount.
        check.computed = *inclusive.value - prepaid + rounding;
        check.stated = *payable.value;
        result.checks.append(check);
    }
    return result;
}

// An empty check list is not consistent, even though differences() is then 0.
bool InvoiceArithmetic::consistent() const { return !checks.isEmpty() && differences() == 0; }

int InvoiceArithmetic::differences() const
{
    int count = 0;
    for (const ArithmeticCheck &check : checks)
        count += check.ok() ? 0 : 1;
    return count;
}

QString InvoiceArithmetic::summary() const
{
    if (checks.isEmpty())
        return QStringLiteral("Tutar kontrolü yapılamadı");
    const int different = differences();
    if (different == 0)
        return QStringLiteral("Tutarlar tutarlı (%1 kontrol)").arg(checks.size());
    // Counts failing checks, unreadable ones included when their ok() is false.
    return QStringLiteral("Tutar farkı: %1 kontrol tutmuyor").arg(different);
}
