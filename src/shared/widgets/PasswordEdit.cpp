/*
 * Keeps an optional warning label in step with focus and Caps Lock. Gaining the focus or releasing
 * the Caps Lock key rechecks CapsLockIsOn(), and losing the focus hides the label. The label is
 * only pointed to, so its parent owns it.
 */
#include "PasswordEdit.h"

#include "Keyboard.h"

#include <QKeyEvent>
#include <QLabel>

PasswordEdit::PasswordEdit(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
}

QLabel *PasswordEdit::makeCapsLockWarning(QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("Caps Lock açık!"), parent);
    label->setObjectName(QStringLiteral("LabelCapsLock"));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    label->hide();
    return label;
}

void PasswordEdit::setCapsLockWarning(QLabel *label)
{
    // A null label turns the warning off; the new label starts hidden until the next check.
    m_warning = label;
    if (m_warning)
        m_warning->hide();
}

void PasswordEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    updateWarning();
}

void PasswordEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    if (m_warning)
        m_warning->hide();
}

void PasswordEdit::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    // Only the Caps Lock key triggers a recheck; other keys leave the label as it is.
    if (event->key() == Qt::Key_CapsLock)
        updateWarning();
}

void PasswordEdit::updateWarning()
{
    // Both conditions must hold, so a label never shows for an edit without the focus.
    if (m_warning)
        m_warning->setVisible(hasFocus() && CapsLockIsOn());
}
