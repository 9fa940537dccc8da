#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <functional>

class QDialog;
class QWidget;

// Every message box and file dialog of the client goes through here. In test
// mode nothing modal is opened: answers come from a queue and what would have
// been shown is recorded.
class Dialogs
{
public:
    struct Shown
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
    };

    static void error(QWidget *parent, const QString &title, const QString &text);
    static void warning(QWidget *parent, const QString &title, const QString &text);
    static void information(QWidget *parent, const QString &title, const QString &text);
    // Yes/No; returns QMessageBox::Yes or QMessageBox::No.
    static QMessageBox::StandardButton question(QWidget *parent, const QString &title, const QString &text);

    // Empty text when the user cancels.
    static QString getSaveFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                                   const QString &filter = {});
    static QString getOpenFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                                   const QString &filter = {});

    // A line of text; the proposal when the user cancels. Test mode: the
    // next queued text, else the proposal.
    static QString getText(QWidget *parent, const QString &title, const QString &label, const QString &proposal);

    // Test seam.
    static void setTestMode(bool on);
    static bool testMode();
    static void queueAnswer(QMessageBox::StandardButton answer); // next question(); default No
    static void queueFileName(const QString &fileName);          // next file dialog; default cancel
    static void queueText(const QString &text);                  // next getText
    static QList<Shown> shown();                                 // message boxes, oldest first
    static QStringList fileDialogCaptions();                     // file dialogs asked for
    static void clearShown(); // and forgets unused answers, file names and modal actions

    // Modal dialogs (ModalDialog): the next one shown runs this action inside
    // its own loop, once it is on screen, so a test types into it and presses
    // its buttons instead of polling for it. Test mode only.
    static void onNextModal(std::function<void(QDialog *)> action);
    static int pendingModalActions();
    // Called by ModalDialog when it is shown.
    static void modalShown(QDialog *dialog);

private:
    static QMessageBox::StandardButton show(QWidget *parent, QMessageBox::Icon icon, const QString &title,
                                            const QString &text, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton);
};
