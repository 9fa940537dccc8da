#include "UpperCaseEdit.h"

#include <QSignalBlocker>

UpperCaseEdit::UpperCaseEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &UpperCaseEdit::forceUpperCase);
}

QString UpperCaseEdit::turkishUpper(const QString &text)
{
    // Dotted i is the one letter whose capital differs from the default mapping.
    QString result = text;
    result.replace(QLatin1Char('i'), QChar(0x0130));
    return result.toUpper();
}

void UpperCaseEdit::forceUpperCase(const QString &text)
{
    const QString upper = turkishUpper(text);
    if (upper == text)
        return;
    const int cursor = cursorPosition();
    const bool modified = isModified();
    setText(upper); // emits textChanged again, which then finds nothing to change
    setCursorPosition(qMin(cursor + int(upper.size() - text.size()), int(upper.size())));
    setModified(modified);
}
