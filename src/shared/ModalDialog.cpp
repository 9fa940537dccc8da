/*
 * Keeps a modal dialog open until finish() is called: Esc and other reject requests press the
 * escape button, close events and Alt+F4 are swallowed, and Enter presses only the focused button.
 * The m_finishing flag is set by finish() and cleared on each show, and it is what lets done() and
 * the close it causes go through.
 */
#include "ModalDialog.h"

#include "widgets/Dialogs.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {

bool isAltF4(const QEvent *event)
{
    // Alt+F4 is also caught as a ShortcutOverride, so it is consumed before any shortcut can act
    // on it.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    return key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier);
}

} // namespace

ModalDialog::ModalDialog(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setModal(true);
}

void ModalDialog::finish(int result)
{
    m_finishing = true;
    done(result);
}

void ModalDialog::reject()
{
    // Without an enabled escape button, Esc and any other reject request do nothing.
    if (m_finishing)
        QDialog::reject();
    else if (m_escapeButton && m_escapeButton->isEnabled())
        m_escapeButton->click();
}

bool ModalDialog::event(QEvent *event)
{
    if (isAltF4(event)) {
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

void ModalDialog::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (auto *button = qobject_cast<QAbstractButton *>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
        event->ignore(); // no default button to press
        return;
    }
    QDialog::keyPressEvent(event);
}

void ModalDialog::showEvent(QShowEvent *event)
{
    // Cleared on each show, so a dialog shown again after finish() can once more be closed only by
    // finish().
    m_finishing = false;
    // Enter belongs to the focused control, not to a default button.
    for (QPushButton *button : findChildren<QPushButton *>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    QDialog::showEvent(event);
    Dialogs::modalShown(this);
}

void ModalDialog::closeEvent(QCloseEvent *event)
{
    if (m_finishing)
        event->accept();
    else
        event->ignore();
}
