/*
 * Login dialog that sends the typed user name and password to the session's Login and closes
 * itself with Accepted on success or Rejected when the user gives up. Enter in the user field
 * moves on to the password, and Enter in the password field acts like Tamam once both fields hold
 * text. Each showing resets the result flags and the refusal count, so one instance can run
 * several logins; the caller reads isOk and Cancel after it closes.
 */
#include "TForm_Password.h"

#include "widgets/ButtonRow.h"
#include "ServiceCall.h"
#include "ShellPictures.h"
#include "TUserSession.h"
#include "widgets/Dialogs.h"
#include "widgets/PasswordEdit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_Password::TForm_Password(TUserSession *session, QWidget *parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_session(session)
{
    setObjectName(QStringLiteral("TForm_Password"));
    setWindowTitle(QStringLiteral("Qelt Enterprise Studio - Kullanıcı Girişi"));
    setFixedSize(333, 141);

    auto *picture = new QLabel(this);
    picture->setPixmap(ShellPictures::emblem(64));
    picture->setFixedSize(64, 64);

    EditLoginUser = new QLineEdit(this);
    EditLoginUser->setObjectName(QStringLiteral("EditLoginUser"));
    EditPassword = new PasswordEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    auto *capsWarning = PasswordEdit::makeCapsLockWarning(this);
    EditPassword->setCapsLockWarning(capsWarning);

    Button_Save = new QPushButton(QStringLiteral("Tamam"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("Kapat"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Adı:"), EditLoginUser);
    form->addRow(QStringLiteral("Şifre:"), EditPassword);
    form->addRow(QString(), capsWarning);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(rightAlignedButtons({Button_Save, Button_Close}));

    connect(EditLoginUser, &QLineEdit::returnPressed, this, &TForm_Password::onUserReturn);
    connect(EditPassword, &QLineEdit::returnPressed, this, &TForm_Password::onPasswordReturn);
    connect(Button_Save, &QPushButton::clicked, this, &TForm_Password::onSave);
    connect(Button_Close, &QPushButton::clicked, this, &TForm_Password::onClose);
}

void TForm_Password::clearEdits()
{
    EditLoginUser->clear();
    EditPassword->clear();
}

void TForm_Password::showEvent(QShowEvent *event)
{
    isOk = false;
    Cancel = false;
    TryCount = 0;
    ModalDialog::showEvent(event);
    EditLoginUser->setFocus();
}

void TForm_Password::onUserReturn()
{
    // An empty user name keeps the focus where it is.
    if (!EditLoginUser->text().isEmpty())
        EditPassword->setFocus();
}

void TForm_Password::onPasswordReturn()
{
    if (!EditLoginUser->text().isEmpty() && !EditPassword->text().isEmpty())
        onSave();
}

void TForm_Password::onSave()
{
    // No answer from the server: reported, and the dialog stays as typed.
    const auto ok = callServiceFor(this, [this] { return m_session->Login(EditLoginUser->text(), EditPassword->text()); });
    if (!ok)
        return;
    if (*ok) {
        isOk = true;
        finishLogin();
        return;
    }
    Dialogs::error(this, QStringLiteral("!!!"), m_session->LoginInfo.StateMessage);
    // The wrong password goes, so that typing again does not add to it.
    EditPassword->clear();
    EditPassword->setFocus();
    // The count goes up before the test, so the eleventh refusal makes it 11, which is above 10
    // and closes the dialog as a give-up.
    if (++TryCount > 10)
        onClose();
}

void TForm_Password::onClose()
{
    // Cancel marks a give-up; finishLogin then rejects because isOk is still false.
    Cancel = true;
    finishLogin();
}

void TForm_Password::finishLogin()
{
    // isOk alone picks the result, and it is true only after the server accepted the login in
    // onSave.
    ModalDialog::finish(isOk ? QDialog::Accepted : QDialog::Rejected);
}
