/*
 * Swallows Alt+F4 on every widget passed to watch(), which installs this object as that widget's
 * event filter.
 */
#include "DialogKeys.h"

#include <QKeyEvent>
#include <QWidget>

void AltF4Filter::watch(QWidget *widget)
{
    widget->installEventFilter(this);
}

bool AltF4Filter::eventFilter(QObject *watched, QEvent *event)
{
    // ShortcutOverride is taken as well, so no shortcut claims the key before the press itself.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_F4 && (key->modifiers() & Qt::AltModifier)) {
            event->accept();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
