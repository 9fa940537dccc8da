#pragma once

#include "RestClient.h"
#include "TSessionCheckThread.h"
#include "VelstorRecords.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>

class QWidget;

// The session module: the login answer with its rights, the six user-type
// flags, the session-check thread and the one REST connection. One instance
// for the run.
class TUserSession : public QObject
{
    Q_OBJECT
public:
    explicit TUserSession(QObject *parent = nullptr);
    ~TUserSession() override;

    // The object the check thread posts the expiry message to (the main window).
    // A running check thread that posts elsewhere is stopped.
    void setMainHandle(QObject *mainHandle);

    // Errors of the transport reach the caller; a refusal shows the server's
    // message and gives false.
    bool Login(const QString &Username, const QString &Password, QWidget *xHandle);
    bool Logout();
    bool isLoggingOut() const { return m_loggingOut; }

    // Rights of a menu ID; all false when the list has no such entry.
    TUserGroupRight right(int menuId) const;

    TLoginInfo LoginInfo;
    QPointer<TSessionCheckThread> SessionCheckThread;
    bool UserType_SystemAdmin = false;
    bool UserType_CompanyAdmin = false;
    bool UserType_CompanyUser = false;
    bool UserType_CustomOfficer = false;
    bool UserType_CashSupervisor = false;
    bool UserType_PaymentAgency = false;
    QPixmap ImgLookup;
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
