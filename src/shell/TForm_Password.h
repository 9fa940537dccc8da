#pragma once

#include "ModalDialog.h"

class PasswordEdit;
class QLineEdit;
class QPushButton;
class TUserSession;

// "Qelt Enterprise Studio - Kullanıcı Girişi": asks for user name and
// password until the server accepts them or the user gives up. Eleven refusals
// in a row count as giving up.
class TForm_Password : public ModalDialog
{
    Q_OBJECT
public:
    TForm_Password(TUserSession *session, QWidget *parent = nullptr);

    void clearEdits();

    int TryCount = 0;
    bool isOk = false;
    bool Cancel = false;

    QLineEdit *EditLoginUser = nullptr;
    PasswordEdit *EditPassword = nullptr;
    QPushButton *Button_Save = nullptr;
    QPushButton *Button_Close = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onUserReturn();
    void onPasswordReturn();
    void onSave();
    void onClose();
    void finishLogin();

    TUserSession *m_session;
};
