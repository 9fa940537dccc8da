// The session dialogs: login, refusals, the dialog's keys, the forced
// password change.

#include "RestClient.h"
#include "ShellFixture.h"
#include "TForm_Password.h"
#include "TForm_PasswordChange.h"
#include "VelstorCodes.h"

#include <QAction>
#include <QTcpServer>

using namespace shelltest;

class TestLogin : public ShellTestBase
{
    Q_OBJECT

private slots:
    void loginSuccessShowsUserAndRights();
    void loginRefusedShowsServerMessage();
    void elevenRefusalsEndTheProgram();
    void loginDialogSwallowsAltF4AndEscape();
    void loginDialogEnterKeys_data();
    void loginDialogEnterKeys();
    void forcedPasswordChange();
    void forcedPasswordChangeCancelEndsProgram();
    void loginWhileServiceIsDown();
    void expiryDuringForcedChangeAsksForLoginAgain();
};

// The answer is queued with Dialogs::onNextModal before show(), so it is in place when showing the
// main window raises the login dialog. Login is a round trip to the service, so the state is
// polled for up to 20 s.
void TestLogin::loginSuccessShowsUserAndRights()
{
    auto main = std::make_unique<TForm_Main>(m_session.get());
    Dialogs::onNextModal([](QDialog *dialog) {
        // Enter in the user name moves on; Enter in the password logs in.
        auto *user = child<QLineEdit>(dialog, "EditLoginUser");
        // hasFocus() is only true inside the active window, so focus is checked only when the
        // dialog is active. A dialog left inactive by the desktop would otherwise fail here with
        // nothing wrong in the focus chain.
        QVERIFY(user->hasFocus() || !dialog->isActiveWindow());
        QTest::keyClicks(user, QStringLiteral("ADMIN"));
        QTest::keyClick(user, Qt::Key_Return);
        auto *password = child<QLineEdit>(dialog, "EditPassword");
        QVERIFY(password->hasFocus() || !dialog->isActiveWindow());
        QTest::keyClicks(password, QStringLiteral("Admin#2024"));
        QTest::keyClick(password, Qt::Key_Return);
    });
    main->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State, 20000);
    QTRY_VERIFY(!main->passwordForm()->isVisible());
    QVERIFY(main->passwordForm()->isOk);
    QVERIFY(m_session->UserType_SystemAdmin);
    QVERIFY(!m_session->UserType_CompanyUser);
    // Permissions holds one entry per menu id, so its size equals kMenuIdCount whatever the user's
    // rights are.
    QCOMPARE(m_session->LoginInfo.Permissions.size(), kMenuIdCount);
    QVERIFY(m_session->SessionCheckThread);
    // Each status panel is a fixed prefix followed by a login field. Panel 0 takes the user name
    // and panel 1 the login date.
    QCOMPARE(main->statusText(0), QStringLiteral("Sistemdeki Kullanıcı: ") + m_session->LoginInfo.UserName);
    QCOMPARE(main->statusText(1), QStringLiteral("Oturum Başlangıç: ") + m_session->LoginInfo.LoginDate);
    QVERIFY(!m_session->LoginInfo.UserName.isEmpty());
    QVERIFY(main->menuAction(QStringLiteral("M_OzelFatura"))->isVisible());
    // The action's "tag" property carries its menu id. 40 is the same id the main-window tests
    // pass to openWindowForMenu.
    QCOMPARE(main->menuAction(QStringLiteral("M_VatoffFaturasiGirisi"))->property("tag").toInt(), 40);
    // m_programEnds collects requests to end the program. Empty means the successful login ended
    // nothing.
    QVERIFY(m_programEnds.isEmpty());
}

