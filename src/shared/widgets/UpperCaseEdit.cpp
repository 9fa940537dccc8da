/*
 * Keeps a line edit's text in capitals. Every text change, typed or set, goes through TurkishUpper
 * and is written back only when it differs, keeping the cursor and the modified flag.
 */
#include "UpperCaseEdit.h"

#include "TextChecks.h"

#include <QSignalBlocker>

UpperCaseEdit::UpperCaseEdit(QWidget *parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textChanged, this, &UpperCaseEdit::forceUpperCase);
}

QString UpperCaseEdit::turkishUpper(const QString &text)
{
    return TurkishUpper(text);
}

void UpperCaseEdit::forceUpperCase(const QString &text)
{
    const QString upper = turkishUpper(text);
    if (upper == text)
        return;
    const int cursor = cursorPosition();
    // setText clears the modified flag, so it is saved here and put back afterwards.
    const bool modified = isModified();
    setText(upper); // emits textChanged again, which then finds nothing to change
    // The cursor moves by any change in length and stops at the end of the text: at cursor 3, text
    // growing from 5 to 6 characters gives 4.
    setCursorPosition(qMin(cursor + int(upper.size() - text.size()), int(upper.size())));
    setModified(modified);
}
