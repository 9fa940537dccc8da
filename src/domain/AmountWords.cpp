#include "AmountWords.h"

#include "NumberFormat.h"

#include <cmath>

namespace {

const char16_t *const kUnits[] = {u"", u"Bir", u"İki", u"Üç", u"Dört", u"Beş", u"Altı", u"Yedi", u"Sekiz", u"Dokuz"};
const char16_t *const kTens[] = {u"", u"On", u"Yirmi", u"Otuz", u"Kırk", u"Elli", u"Altmış", u"Yetmiş", u"Seksen", u"Doksan"};
const char16_t *const kGroups[] = {u"", u"Bin", u"Milyon", u"Milyar", u"Trilyon", u"Katrilyon"};

QString word(const char16_t *w) { return QString::fromUtf16(w); }

// Half away from zero, as the amounts are shown.
qint64 roundToInteger(double x) { return static_cast<qint64>(std::llround(std::fabs(x))); }

} // namespace

QString ThreeDigitsToWords(int n)
{
    if (n < 0 || n > 999)
        return {};
    const int hundreds = n / 100;
    const int tens = (n / 10) % 10;
    const int units = n % 10;
    QString text;
    if (hundreds == 1)
        text += QStringLiteral("Yüz");
    else if (hundreds > 1)
        text += word(kUnits[hundreds]) + QStringLiteral("Yüz");
    text += word(kTens[tens]);
    text += word(kUnits[units]);
    return text;
}

QString AmountToWords(double x)
{
    // Beyond Katrilyon the group table ends; such amounts do not occur in lira.
    const qint64 value = roundToInteger(x);
    if (value == 0)
        return QStringLiteral("Sıfır");
    if (value <= 999)
        return ThreeDigitsToWords(static_cast<int>(value));

    const QString digits = QString::number(value);
    const int groupCount = (digits.size() + 2) / 3;
    const int firstLength = digits.size() - (groupCount - 1) * 3;
    QString text;
    int pos = 0;
    for (int group = groupCount - 1; group >= 0; --group) {
        const int length = (group == groupCount - 1) ? firstLength : 3;
        const int groupValue = digits.mid(pos, length).toInt();
        pos += length;
        if (groupValue == 1 && group == 1)
            text += word(kGroups[1]);
        else if (groupValue != 0)
            text += ThreeDigitsToWords(groupValue) + (group < 6 ? word(kGroups[group]) : QString());
    }
    return text;
}

QString InvoiceAmountToWords(double amount)
{
    // The kuruş are the last two digits of the amount as the boxes display it
    // (half up, so 1,005 shows 1,01); the lira come from the same text, so
    // 0,999 (shown 1,00) reads as one lira.
    const QString shown = FormatTurkishNumber(std::fabs(amount), 2, false);
    const int kurus = shown.right(2).toInt();
    const qint64 lira = shown.left(shown.size() - 3).toLongLong();
    return AmountToWords(static_cast<double>(lira)) + QStringLiteral(" TL ") + AmountToWords(kurus) + QStringLiteral(" Kr.");
}