void TestLogin::loginRefusedShowsServerMessage()
{
    // Both attempts run inside one modal answer: first a wrong password, then the right one. The
    // dialog must survive the refusal for the second attempt to land.
    TForm_Main main(m_session.get());
    QString refusal;
    Dialogs::onNextModal([&](QDialog *shown) {
        auto *dialog = qobject_cast<TForm_Password *>(shown);
        QVERIFY(dialog);
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("yanlis-sifre"));
        // These checks run right after typeLogin, so the refusal box is already recorded when it
        // returns. There is exactly one box, with the "!!!" title and a critical icon.
        QCOMPARE(Dialogs::shown().size(), 1);
        QCOMPARE(Dialogs::shown().first().title, QStringLiteral("!!!"));
        QCOMPARE(Dialogs::shown().first().icon, QMessageBox::Critical);
        refusal = Dialogs::shown().first().text;
        QVERIFY(dialog->isVisible()); // the dialog stays
        // TryCount counts server refusals, so it is 1 after one wrong password.
        QCOMPARE(dialog->TryCount, 1);
        QCOMPARE(child<QLineEdit>(dialog, "EditLoginUser")->text(), QStringLiteral("MAGAZA"));
        // The wrong password is gone and the cursor waits in its field.
        QCOMPARE(child<QLineEdit>(dialog, "EditPassword")->text(), QString());
        QVERIFY(child<QLineEdit>(dialog, "EditPassword")->hasFocus() || !dialog->isActiveWindow());
        typeLogin(dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    });
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(m_session->LoginInfo.State, 20000);
    QVERIFY(!refusal.isEmpty());
    // The second, correct attempt logged in as a company user. That proves the refused dialog
    // still worked.
    QVERIFY(m_session->UserType_CompanyUser);
}

void TestLogin::elevenRefusalsEndTheProgram()
{
    // The user name does not exist, so every try is refused. The dialog gives up after the
    // eleventh refusal and asks the program to end.
    TForm_Main main(m_session.get());
    int tries = 0;
    Dialogs::onNextModal([&](QDialog *dialog) {
        // The loop stops when the dialog hides. The cap of 20 stops a dialog that never closes
        // from looping forever.
        while (dialog->isVisible() && tries < 20) {
            ++tries;
            typeLogin(dialog, QStringLiteral("KIMSEYOK"), QStringLiteral("olmayan#123"));
        }
    });
    main.show();
    // Eleven round trips to the service are allowed 30 s.
    QTRY_VERIFY_WITH_TIMEOUT(!m_programEnds.isEmpty(), 30000);
    // Eleven tries with one refusal box each leave 11 boxes. The closing dialog is marked Cancel
    // and no session is left.
    QCOMPARE(tries, 11);
    QCOMPARE(Dialogs::shown().size(), 11);
    QVERIFY(main.passwordForm()->Cancel);
    QVERIFY(!m_session->LoginInfo.State);
}

void TestLogin::loginDialogSwallowsAltF4AndEscape()
{
    // Alt+F4, Escape and close() must all leave the dialog open. Only Button_Close hides it and
    // sets Cancel.
    TForm_Password dialog(m_session.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::keyClick(child<QLineEdit>(&dialog, "EditPassword"), Qt::Key_F4, Qt::AltModifier);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // close() returns false when the close event is ignored.
    QVERIFY(!dialog.close()); // a window-manager close is refused too
    QVERIFY(dialog.isVisible());
    press(&dialog, "Button_Close");
    QVERIFY(!dialog.isVisible());
    QVERIFY(dialog.Cancel);
}

void TestLogin::loginDialogEnterKeys_data()
{
    // Enter in the user name moves focus to the password only when the name is not empty. Enter in
    // the password tries a login only when both fields are filled. In the "empty name" row, Enter
    // in the password with no name keeps the focus there and sends nothing.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("inPassword"); // Enter pressed in the password edit, else in the user name
    QTest::addColumn<QString>("focusAfter");
    QTest::addColumn<bool>("loginTried");
    QTest::newRow("empty name stays") << QString() << QString() << false << "EditLoginUser" << false;
    QTest::newRow("name moves on") << "MAGAZA" << QString() << false << "EditPassword" << false;
    QTest::newRow("name moves on, password typed") << "MAGAZA" << "x" << false << "EditPassword" << false;
    QTest::newRow("empty password") << "MAGAZA" << QString() << true << "EditPassword" << false;
    QTest::newRow("empty name") << QString() << "yanlis-sifre" << true << "EditPassword" << false;
    QTest::newRow("both filled") << "MAGAZA" << "yanlis-sifre" << true << "EditPassword" << true;
}

void TestLogin::loginDialogEnterKeys()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, inPassword);
    QFETCH(QString, focusAfter);
    QFETCH(bool, loginTried);

    // A fresh dialog per row keeps TryCount and the recorded boxes at zero at the start.
    TForm_Password dialog(m_session.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // An empty string from the row leaves the field empty.
    typeInto(&dialog, "EditLoginUser", user);
    typeInto(&dialog, "EditPassword", password);
    auto *edit = child<QLineEdit>(&dialog, inPassword ? "EditPassword" : "EditLoginUser");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    // focusWidget() answers even when the window is not active, unlike hasFocus().
    QCOMPARE(dialog.focusWidget()->objectName(), focusAfter);
    // Every login tried here uses a wrong password, so a try always shows as one refusal and one
    // box.
    QCOMPARE(dialog.TryCount, loginTried ? 1 : 0);
    QCOMPARE(Dialogs::shown().size(), loginTried ? 1 : 0); // the server's refusal
    QVERIFY(dialog.isVisible());
    QCOMPARE(child<QLineEdit>(&dialog, "EditLoginUser")->text(), user); // nothing typed is lost
    // ... but a refused password, which retyping would only add to.
    QCOMPARE(child<QLineEdit>(&dialog, "EditPassword")->text(), loginTried ? QString() : password);
}

