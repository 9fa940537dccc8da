/*
 * Reads the tax base for each refund rate from a UBL invoice. It first reads the pricing exchange
 * rate, then takes each tax subtotal whose whole-number percent is a refund rate, storing it in
 * lira as stated or converted. An unreadable number ends the walk with a message, and any bases
 * found before it stay. The Base64 ZIP overload only opens the package and passes its XML on.
 */
#include "EInvoiceTaxBases.h"

#include "EInvoiceDocument.h"
#include "RefundAmounts.h"
#include "XmlNodes.h"

using namespace xmlnodes;

namespace {

// UBL numbers always use '.'; anything else is not a number of the invoice.
std::optional<Decimal> number(const xmlNode *node)
{
    return Decimal::fromText(text(node).trimmed());
}

QString unreadable(const xmlNode *node)
{
    return QStringLiteral("e-Faturadaki sayı okunamadı: \"%1\"").arg(text(node).trimmed());
}

struct ExchangeRate
{
    QString source, target;
    Decimal rate;
};

} // namespace

EInvoiceTaxBases readEInvoiceTaxBases(const UntrustedXml &invoice)
{
    EInvoiceTaxBases result;
    // An invalid document, or one with no root, gives no bases and no error.
    const xmlNode *root = invoice.isValid() ? xmlDocGetRootElement(invoice.doc()) : nullptr;
    if (!root)
        return result;

    ExchangeRate exchange;
    if (const xmlNode *pricing = child(root, "PricingExchangeRate")) {
        exchange.source = text(child(pricing, "SourceCurrencyCode")).trimmed();
        exchange.target = text(child(pricing, "TargetCurrencyCode")).trimmed();
        if (const xmlNode *rate = child(pricing, "CalculationRate")) {
            const std::optional<Decimal> value = number(rate);
            if (!value) {
                result.error = unreadable(rate);
                return result;
            }
            exchange.rate = *value;
        }
    }
    // Conversion needs a non-lira source, lira as the target and a positive rate. For example, EUR
    // to TRY at 35.5 turns 100 EUR into 3550.00. Without conversion, foreign amounts are skipped
    // and their rate stays empty.
    const bool convertible = exchange.source != QLatin1String("TRY") && exchange.target == QLatin1String("TRY")
                             && exchange.rate > Decimal{};

    for (const xmlNode *subtotal : children(child(root, "TaxTotal"), "TaxSubtotal")) {
        const xmlNode *percentNode = child(subtotal, "Percent");
        const xmlNode *amountNode = child(subtotal, "TaxableAmount");
        if (!percentNode || !amountNode)
            continue;
        const std::optional<Decimal> percent = number(percentNode);
        const std::optional<Decimal> amount = number(amountNode);
        if (!percent || !amount) {
            result.error = unreadable(!percent ? percentNode : amountNode);
            return result;
        }
        // Only the four refund rates, and only exactly.
        if (*percent != percent->rounded(0))
            continue;
        const int index = refundRateIndex(int(percent->minorUnits(0)));
        if (index < 0)
            continue;
        if (attribute(amountNode, "currencyID").trimmed() == QLatin1String("TRY"))
            result.bases[size_t(index)] = amount->rounded(2);
        else if (convertible)
            result.bases[size_t(index)] = (exchange.rate * *amount).rounded(2);
    }
    return result;
}

std::optional<EInvoiceTaxBases> readEInvoiceTaxBases(const QString &base64Zip, QString *error)
{
    const std::optional<EInvoiceDocument> document = EInvoiceDocument::fromBase64Zip(base64Zip, error);
    if (!document)
        return std::nullopt;
    return readEInvoiceTaxBases(document->xml());
}
