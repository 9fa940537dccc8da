#include "TForm_Password.h"

#include "ButtonRow.h"
#include "DialogKeys.h"
#include "ErrorReport.h"
#include "ShellPictures.h"
#include "TUserSession.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TForm_Password::TForm_Password(TUserSession *session, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint
                          | Qt::MSWindowsFixedSizeDialogHint),
      m_session(session)
{
    setObjectName(QStringLiteral("TForm_Password"));
    setWindowTitle(QStringLiteral("Qelt Enterprise Studio - Kullanıcı Girişi"));
    setModal(true);
    setFixedSize(333, 141);

    auto *picture = new QLabel(this);
    picture->setPixmap(ShellPictures::emblem(64));
    picture->setFixedSize(64, 64);

    EditLoginUser = new QLineEdit(this);
    EditLoginUser->setObjectName(QStringLiteral("EditLoginUser"));
    EditPassword = new QLineEdit(this);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setEchoMode(QLineEdit::Password);

    Button_Save = new QPushButton(QStringLiteral("Tamam"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("Kapat"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // Enter is handled by the edits themselves, not by a default button.
    for (QPushButton *button : {Button_Save, Button_Close}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Kullanıcı Adı:"), EditLoginUser);
    form->addRow(QStringLiteral("Şifre:"), EditPassword);
    auto *top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addLayout(form, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(rightAlignedButtons({Button_Save, Button_Close}));

    auto *keys = new AltF4Filter(this);
    keys->watch(this);
    keys->watch(EditLoginUser);
    keys->watch(EditPassword);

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
    m_closing = false;
    QDialog::showEvent(event);
    EditLoginUser->setFocus();
}

void TForm_Password::closeEvent(QCloseEvent *event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore(); // the window manager's close (Alt+F4) is not a way out
}

void TForm_Password::reject()
{
    if (m_closing)
        QDialog::reject();
}

void TForm_Password::onUserReturn()
{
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
    bool ok = false;
    try {
        ok = m_session->Login(EditLoginUser->text(), EditPassword->text(), this);
    } catch (const std::exception &error) {
        // No answer from the server: reported, and the dialog stays as typed.
        reportUncaughtError(this, error);
        return;
    }
    if (ok) {
        isOk = true;
        finish();
        return;
    }
    if (++TryCount > 10)
        onClose();
}

void TForm_Password::onClose()
{
    Cancel = true;
    finish();
}

void TForm_Password::finish()
{
    m_closing = true;
    done(isOk ? QDialog::Accepted : QDialog::Rejected);
}