void TestLogin::forcedPasswordChange()
{
    // An administrator marks the company administrator for a forced change.
    const auto restoreFlag = forcePasswordChange(QStringLiteral("FIRMAYONETICI"));
    // The service handle is taken outside the guard, so the guard can log in with it after the
    // test body ends.
    auto soap = GetVelstorService();
    // Whatever happens below, the demo password comes back for the other tests.
    const auto restorePassword = qScopeGuard([&] {
        const TLoginInfo changed = soap->login(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Yeni#20245"));
        if (changed.State) {
            // SetUserPassword takes the token, the current password and the one to set. It runs on
            // the fixture's REST connection.
            TServerMethodsClient(&m_session->DSRestConnection)
                .SetUserPassword(changed.Token, QStringLiteral("Yeni#20245"), QStringLiteral("Firma#2024"));
            soap->logout(changed.Token);
        }
    });

    QStringList steps;
    // Queued answers are used in order: the login dialog first, then the password-change dialog it
    // leads to.
    loginWhenAsked(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Firma#2024"));
    Dialogs::onNextModal([&](QDialog *shown) {
        auto *dialog = qobject_cast<TForm_PasswordChange *>(shown);
        QVERIFY(dialog);
        // The dialog's tag tells a forced change from one the user chose.
        QCOMPARE(dialog->tag(), TForm_PasswordChange::ForcedTag);
        // The notice box can follow the dialog's appearance, so it is polled for, not checked
        // once.
        QTRY_VERIFY(!shownWithText(QStringLiteral("Güvenlik politikası sebebiyle mevcut şifrenizi değiştirmeniz "
                                                  "gerekmektedir. Lütfen yeni bir şifre belirleyin!"))
                         .isEmpty());
        // Each attempt clears the recorded boxes first, so the last box belongs to this save. An
        // empty string is recorded when no box appeared.
        const auto attempt = [&](const QString &current, const QString &fresh, const QString &again) {
            Dialogs::clearShown();
            typeInto(dialog, "Edit_CurrentPassword", current);
            typeInto(dialog, "Edit_NewPassword", fresh);
            typeInto(dialog, "Edit_NewPasswordAgain", again);
            press(dialog, "Button_Save");
            steps << (Dialogs::shown().isEmpty() ? QString() : Dialogs::shown().last().text);
        };
        // The four attempts below each break one rule, in the order of the expected messages:
        // empty current password, new password too short, new passwords that differ, wrong current
        // password.
        attempt(QString(), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20245"));
        // The new password here has 8 characters, one fewer than the 9 the expected message names.
        attempt(QStringLiteral("Firma#2024"), QStringLiteral("Kisa#123"), QStringLiteral("Kisa#123"));
        attempt(QStringLiteral("Firma#2024"), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20246"));
        attempt(QStringLiteral("Yanlis#2024"), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20245"));
        // Four refused saves leave the forced dialog open. There is no way past it but a valid
        // change or Close.
        QVERIFY(dialog->isVisible());
        // Only this fifth attempt meets every rule, so the change is saved.
        attempt(QStringLiteral("Firma#2024"), QStringLiteral("Yeni#20245"), QStringLiteral("Yeni#20245"));
    });
    TForm_Main main(m_session.get());
    main.show();
    // All five saves must have run; the 30 s covers the logins and the saves.
    QTRY_VERIFY_WITH_TIMEOUT(steps.size() == 5, 30000);
    // After a successful change, login goes on and the status bar gets the user name.
    QTRY_VERIFY(main.statusText(0) != QStringLiteral("Sistemdeki Kullanıcı: "));
    QCOMPARE(steps, (QStringList{QStringLiteral("Mevcut Şifre boş olamaz!"),
                                 QStringLiteral("Şifre minimum 9 karakter uzunluğunda olmalı"),
                                 QStringLiteral("Girilen yeni şifreler birbiri ile uyuşmuyor!"),
                                 QStringLiteral("Girilen mevcut şifre yanlış! Lütfen tekrar deneyiniz."),
                                 QStringLiteral("Şifreniz başarıyla değiştirildi.")}));
    QVERIFY(m_programEnds.isEmpty());
    main.close();
    // The new password now logs in and the forced-change flag is gone.
    const TLoginInfo again = soap->login(QStringLiteral("FIRMAYONETICI"), QStringLiteral("Yeni#20245"));
    QVERIFY(again.State);
    QVERIFY(!again.UserMustChangePassword);
    soap->logout(again.Token);
}

void TestLogin::forcedPasswordChangeCancelEndsProgram()
{
    const auto restoreFlag = forcePasswordChange(QStringLiteral("GUMRUK"));
    loginWhenAsked(QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024"));
    // Closing the forced-change dialog instead of changing ends the program. No user name reaches
    // the status bar.
    Dialogs::onNextModal([](QDialog *change) { press(change, "Button_Close"); });
    TForm_Main main(m_session.get());
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_programEnds.isEmpty(), 20000);
    QCOMPARE(main.statusText(0), QStringLiteral("Sistemdeki Kullanıcı: ")); // nothing shown for the user
}

void TestLogin::loginWhileServiceIsDown()
{
    // Nothing listens where the service should be.
    quint16 deadPort = 0;
    {
        // Listening on port 0 gets a free port from the system. The server closes when the block
        // ends, so the port is left with nothing listening.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        deadPort = closed.serverPort();
    }
    // The service URL is pointed at that port, so the login attempt gets a connection failure, not
    // an answer.
    protocolConfig().serviceUrl = QStringLiteral("http://127.0.0.1:%1").arg(deadPort);
    TForm_Password dialog(m_session.get());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    typeLogin(&dialog, QStringLiteral("MAGAZA"), QStringLiteral("Magaza#2024"));
    QCOMPARE(Dialogs::shown().size(), 1);
    QCOMPARE(Dialogs::shown().first().title, QStringLiteral("Hata!!!"));
    QVERIFY2(Dialogs::shown().first().text.startsWith(QStringLiteral("Sunucuya bağlanılamadı")),
             qPrintable(Dialogs::shown().first().text));
    QVERIFY(dialog.isVisible());
    // The typed password is kept as well, so the user can simply try again once the service is
    // back.
    QCOMPARE(dialog.TryCount, 0); // no answer is no refusal
    QCOMPARE(child<QLineEdit>(&dialog, "EditPassword")->text(), QStringLiteral("Magaza#2024"));
    press(&dialog, "Button_Close");
}

// Two answers are queued in order. The change dialog logs the session out on the server and then
// saves. The login dialog that follows is closed, which ends the program. seen records which
// dialogs came and in what order.
void TestLogin::expiryDuringForcedChangeAsksForLoginAgain()
{
    const auto restoreFlag = forcePasswordChange(QStringLiteral("GUMRUK"));
    loginWhenAsked(QStringLiteral("GUMRUK"), QStringLiteral("Gumruk#2024"));
    QStringList seen;
    Dialogs::onNextModal([&](QDialog *change) {
        seen << change->objectName();
        // Another client ends the session meanwhile; the user then tries to change.
        GetVelstorService()->logout(m_session->token());
        typeInto(change, "Edit_CurrentPassword", QStringLiteral("Gumruk#2024"));
        typeInto(change, "Edit_NewPassword", QStringLiteral("Yeni#20245"));
        typeInto(change, "Edit_NewPasswordAgain", QStringLiteral("Yeni#20245"));
        press(change, "Button_Save");
    });
    Dialogs::onNextModal([&](QDialog *login) {
        seen << login->objectName();
        press(login, "Button_Close"); // the way out the login dialog offers
    });
    TForm_Main main(m_session.get());
    main.show();
    QTRY_VERIFY_WITH_TIMEOUT(!m_programEnds.isEmpty(), 20000);
    QCOMPARE(seen, (QStringList{QStringLiteral("TForm_PasswordChange"), QStringLiteral("TForm_Password")}));
    // The expiry is not reported as an error on top of it.
    for (const Dialogs::Shown &shown : Dialogs::shown())
        QVERIFY2(shown.icon != QMessageBox::Critical, qPrintable(shown.text));
    QVERIFY(!m_session->LoginInfo.State);
}

QTEST_MAIN(TestLogin)
#include "tst_login.moc"
