/*
 * Implements Decimal, which holds an amount as a 128-bit count of 10^-8 units, and the VAT-off
 * invoice amount rule built on it. Wire doubles enter through fromWire or fromWireExact, which
 * snap them to the places their field carries; arithmetic then stays exact in integer units, and
 * each rounding to fewer places goes through divideHalfUp. checkVatoffAmounts reads every line
 * exactly and bounds it, and only then sums the lines with vatoffTotals and checks the invoice as
 * a whole.
 */
#include "Money.h"

#include "NumberFormat.h"

#include <QLocale>

#include <cmath>

namespace {

constexpr __int128 pow10(int places)
{
    __int128 f = 1;
    for (int i = 0; i < places; ++i)
        f *= 10;
    return f;
}

constexpr __int128 kUnit = pow10(Decimal::kPlaces);

// a / b rounded half away from zero (b > 0).
__int128 divideHalfUp(__int128 a, __int128 b)
{
    const __int128 q = a / b;
    const __int128 r = a % b;
    // C++ division truncates toward zero and the remainder takes a's sign, so the half test is on
    // the remainder's magnitude: -15/10 gives q -1, r -5, and as 10 ≥ 10 the result is -2; 15/10
    // gives 2.
    if (r >= 0 ? 2 * r >= b : -2 * r >= b)
        return a >= 0 ? q + 1 : q - 1;
    return q;
}

} // namespace

std::optional<Decimal> Decimal::fromWire(double value, int places)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxWireValue || places < 0 || places > kPlaces)
        return std::nullopt;
    // llround on the scaled double picks the decimal the sender meant:
    // 10.00489999… × 10^4 = 100048.99999… → 100049.
    const long long scaled = std::llround(value * double(pow10(places)));
    return fromMinorUnits(scaled, places);
}

std::optional<Decimal> Decimal::fromWireExact(double value, int places)
{
    if (!std::isfinite(value) || std::fabs(value) > kMaxWireValue || places < 0 || places > kPlaces)
        return std::nullopt;
    // The shortest text is what the sender typed: "1.005", "5e-05".
    const QString shortest = QString::number(value, 'g', QLocale::FloatingPointShortest);
    const qsizetype e = shortest.indexOf(QLatin1Char('e'));
    const QString mantissa = e < 0 ? shortest : shortest.left(e);
    const int exponent = e < 0 ? 0 : shortest.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(QLatin1Char('.'));
    // Digits after the point in the mantissa minus the exponent is the count of decimals as
    // written: "1.005" gives 3 − 0 = 3, above 2 places; "5e-05" gives 0 − (−5) = 5, above 4.
    const int written = point < 0 ? 0 : int(mantissa.size() - point - 1);
    if (written - exponent > places)
        return std::nullopt;
    // Going through fixed text with exactly `places` decimals snaps the double to the decimal it
    // was written as, e.g. 10.5 with 2 places reads as "10.50".
    return fromText(QString::number(value, 'f', places));
}

Decimal Decimal::fromDouble(double value, int places)
{
    return fromWire(value, places).value_or(Decimal{});
}

Decimal Decimal::fromInt(qint64 whole)
{
    return raw(__int128(whole) * kUnit);
}

Decimal Decimal::fromMinorUnits(qint64 units, int places)
{
    places = qBound(0, places, kPlaces);
    // 150 kuruş with places 2 becomes 150 × 10^6 units, i.e. 1.50; clamping places to 0..8 keeps
    // the power from going negative.
    return raw(__int128(units) * pow10(kPlaces - places));
}

Decimal Decimal::fromWideMinorUnits(__int128 units, int places)
{
    places = qBound(0, places, kPlaces);
    return raw(units * pow10(kPlaces - places));
}

std::optional<Decimal> Decimal::fromText(const QString &text)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+'))
        negative = t[i++] == u'-';
    __int128 whole = 0;
    int wholeDigits = 0;
    // isDigit also accepts non-ASCII digits, so the code-point check keeps to '0'–'9'; at most 13
    // whole digits keep whole × 10^8 well inside 128 bits.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++wholeDigits) {
        if (wholeDigits >= 13)
            return std::nullopt;
        whole = whole * 10 + (t[i].unicode() - '0');
    }
    __int128 fraction = 0;
    int places = 0;
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            // A ninth decimal makes the text refused rather than rounded.
            if (places >= kPlaces)
                return std::nullopt;
            fraction = fraction * 10 + (t[i].unicode() - '0');
            ++places;
        }
    }
    // Trailing characters, or a text with no digit at all such as "-" or ".", are refused; "5."
    // and ".5" pass.
    if (i != t.size() || (wholeDigits == 0 && places == 0))
        return std::nullopt;
    const __int128 units = whole * kUnit + fraction * pow10(kPlaces - places);
    return raw(negative ? -units : units);
}

Decimal Decimal::rounded(int places) const
{
    places = qBound(0, places, kPlaces);
    const __int128 step = pow10(kPlaces - places);
    return raw(divideHalfUp(m_units, step) * step);
}

qint64 Decimal::minorUnits(int places) const
{
    places = qBound(0, places, kPlaces);
    return qint64(divideHalfUp(m_units, pow10(kPlaces - places)));
}

double Decimal::toDouble() const
{
    // Whole and fraction apart, so that 0.1 comes out as the double nearest 0.1.
    const __int128 whole = m_units / kUnit;
    const __int128 fraction = m_units % kUnit;
    // For a negative amount both parts are negative, so −1.5 gives −1 + (−0.5).
    return double(whole) + double(qint64(fraction)) / double(kUnit);
}

