#pragma once

// What the shell's tests share: a local service with demo data, the client's
// settings pointed at it, the dialog seams, and small helpers that drive the
// dialogs as a user would: found by object name, typed into with the keyboard.
// Everything a test changes outside itself is put back by a scope guard, so a
// failing check cannot leak into the next test.

#include "AppSettings.h"
#include "ChildWidget.h"
#include "IVelstor.h"
#include "ProgramExit.h"
#include "ProtocolConfig.h"
#include "ServiceProcess.h"
#include "StartUp.h"
#include "TForm_Main.h"
#include "TForm_Password.h"
#include "widgets/PasswordEdit.h"
#include "TUserSession.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace shelltest {

// Replaces the text of an edit by typing it.
inline void typeInto(QWidget *dialog, const char *name, const QString &text)
{
    auto *edit = child<QLineEdit>(dialog, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void press(QWidget *dialog, const char *name)
{
    QTest::mouseClick(child<QAbstractButton>(dialog, name), Qt::LeftButton);
}

// Types user name and password into the login dialog and presses "Tamam".
inline void typeLogin(QWidget *dialog, const QString &user, const QString &password)
{
    typeInto(dialog, "EditLoginUser", user);
    typeInto(dialog, "EditPassword", password);
    press(dialog, "Button_Save");
}

// The next modal dialog shown is a login dialog: log in with these.
inline void loginWhenAsked(const QString &user, const QString &password)
{
    Dialogs::onNextModal([user, password](QDialog *dialog) { typeLogin(dialog, user, password); });
}

inline QList<Dialogs::Shown> shownWithText(const QString &text)
{
    QList<Dialogs::Shown> found;
    for (const Dialogs::Shown &shown : Dialogs::shown()) {
        if (shown.text == text)
            found.append(shown);
    }
    return found;
}

// A window registered for a menu ID for the length of a scope.
class ScopedWindow
{
public:
    ScopedWindow(int menuId, WindowFactory factory) : m_menuId(menuId) { registerWindow(menuId, std::move(factory)); }
    ~ScopedWindow() { unregisterWindow(m_menuId); }
    ScopedWindow(const ScopedWindow &) = delete;
    ScopedWindow &operator=(const ScopedWindow &) = delete;

private:
    int m_menuId;
};

// Sets a user's "must change password" flag on the server; the guard puts the
// flag back whatever happens in between.
[[nodiscard]] inline auto forcePasswordChange(const QString &userId)
{
    const auto setFlag = [userId](int value) {
        auto soap = GetVelstorService();
        const TLoginInfo admin = soap->login(QStringLiteral("ADMIN"), QStringLiteral("Admin#2024"));
        TUserRecord user = soap->getUser(admin.Token, userId);
        user.MustChangePassword = value;
        const int result = soap->setUser(admin.Token, user, QStringLiteral("U"));
        soap->logout(admin.Token);
        return result;
    };
    const int result = setFlag(1);
    if (result != 0)
        qWarning("setUser answered %d", result);
    return qScopeGuard([setFlag] { setFlag(0); });
}

// The base of the shell's test classes: one service for the executable, a
// fresh session and seams for each test.
class ShellTestBase : public QObject
{
    Q_OBJECT

public:
    explicit ShellTestBase(QStringList serviceArgs = {QStringLiteral("--session-check-seconds"), QStringLiteral("1")})
        : m_service(std::move(serviceArgs))
    {
    }

protected slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_service.start(&error), qPrintable(error));
        loadDefaultSettings();
        QString tlsError;
        QVERIFY2(StartUp::configureProtocol(&tlsError), qPrintable(tlsError)); // as the program does
        Dialogs::setTestMode(true);
        setProgramEndHandler([this](int code) { m_programEnds.append(code); });
    }

    void init()
    {
        Dialogs::clearShown();
        resetProgramEndRequest();
        m_programEnds.clear();
        protocolConfig().serviceUrl = m_service.baseUrl();
        m_session = std::make_unique<TUserSession>();
    }

    void cleanup()
    {
        // An action whose dialog never came must not act in a later test.
        Dialogs::clearShown();
        m_session.reset();
        StartUp::setReachabilityOverride(std::nullopt);
    }

protected:
    void loadDefaultSettings()
    {
        appSettings().load({QStringLiteral("qelt-studio"), QStringLiteral("--service-url"), m_service.baseUrl()});
    }

    // A main window logged in as user; the login runs through the dialog.
    std::unique_ptr<TForm_Main> loggedInMain(const QString &user, const QString &password)
    {
        auto main = std::make_unique<TForm_Main>(m_session.get());
        loginWhenAsked(user, password);
        main->show();
        if (!QTest::qWaitFor([&] { return m_session->LoginInfo.State && !main->passwordForm()->isVisible(); }, 20000))
            return nullptr;
        return main;
    }

    ServiceProcess m_service;
    std::unique_ptr<TUserSession> m_session;
    QList<int> m_programEnds;
};

} // namespace shelltest
