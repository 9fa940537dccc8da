#pragma once

#include "RestClient.h"
#include "TSessionCheckThread.h"
#include "VelstorCodes.h"
#include "VelstorRecords.h"

#include <QList>
#include <QObject>
#include <QPointer>

// The session module: the login answer with its rights, the six user-type
// flags, the session-check thread and the one REST connection. One instance
// for the run. LoginInfo.Token is the one place the token is kept; everything
// else reads it through token() or SessionToken().
class TUserSession : public QObject
{
    Q_OBJECT
public:
    explicit TUserSession(QObject *parent = nullptr);
    ~TUserSession() override;

    // The object the check thread posts the expiry message to (the main window).
    // A running check thread that posts elsewhere is stopped.
    void setMainHandle(QObject *mainHandle);

    // Errors of the transport reach the caller; a refusal gives false and
    // leaves the server's message in LoginInfo.StateMessage for the caller to show.
    bool Login(const QString &Username, const QString &Password);
    bool Logout();
    bool isLoggingOut() const { return m_loggingOut; }

    // Rights of a menu ID; all false when the list has no such entry.
    TUserGroupRight right(int menuId) const;
    bool hasRight(int menuId, RightKind kind) const;

    QString token() const { return LoginInfo.Token; }
    bool isLoggedIn() const { return LoginInfo.State; }

    TLoginInfo LoginInfo;
    QPointer<TSessionCheckThread> SessionCheckThread;
    bool UserType_SystemAdmin = false;
    bool UserType_CompanyAdmin = false;
    bool UserType_CompanyUser = false;
    bool UserType_CustomOfficer = false;
    bool UserType_CashSupervisor = false;
    bool UserType_PaymentAgency = false;
    ::DSRestConnection DSRestConnection;

private:
    void stopCheckThread();
    void clearLoginData();

    QObject *m_mainHandle = nullptr;
    bool m_loggingOut = false;
    QList<QPointer<TSessionCheckThread>> m_stoppedThreads; // may still be finishing
};

// The session of this run (nullptr before it is created).
TUserSession *UserSession();

// What a user is told when a right is missing ("Kaydetme Yetkiniz yok!", …).
QString RightRefusalText(RightKind kind);

// The token of the current login; empty without a session or a login.
QString SessionToken();
// The session's REST connection; before a session exists, one to the
// configured service.
DSRestConnection *SessionRestConnection();
