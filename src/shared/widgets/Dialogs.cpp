/*
 * Dialogs sends message boxes and file and text prompts to the Qt dialogs, unless test mode is on.
 * In test mode, one process-wide TestState records each box and file caption that would have been
 * shown. It serves queued answers, file names and texts oldest first, and hands queued actions to
 * modal dialogs as they report themselves through modalShown(). setTestMode() resets the whole
 * state, and clearShown() empties it while keeping the mode.
 */
#include "Dialogs.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPointer>
#include <QQueue>
#include <QTimer>

namespace {

// Each queue gives up one entry per call; an empty queue makes the call fall back to its default.
struct TestState
{
    bool on = false;
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<QString> fileNames;
    QQueue<QString> texts;
    QList<Dialogs::Shown> shown;
    QStringList fileCaptions;
    QQueue<std::function<void(QDialog *)>> modalActions;
};

TestState &state()
{
    // This is a function-local static, created on first use and shared by every Dialogs call.
    static TestState s;
    return s;
}

} // namespace

QMessageBox::StandardButton Dialogs::show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                          const QString &text, QMessageBox::StandardButtons buttons,
                                          QMessageBox::StandardButton defaultButton)
{
    TestState &s = state();
    if (s.on) {
        s.shown.append({icon, title, text});
        // Ok-only boxes (error, warning, information) take no queued answer, so queued answers
        // reach only question(). For example, queueAnswer(Yes), then an error, then a question
        // gives the question Yes.
        if (buttons == QMessageBox::Ok)
            return QMessageBox::Ok;
        // With nothing queued the default button comes back, which for question() is No.
        return s.answers.isEmpty() ? defaultButton : s.answers.dequeue();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // With standard buttons, exec() returns the value of the button pressed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void Dialogs::error(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Dialogs::warning(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Warning, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void Dialogs::information(QWidget *parent, const QString &title, const QString &text)
{
    show(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

QMessageBox::StandardButton Dialogs::question(QWidget *parent, const QString &title, const QString &text)
{
    return show(parent, QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

QString Dialogs::getSaveFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    TestState &s = state();
    if (s.on) {
        s.fileCaptions.append(caption);
        // The save and open dialogs share one queue of names and one list of captions, so names
        // are queued in the order the dialogs are asked for. With none queued, the empty string
        // reads as a cancel.
        return s.fileNames.isEmpty() ? QString() : s.fileNames.dequeue();
    }
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString Dialogs::getOpenFileName(QWidget *parent, const QString &caption, const QString &dir, const QString &filter)
{
    TestState &s = state();
    if (s.on) {
        s.fileCaptions.append(caption);
        return s.fileNames.isEmpty() ? QString() : s.fileNames.dequeue();
    }
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString Dialogs::getText(QWidget *parent, const QString &title, const QString &label, const QString &proposal)
{
    TestState &s = state();
    if (s.on)
        return s.texts.isEmpty() ? proposal : s.texts.dequeue();
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, proposal, &ok);
    // A cancelled prompt gives back the proposal, the same as accepting it unchanged.
    return ok ? text : proposal;
}

void Dialogs::setTestMode(bool on)
{
    // Assigning a fresh TestState drops queues, records and pending modal actions before the mode
    // is set, so turning test mode off also clears them.
    state() = TestState{};
    state().on = on;
}

bool Dialogs::testMode() { return state().on; }
void Dialogs::queueAnswer(QMessageBox::StandardButton answer) { state().answers.enqueue(answer); }
void Dialogs::queueFileName(const QString &fileName) { state().fileNames.enqueue(fileName); }
void Dialogs::queueText(const QString &text) { state().texts.enqueue(text); }
// Returns a copy, so later boxes do not change a list already taken.
QList<Dialogs::Shown> Dialogs::shown() { return state().shown; }
QStringList Dialogs::fileDialogCaptions() { return state().fileCaptions; }

void Dialogs::clearShown()
{
    TestState &s = state();
    s.shown.clear();
    s.fileCaptions.clear();
    s.answers.clear();
    s.fileNames.clear();
    s.texts.clear();
    // Unlike setTestMode(), this leaves test mode as it is.
    s.modalActions.clear();
}

void Dialogs::onNextModal(std::function<void(QDialog *)> action)
{
    state().modalActions.enqueue(std::move(action));
}

int Dialogs::pendingModalActions()
{
    return int(state().modalActions.size());
}

void Dialogs::modalShown(QDialog *dialog)
{
    TestState &s = state();
    // Outside test mode, or with no action queued, the dialog runs untouched.
    if (!s.on || s.modalActions.isEmpty())
        return;
    // Posted, so that it runs inside the dialog's own event loop.
    QTimer::singleShot(0, dialog, [action = s.modalActions.dequeue(), dialog = QPointer<QDialog>(dialog)] {
        if (dialog)
            action(dialog);
    });
}
