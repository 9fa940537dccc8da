/*
 * Upper-cases what is typed into the program's own editable text fields through an
 * application-wide event filter that re-sends each key press with Turkish capital text.
 * SetDataCapitals installs or removes the single filter, and TypesInCapitals decides for each
 * widget whether its key presses are rewritten.
 */
#include "Keyboard.h"

#include "platform/KeyboardState.h"
#include "TextChecks.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

// Typed text reaches a data field in capitals: the key press is handed on
// with its text upper-cased, the way Caps Lock would, but only inside the
// program and only for its data fields.
class DataCapitalsFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        // Keys pressed with Ctrl, Alt or Meta pass unchanged so shortcuts keep their letters;
        // Shift does not stop the rewrite.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const QString text = key->text();
        const QString upper = TurkishUpper(text);
        // The re-sent event passes through this filter again, but its text is already upper case,
        // so upper == text lets it through instead of recursing.
        if (text.isEmpty() || upper == text || !TypesInCapitals(static_cast<QWidget *>(watched)))
            return false;
        QKeyEvent capital(QEvent::KeyPress, key->key(), key->modifiers(), key->nativeScanCode(),
                          key->nativeVirtualKey(), key->nativeModifiers(), upper, key->isAutoRepeat(),
                          key->count());
        QCoreApplication::sendEvent(watched, &capital);
        // The original press is swallowed, and its accepted state copies the capital one's so the
        // sender sees the widget's answer.
        event->setAccepted(capital.isAccepted());
        return true;
    }
};

DataCapitalsFilter *g_filter = nullptr;

bool insideFileDialog(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QFileDialog *>(w))
            return true;
    }
    return false;
}

} // namespace

void SetDataCapitals(bool On)
{
    // Turning on twice, or off when already off, does nothing, and nothing happens before the
    // application object exists.
    if (On == (g_filter != nullptr) || !qApp)
        return;
    if (On) {
        g_filter = new DataCapitalsFilter(qApp);
        qApp->installEventFilter(g_filter);
    } else {
        delete g_filter;
        g_filter = nullptr;
    }
}

bool DataCapitalsWanted()
{
    return g_filter != nullptr;
}

bool TypesInCapitals(const QWidget *widget)
{
    if (!widget || widget->property("qeltKeepsCase").toBool() || insideFileDialog(widget))
        return false;
    if (const auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->echoMode() == QLineEdit::Normal && !edit->isReadOnly();
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(widget))
        return !memo->isReadOnly();
    if (const auto *memo = qobject_cast<const QTextEdit *>(widget))
        return !memo->isReadOnly();
    return false;
}

bool CapsLockIsOn()
{
    return KeyboardState::capsLock().value_or(false);
}
