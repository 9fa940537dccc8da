#pragma once

#include "WindowRegistry.h"

#include <QHash>
#include <QMainWindow>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QTimer;
class QWidget;
class TForm_Password;
class TForm_PasswordChange;
class TUserSession;

// The MDI frame: menu, header band and status bar. Runs the login when it is
// first shown, hides what the user may not see, opens every other window from
// its menu and reacts to the session-expiry message.
class TForm_Main : public QMainWindow
{
    Q_OBJECT
public:
    TForm_Main(TUserSession *session, QWidget *parent = nullptr);
    ~TForm_Main() override;

    TUserSession *session() const { return m_session; }
    TForm_Password *passwordForm() const { return m_passwordForm; }
    QMdiArea *mdiArea() const { return m_mdiArea; }

    // Login sequence: logout, the login dialog until success or give-up, the
    // forced password change, then the status bar, header and menu rights.
    void DoLogin();
    // "&Kullanıcı Değiştir", also run on session expiry.
    void changeUser();
    void closeAllWindows();
    void applyMenuRights();

    // The menu item's command; menuId as in the menu-ID table.
    void openWindowForMenu(int menuId);

    // Adds a window as an MDI child with the menu ID as its tag and shows it.
    QMdiSubWindow *addChildWindow(QWidget *window, int menuId);

    QAction *menuAction(const QString &name) const { return m_actions.value(name); }
    QString statusText(int panel) const;
    QString companyText() const;

    // A passing line in the status bar ("Kaydedildi: …"), gone after a few seconds.
    void showNotice(const QString &text);
    QString noticeText() const;

    // The program that opens a web address on this desktop; replaceable so
    // tests can stand in a missing browser.
    static void setUrlOpenerProgram(const QString &program);

signals:
    // After a successful login has been shown (status bar, header, rights).
    void loggedIn();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    void buildHeader();
    void buildStatusBar();
    void buildMenu();
    QAction *registerAction(QAction *action, const char *name, int id);
    void runCommand(const QString &name, int menuId);
    void tileWindows(Qt::Orientation stacking);
    void resetStatus();
    void showLoginState();
    void openWindow(const WindowRequest &request);
    bool chooseCompany(bool withShop, WindowRequest *request);
    bool checkLookupRight(int menuId);
    bool runLoginDialog();          // false when the user gave up
    bool runForcedPasswordChange(); // false when the password was not changed
    bool expiryApplies(const QString &token) const;
    void keepInsideArea(QMdiSubWindow *sub);
    void openChangePassword();
    void openAbout();
    void openHomepage();

    TUserSession *m_session;
    TForm_Password *m_passwordForm = nullptr;
    TForm_PasswordChange *m_forcedChange = nullptr; // open during the login sequence
    QMdiArea *m_mdiArea = nullptr;
    QWidget *Panel3 = nullptr;
    QLabel *LProgramName = nullptr;
    QLabel *Company = nullptr;
    QLabel *m_panels[3] = {};
    QLabel *m_notice = nullptr;
    QTimer *m_noticeTimer = nullptr;
    QHash<QString, QAction *> m_actions;
    QList<QAction *> m_allActions;
    bool m_firstShowDone = false;
    bool m_inLogin = false;
    bool m_closing = false;
};
