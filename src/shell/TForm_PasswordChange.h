#pragma once

#include "ModalDialog.h"

class PasswordEdit;
class QPushButton;
class TUserSession;

// "Şifre Değiştir". Its tag tells how it was opened: ForcedTag when the login
// demands a new password (then "Vazgeç" ends the program), otherwise the menu
// ID of the menu item.
class TForm_PasswordChange : public ModalDialog
{
    Q_OBJECT
public:
    static constexpr int ForcedTag = 999;

    TForm_PasswordChange(TUserSession *session, int tag, QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    bool changed() const { return m_changed; }

    PasswordEdit *Edit_CurrentPassword = nullptr;
    PasswordEdit *Edit_NewPassword = nullptr;
    PasswordEdit *Edit_NewPasswordAgain = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onSave();
    void onCancel();
    bool checkValues();
    void clearEdits();

    TUserSession *m_session;
    int m_tag;
    bool m_changed = false;
};
