/*
 * Password-change dialog that checks the three entries locally, then asks the server through
 * SetUserPassword with the session's token, and closes with Accepted only when the server reports
 * the change. The local checks run in a fixed order and stop at the first failure, putting focus
 * on the field at fault before the warning. The tag chosen at construction decides the forced
 * behaviour: no Esc, a warning once the dialog is on screen, and program end on Vazgeç. All three
 * fields are emptied on each showing and after a successful change, so no password stays in the
 * form.
 */
#include "TForm_PasswordChange.h"

#include "widgets/ButtonRow.h"
#include "ProgramExit.h"
#include "RestClient.h"
#include "ServiceCall.h"
#include "TUserSession.h"
#include "TextChecks.h"
#include "VelstorCodes.h"
#include "widgets/Dialogs.h"
#include "widgets/PasswordEdit.h"

#include <QFormLayout>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kWarningTitle = "Uyarı";

// Focus moves first so that, once the modal warning is closed, the cursor is already in the field
// to correct.
void warn(QWidget *parent, QLineEdit *field, const QString &text)
{
    field->setFocus();
    Dialogs::warning(parent, QString::fromUtf8(kWarningTitle), text);
}

} // namespace

TForm_PasswordChange::TForm_PasswordChange(TUserSession *session, int tag, QWidget *parent)
    : ModalDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      m_session(session), m_tag(tag)
{
    setObjectName(QStringLiteral("TForm_PasswordChange"));
    // The tag is also kept as the dynamic property "tag", readable by name from the widget alone.
    setProperty("tag", tag);
    setWindowTitle(QStringLiteral("Şifre Değiştir"));
    setFixedSize(346, 167);

    auto *capsWarning = PasswordEdit::makeCapsLockWarning(this);
    // All three fields are given the same Caps Lock warning label, which has its own row below
    // them.
    const auto masked = [this, capsWarning](const char *name) {
        auto *edit = new PasswordEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setCapsLockWarning(capsWarning);
        return edit;
    };
    Edit_CurrentPassword = masked("Edit_CurrentPassword");
    Edit_NewPassword = masked("Edit_NewPassword");
    Edit_NewPasswordAgain = masked("Edit_NewPasswordAgain");

    Button_Save = new QPushButton(QStringLiteral("Değiştir"), this);
    Button_Save->setObjectName(QStringLiteral("Button_Save"));
    Button_Close = new QPushButton(QStringLiteral("Vazgeç"), this);
    Button_Close->setObjectName(QStringLiteral("Button_Close"));
    // Esc cancels an ordinary change; a forced one is left only by pressing
    // "Vazgeç" itself, since that ends the program.
    if (tag != ForcedTag)
        setEscapeButton(Button_Close);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Mevcut Şifre:"), Edit_CurrentPassword);
    form->addRow(QStringLiteral("Yeni Şifre:"), Edit_NewPassword);
    form->addRow(QStringLiteral("Yeni Şifre (Tekrar) :"), Edit_NewPasswordAgain);
    form->addRow(QString(), capsWarning);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addStretch();
    layout->addLayout(rightAlignedButtons({Button_Save, Button_Close}));

    connect(Button_Save, &QPushButton::clicked, this, &TForm_PasswordChange::onSave);
    connect(Button_Close, &QPushButton::clicked, this, &TForm_PasswordChange::onCancel);
}

void TForm_PasswordChange::clearEdits()
{
    Edit_CurrentPassword->clear();
    Edit_NewPassword->clear();
    Edit_NewPasswordAgain->clear();
}

void TForm_PasswordChange::showEvent(QShowEvent *event)
{
    clearEdits();
    ModalDialog::showEvent(event);
    Edit_CurrentPassword->setFocus();
    if (m_tag == ForcedTag) {
        // After the dialog is on screen, so the warning sits on top of it.
        QTimer::singleShot(0, this, [this] {
            Dialogs::warning(this, QString::fromUtf8(kWarningTitle),
                             QStringLiteral("Güvenlik politikası sebebiyle mevcut şifrenizi değiştirmeniz "
                                            "gerekmektedir. Lütfen yeni bir şifre belirleyin!"));
        });
    }
}

bool TForm_PasswordChange::checkValues()
{
    // An empty current password is refused here without asking the server.
    if (Edit_CurrentPassword->text().isEmpty()) {
        warn(this, Edit_CurrentPassword, QStringLiteral("Mevcut Şifre boş olamaz!"));
        return false;
    }
    QString message;
    // CheckPasswordRules fills message with the reason for a refusal, and that text is what the
    // user sees.
    if (!CheckPasswordRules(Edit_NewPassword->text(), &message)) {
        warn(this, Edit_NewPassword, message);
        return false;
    }
    if (Edit_NewPassword->text() != Edit_NewPasswordAgain->text()) {
        warn(this, Edit_NewPasswordAgain, QStringLiteral("Girilen yeni şifreler birbiri ile uyuşmuyor!"));
        return false;
    }
    return true;
}

void TForm_PasswordChange::onSave()
{
    if (!checkValues())
        return;
    const auto answer = callServiceFor(this, [this] {
        TServerMethodsClient client(&m_session->DSRestConnection);
        return client.SetUserPassword(m_session->token(), Edit_CurrentPassword->text(), Edit_NewPassword->text());
    });
    if (!answer)
        return;
    // m_changed is set before the dialog closes so changed() reports success to whoever opened it.
    if (*answer == PasswordChangeResult::Changed) {
        m_changed = true;
        Dialogs::information(this, QStringLiteral("Bilgi"), QStringLiteral("Şifreniz başarıyla değiştirildi."));
        clearEdits();
        finish(QDialog::Accepted);
    } else if (*answer == PasswordChangeResult::WrongPassword) {
        Dialogs::error(this, QStringLiteral("Hata!!!"),
                       QStringLiteral("Girilen mevcut şifre yanlış! Lütfen tekrar deneyiniz."));
    } else if (*answer == PasswordChangeResult::RulesBroken) {
        // The server keeps rules of its own (a password used before, say).
        warn(this, Edit_NewPassword, QStringLiteral("Yeni şifre sunucunun şifre kurallarına uymuyor! "
                                                    "Lütfen başka bir şifre belirleyin."));
    }
}

void TForm_PasswordChange::onCancel()
{
    if (m_tag == ForcedTag)
        requestProgramEnd(); // a forced change cannot be skipped
    // The dialog is closed as rejected in both cases, after the program end has been requested for
    // a forced change.
    finish(QDialog::Rejected);
}
