#include "TUserSession.h"

#include "Flags.h"
#include "IVelstor.h"

namespace {

TUserSession *g_session = nullptr;

} // namespace

TUserSession *UserSession()
{
    return g_session;
}

QString RightRefusalText(RightKind kind)
{
    switch (kind) {
    case RightKind::Append: return QStringLiteral("Kaydetme Yetkiniz yok!");
    case RightKind::Update: return QStringLiteral("Güncelleme Yetkiniz yok!");
    case RightKind::Delete: return QStringLiteral("Silme Yetkiniz yok!");
    case RightKind::Print: return QStringLiteral("Yazdırma yetkiniz yok!");
    case RightKind::Lookup: return QStringLiteral("Kayıtları görme yetkiniz yok!");
    case RightKind::Visible: break;
    }
    return QStringLiteral("Bu işlem için yetkiniz yok!");
}

QString SessionToken()
{
    return g_session ? g_session->token() : QString();
}

DSRestConnection *SessionRestConnection()
{
    if (g_session)
        return &g_session->DSRestConnection;
    static DSRestConnection fallback;
    fallback = defaultRestConnection();
    return &fallback;
}

TUserSession::TUserSession(QObject *parent) : QObject(parent), DSRestConnection(defaultRestConnection())
{
    setObjectName(QStringLiteral("TUserSession"));
    g_session = this;
}

TUserSession::~TUserSession()
{
    stopCheckThread();
    // Threads that are still inside a call get a moment to leave it; they
    // post nothing any more.
    for (const QPointer<TSessionCheckThread> &thread : std::as_const(m_stoppedThreads)) {
        if (thread && thread->wait(5000))
            delete thread.data();
    }
    if (g_session == this)
        g_session = nullptr;
}

void TUserSession::setMainHandle(QObject *mainHandle)
{
    if (mainHandle != m_mainHandle)
        stopCheckThread(); // it holds the old handle, which may be going away
    m_mainHandle = mainHandle;
}

bool TUserSession::Login(const QString &Username, const QString &Password)
{
    LoginInfo = GetVelstorService()->login(Username, Password);
    if (!LoginInfo.State)
        return false;
    const int type = LoginInfo.UserGroupType;
    UserType_SystemAdmin = type == UserType::SystemAdmin;
    UserType_CompanyAdmin = type == UserType::CompanyAdmin;
    UserType_CompanyUser = type == UserType::CompanyUser;
    UserType_CustomOfficer = type == UserType::CustomOfficer;
    UserType_CashSupervisor = type == UserType::CashSupervisor;
    UserType_PaymentAgency = type == UserType::PaymentAgency;

    stopCheckThread();
    if (m_mainHandle) { // nobody to tell of an expiry: nothing to watch for
        auto *thread = new TSessionCheckThread(m_mainHandle, LoginInfo.Token);
        SessionCheckThread = thread;
        m_stoppedThreads.append(thread); // tracked until it has deleted itself
        thread->start();
    }
    return true;
}

bool TUserSession::Logout()
{
    if (!LoginInfo.State)
        return false;
    // The thread goes first, whether or not the server hears us: otherwise it
    // could see the token die during the call below and report it, pulling
    // the user into a second login, or out of the next one.
    stopCheckThread();
    m_loggingOut = true;
    bool result = true;
    try {
        GetVelstorService()->logout(LoginInfo.Token);
    } catch (...) {
        result = false;
    }
    m_loggingOut = false;
    clearLoginData();
    return result;
}

TUserGroupRight TUserSession::right(int menuId) const
{
    if (menuId < 0 || menuId >= LoginInfo.Permissions.size())
        return {};
    return LoginInfo.Permissions.at(menuId);
}

bool TUserSession::hasRight(int menuId, RightKind kind) const
{
    const TUserGroupRight r = right(menuId);
    switch (kind) {
    case RightKind::Visible: return r.Visible;
    case RightKind::Append: return r.Append;
    case RightKind::Update: return r.Update;
    case RightKind::Delete: return r.Delete;
    case RightKind::Print: return r.Print;
    case RightKind::Lookup: return r.Lookup;
    }
    return false;
}

void TUserSession::stopCheckThread()
{
    if (SessionCheckThread)
        SessionCheckThread->stop();
    SessionCheckThread.clear();
    m_stoppedThreads.removeAll(nullptr);
}

void TUserSession::clearLoginData()
{
    LoginInfo.State = false;
    LoginInfo.StateMessage.clear();
    LoginInfo.Token.clear();
    LoginInfo.LoginDate.clear();
    LoginInfo.UserName.clear();
    LoginInfo.UserGroupType = -1;
    LoginInfo.UserCompanyName.clear();
    LoginInfo.UserCompanySubsidiaryName.clear();
    for (TUserGroupRight &right : LoginInfo.Permissions)
        right = TUserGroupRight{};
}
