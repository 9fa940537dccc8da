/*
 * Formats and parses numbers in Turkish notation. FormatNumberMask reduces a grid mask to a
 * decimal count and a grouping flag and hands them to FormatTurkishNumber, which rounds the
 * magnitude itself before QLocale formats it; ParseTurkishNumber checks the shape with a pattern
 * before converting.
 */
#include "NumberFormat.h"

#include "Rounding.h"

#include <QLocale>
#include <cmath>
#include <QRegularExpression>

namespace {

QLocale turkish()
{
    QLocale locale(QLocale::Turkish, QLocale::Turkey);
    return locale;
}

} // namespace

QString FormatTurkishNumber(double value, int decimals, bool grouping)
{
    QLocale locale = turkish();
    locale.setNumberOptions(grouping ? QLocale::DefaultNumberOptions : QLocale::OmitGroupSeparator);
    // Halves round up as everywhere else (36,12345 → 36,1235), symmetrically for
    // negative amounts; -0,001 shows as 0,00, not -0,00.
    const double rounded = std::copysign(RoundHalfUp(decimals, std::fabs(value)), value);
    // qMax keeps a negative decimal count from reaching QLocale as a precision.
    QString text = locale.toString(rounded, 'f', qMax(0, decimals));
    if (text.startsWith(QLatin1Char('-')) && locale.toDouble(text) == 0.0)
        text.remove(0, 1);
    return text;
}

QString FormatNumberMask(double value, const QString &mask)
{
    if (mask.isEmpty())
        return turkish().toString(value, 'g', 15).replace(QChar(0x2212), QLatin1Char('-'));
    const int point = mask.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : int(mask.size()) - point - 1;
    const bool grouping = mask.contains(QLatin1Char(','));
    return FormatTurkishNumber(value, decimals, grouping);
}

bool ParseTurkishNumber(const QString &text, double *value)
{
    // Either dot-grouped thousands in threes or plain digits, then an optional comma fraction:
    // "12.34" is refused since a group needs three digits.
    static const QRegularExpression form(QStringLiteral(R"(^-?(\d{1,3}(\.\d{3})+|\d+)(,\d+)?$)"));
    const QString trimmed = text.trimmed();
    if (!form.match(trimmed).hasMatch())
        return false;
    QString plain = trimmed;
    plain.remove(QLatin1Char('.')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double parsed = plain.toDouble(&ok);
    if (ok && value)
        *value = parsed;
    return ok;
}
