#pragma once

// Sessions of the service: login, the token check of every call, CheckSession
// and logout. Tokens are random 128-bit values; only their SHA-256 is stored.

#include "Handlers.h"
#include "VelstorRecords.h"

class QSqlDatabase;

// Wrong passwords in a row after which an account refuses every login until an
// administrator resets its fail count.
constexpr int kMaxFailedLogins = 5;

// Resolves a live token into ctx.caller and, with touch set, refreshes its idle
// time. False for an unknown, expired or ended session, or a user no longer
// allowed in. The session check does not touch: the client's background check
// alone must not keep an unattended session alive.
bool resolveCaller(RequestContext &ctx, const QString &token, bool touch = true);

// Registers login, logout and CheckSession.
void registerSessionHandlers(HandlerRegistry &registry);

// Rights of a group as one bit set per menu ID (kMenuIdCount entries).
QList<quint8> groupRights(QSqlDatabase db, int groupId, int groupType);

// Those bits as the TUserGroupRight records of the wire, in menu-ID order.
TDatasetUserGroupRights permissionsFrom(const QList<quint8> &rights);