QString Decimal::toText(int places) const
{
    places = qBound(0, places, kPlaces);
    // Rounding happens before the split, so −0.005 with 2 places becomes −1 hundredth and prints
    // "-0.01"; the remainder is zero-padded, 5 hundredths giving ".05".
    const __int128 units = divideHalfUp(m_units, pow10(kPlaces - places));
    const bool negative = units < 0;
    const __int128 magnitude = negative ? -units : units;
    const __int128 scale = pow10(places);
    QString text = QString::number(qint64(magnitude / scale));
    if (places > 0)
        text += QLatin1Char('.') + QString::number(qint64(magnitude % scale)).rightJustified(places, QLatin1Char('0'));
    return negative ? QLatin1Char('-') + text : text;
}

Decimal Decimal::percent(int rate) const
{
    // 10.00 at rate 18: 10^9 × 18 / 100 = 1.8 × 10^8 units, i.e. 1.80.
    return raw(divideHalfUp(m_units * rate, 100));
}

Decimal operator*(Decimal a, Decimal b)
{
    // a = whole × 10^8 + fraction, so no intermediate product leaves 128 bits
    // for amounts up to kMaxWireValue.
    const __int128 whole = a.m_units / kUnit;
    const __int128 fraction = a.m_units % kUnit;
    // Only the fraction part is scaled back and rounded: 1.5 × 2.25 = 1 × 2.25 + round(0.5 × 2.25)
    // = 3.375.
    return Decimal::raw(whole * b.m_units + divideHalfUp(fraction * b.m_units, kUnit));
}

Decimal vatoffLineTotal(const VatoffLineAmounts &line)
{
    return line.quantity * line.unitPrice;
}

VatoffTotals vatoffTotals(const QList<VatoffLineAmounts> &lines)
{
    VatoffTotals totals;
    for (const VatoffLineAmounts &line : lines) {
        const Decimal amount = vatoffLineTotal(line);
        totals.subTotal += amount;
        totals.vatTotal += amount.percent(line.vatRate);
        totals.specialVatTotal += amount.percent(line.specialVatRate);
    }
    return totals;
}

VatoffAmountCheck checkVatoffAmounts(const QList<VatoffWireLine> &lines)
{
    VatoffAmountCheck check;
    const Decimal bound = Decimal::fromInt(kMaxVatoffInvoiceLira);
    // fail clears the totals and returns a copy; the amounts read before the failing line stay in
    // it.
    const auto fail = [&check](VatoffAmountFault fault, qsizetype line) {
        check.fault = fault;
        check.line = line;
        check.totals = {};
        return check;
    };
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const VatoffWireLine &wire = lines.at(i);
        // Each line is checked for quantity, then price, then the line bound, so the first failing
        // line and its first fault are reported.
        const auto quantity = Decimal::fromWireExact(wire.quantity, 2);
        if (!quantity || *quantity <= Decimal())
            return fail(VatoffAmountFault::BadQuantity, i);
        const auto price = Decimal::fromWireExact(wire.unitPrice, 4);
        if (!price || *price <= Decimal())
            return fail(VatoffAmountFault::BadUnitPrice, i);
        const VatoffLineAmounts amounts{*quantity, *price, wire.vatRate, wire.specialVatRate};
        if (vatoffLineTotal(amounts) > bound)
            return fail(VatoffAmountFault::LineTooLarge, i);
        check.amounts.append(amounts);
    }
    check.totals = vatoffTotals(check.amounts);
    if (check.totals.grandTotal() > bound)
        return fail(VatoffAmountFault::InvoiceTooLarge, -1);
    // An empty list passes with zero totals; otherwise a total under half a kuruş, e.g. 0.01 ×
    // 0.0001 = 0.000001, rounds to 0,00 and is refused.
    if (!lines.isEmpty() && check.totals.grandTotal().rounded(2).isZero())
        return fail(VatoffAmountFault::ZeroGrandTotal, -1);
    return check;
}

QString VatoffAmountCheck::message() const
{
    const QString bound = FormatTurkishNumber(double(kMaxVatoffInvoiceLira), 2) + QStringLiteral(" TL");
    QString text;
    switch (fault) {
    case VatoffAmountFault::None:
        return {};
    case VatoffAmountFault::BadQuantity:
        text = QStringLiteral("Miktar sıfırdan büyük olmalı ve en fazla 2 ondalık basamak içerebilir!");
        break;
    case VatoffAmountFault::BadUnitPrice:
        text = QStringLiteral("Birim fiyat sıfırdan büyük olmalı ve en fazla 4 ondalık basamak içerebilir!");
        break;
    case VatoffAmountFault::LineTooLarge:
        text = QStringLiteral("Satır tutarı %1 tutarını aşamaz!").arg(bound);
        break;
    case VatoffAmountFault::InvoiceTooLarge:
        text = QStringLiteral("Fatura genel toplamı %1 tutarını aşamaz!").arg(bound);
        break;
    case VatoffAmountFault::ZeroGrandTotal:
        text = QStringLiteral("Fatura genel toplamı sıfır olamaz!");
        break;
    }
    // The index is shown one-based.
    return line >= 0 ? QStringLiteral("%1. satır: %2").arg(line + 1).arg(text) : text;
}
