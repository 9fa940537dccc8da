#pragma once

// Sessions of the service: login, the token check of every call, CheckSession
// and logout. Tokens are random 128-bit values; only their SHA-256 is stored.

#include "Handlers.h"
#include "VelstorRecords.h"

#include <QDateTime>
#include <optional>

class QSqlDatabase;

// Wrong passwords in a row after which an account is locked for a while
// (ServiceSettings::lockMinutes) or until an administrator resets its count.
constexpr int kMaxFailedLogins = 5;

// What a password check needs of an account.
struct AccountLock
{
    int failCount = 0;
    QDateTime lockedUntil; // invalid when the account is not locked

    bool isLocked() const;
    // The answer a holder of the right password gets while the account is locked.
    QString message() const;
};

// The lock state of a live user; nullopt for an unknown one.
std::optional<AccountLock> accountLock(QSqlDatabase db, const QString &userId);

// Counts one wrong password (logins and password changes alike) and locks
// the account, ending its sessions, when the count reaches kMaxFailedLogins.
// Opens its own short write transaction.
void countWrongPassword(RequestContext &ctx, const QString &userId);

// Ends every session of a user except the one of keepToken (if given).
void endSessions(QSqlDatabase db, const QString &userId, const QString &keepToken = {});

// Resolves a live token into ctx.caller and, with touch set, refreshes its idle
// time. False for an unknown, expired or ended session, or a user no longer
// allowed in. The session check does not touch: the client's background check
// alone must not keep an unattended session alive.
bool resolveCaller(RequestContext &ctx, const QString &token, bool touch = true);

// The answer of a login with a wrong name or password (the only refusal a
// failed-login count is about).
QString wrongCredentialsMessage();

// Registers login, logout and CheckSession.
void registerSessionHandlers(HandlerRegistry &registry);

// Rights of a group as one bit set per menu ID (kMenuIdCount entries).
QList<quint8> groupRights(QSqlDatabase db, int groupId, int groupType);

// Those bits as the TUserGroupRight records of the wire, in menu-ID order.
TDatasetUserGroupRights permissionsFrom(const QList<quint8> &rights);
