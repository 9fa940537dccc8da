/*
 * Line edits for numbers typed in Turkish format. The text is parsed with ParseTurkishNumber and
 * rewritten with FormatTurkishNumber, using the field's decimals and grouping, whenever those
 * settings change or the focus leaves. value() gives 0 for empty, unparsable or forbidden negative
 * text, and hasValidValue() tells those cases apart from a real zero.
 */
#include "AmountEdit.h"

#include "NumberFormat.h"

#include <QRegularExpressionValidator>

AmountEdit::AmountEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Digits, separators and a sign; the exact form is checked when read.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral(R"(-?[0-9.,]*)")), this));
}

void AmountEdit::setDecimals(int decimals)
{
    // Negative counts are clamped, so setDecimals(-1) behaves as 0.
    m_decimals = qMax(0, decimals);
    reformat();
}

void AmountEdit::setGrouping(bool on)
{
    m_grouping = on;
    reformat();
}

double AmountEdit::value() const
{
    double parsed = 0.0;
    if (!ParseTurkishNumber(text(), &parsed))
        return 0.0;
    if (!m_allowNegative && parsed < 0)
        return 0.0;
    return parsed;
}

bool AmountEdit::hasValidValue() const
{
    double parsed = 0.0;
    // Empty text counts as valid, where value() gives 0. A negative number is valid only while
    // negatives are allowed.
    return text().trimmed().isEmpty() || (ParseTurkishNumber(text(), &parsed) && (m_allowNegative || parsed >= 0));
}

void AmountEdit::setValue(double value) { setText(FormatTurkishNumber(value, m_decimals, m_grouping)); }

void AmountEdit::focusOutEvent(QFocusEvent *event)
{
    reformat();
    QLineEdit::focusOutEvent(event);
}

void AmountEdit::reformat()
{
    // Text that is no number stays as typed, so the form can name the field.
    double parsed = 0.0;
    if (!text().trimmed().isEmpty() && ParseTurkishNumber(text(), &parsed))
        setText(FormatTurkishNumber(parsed, m_decimals, m_grouping));
}

NumberEdit::NumberEdit(QWidget *parent) : AmountEdit(parent)
{
    // Each setter reformats straight away; on the still empty text this changes nothing.
    setDecimals(0);
    setGrouping(false);
}
