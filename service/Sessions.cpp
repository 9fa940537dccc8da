#include "Sessions.h"

#include "ServiceSettings.h"
#include "VelstorRecords.h"
#include "store/PasswordHash.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMutex>
#include <QDateTime>
#include <QRandomGenerator>
#include <QSqlQuery>

namespace {

const QString kWrongCredentials = QStringLiteral("Kullanıcı adı veya şifre hatalı!");
const QString kDisabled = QStringLiteral("Kullanıcı hesabı devre dışı!");
const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

QString tokenKey(const QString &token)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString newToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
}

qint64 idleLimitMs(const RequestContext &ctx)
{
    const double minutes = ctx.settings ? ctx.settings->sessionTimeoutMinutes : 60.0;
    return minutes > 0 ? qint64(minutes * 60000.0) : 0;
}


QString nameOf(QSqlDatabase db, const QString &sql, int id)
{
    if (id <= 0)
        return {};
    QSqlQuery q = runQuery(db, sql, {id});
    return q.next() ? q.value(0).toString() : QString();
}

TLoginInfo refused(const QString &message)
{
    TLoginInfo info;
    info.State = false;
    info.StateMessage = message;
    info.UserGroupType = -1;
    return info;
}

QDateTime lockEnd(const RequestContext &ctx)
{
    const double minutes = ctx.settings ? ctx.settings->lockMinutes : 15.0;
    return QDateTime::currentDateTime().addMSecs(qint64(minutes * 60000.0));
}

// Sessions that ended or idled out are of no further use: they go at each login.
void purgeEndedSessions(const RequestContext &ctx)
{
    const qint64 limitMs = idleLimitMs(ctx);
    const QString cutoff = limitMs > 0 ? Store::dateTimeText(QDateTime::currentDateTime().addMSecs(-limitMs)) : QString();
    runQuery(ctx.db, "DELETE FROM dbo.USER_SESSIONS WHERE Active = 0 OR (? <> '' AND LastSeen < ?)", {cutoff, cutoff});
}

TLoginInfo login(RequestContext &ctx, const QString &userName, const QString &password)
{
    QSqlDatabase db = ctx.db;
    // The password is checked outside any transaction: a slow hash must not
    // hold the write lock that every other writer waits for.
    QSqlQuery q = runQuery(db,
                           "SELECT u.UserId, u.PasswordHash, u.UserEnabled, u.FailCount, "
                           "u.UserName, u.UserSurname, u.CustomerId, u.ShopId, u.PaymentSafeId, "
                           "u.MustChangePassword, u.GroupId, g.GroupType, g.PaymentAgencyId, u.LockedUntil "
                           "FROM dbo.USERS u JOIN dbo.USER_GROUPS g ON g.GroupId = u.GroupId "
                           "WHERE u.RecStat = 1 AND g.RecStat = 1 "
                           "AND (u.UserId = ? COLLATE NOCASE OR u.EMail = ? COLLATE NOCASE) "
                           "ORDER BY (u.UserId = ? COLLATE NOCASE) DESC LIMIT 1",
                           {userName.trimmed(), userName.trimmed(), userName.trimmed()});
    if (!q.next()) {
        static const QString dummy = PasswordHash::hash(QStringLiteral("-"));
        PasswordHash::verify(password, dummy); // same work as for a real user
        return refused(kWrongCredentials);
    }
    const QString userId = q.value(0).toString();
    const QString storedHash = q.value(1).toString();
    const bool enabled = q.value(2).toInt() != 0;
    const AccountLock lock{q.value(3).toInt(), QDateTime::fromString(q.value(13).toString(), kTimeFormat)};
    const QString fullName = (q.value(4).toString() + QLatin1Char(' ') + q.value(5).toString()).trimmed();
    const int customerId = q.value(6).toInt();
    const int shopId = q.value(7).toInt();
    const int safeId = q.value(8).toInt();
    const bool mustChange = q.value(9).toInt() != 0;
    const int groupId = q.value(10).toInt();
    const int groupType = q.value(11).toInt();
    const int agencyId = q.value(12).toInt();
    q.finish();

    const bool passwordGood = PasswordHash::verify(password, storedHash);
    // A locked account answers a wrong password like an unknown user, so the
    // lock tells nobody without the password that the name exists.
    if (lock.isLocked())
        return refused(passwordGood ? lock.message() : kWrongCredentials);
    if (!passwordGood) {
        countWrongPassword(ctx, userId);
        return refused(kWrongCredentials);
    }
    if (!enabled)
        return refused(kDisabled);
    const QString upgradedHash = PasswordHash::needsUpgrade(storedHash) ? PasswordHash::hash(password) : QString();

    const QString token = newToken();
    const QString now = Store::nowText();
    StoreTransaction tx(db);
    runQuery(db, "UPDATE dbo.USERS SET FailCount = 0, LockedUntil = '' WHERE UserId = ?", {userId});
    if (!upgradedHash.isEmpty())
        runQuery(db, "UPDATE dbo.USERS SET PasswordHash = ? WHERE UserId = ? AND PasswordHash = ?",
                 {upgradedHash, userId, storedHash});
    purgeEndedSessions(ctx);
    runQuery(db,
             "INSERT INTO dbo.USER_SESSIONS (SessionId, UserId, LoginDate, LastSeen, CustomerId, "
             "ShopId, Active) VALUES (?, ?, ?, ?, ?, ?, 1)",
             {tokenKey(token), userId, now, now, customerId, shopId});
    if (!tx.commit())
        throw ServiceFault(QStringLiteral("Oturum açılamadı."));

    TLoginInfo info;
    info.State = true;
    info.Token = token;
    info.LoginDate = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    info.UserName = fullName;
    info.UserGroupType = groupType;
    info.UserCompanyName =
        nameOf(db, "SELECT CustomerName FROM dbo.CUSTOMERS WHERE CustomerId = ?", customerId);
    info.UserCompanySubsidiaryName =
        nameOf(db, "SELECT ShopName FROM dbo.CUSTOMER_SHOPS WHERE ShopId = ?", shopId);
    info.UserPaymentAgencyId = agencyId;
    info.UserPaymentSafeId = safeId;
    info.UserMustChangePassword = mustChange;
    info.Permissions = permissionsFrom(groupRights(db, groupId, groupType));
    return info;
}

} // namespace

QString wrongCredentialsMessage()
{
    return kWrongCredentials;
}

bool AccountLock::isLocked() const
{
    return failCount >= kMaxFailedLogins && lockedUntil.isValid() && lockedUntil > QDateTime::currentDateTime();
}

QString AccountLock::message() const
{
    // Rounded up to the minute, so that the time shown is never too early.
    const QDateTime shown = lockedUntil.addSecs(59);
    return QStringLiteral("Çok sayıda hatalı şifre girişi nedeniyle hesabınız kilitlendi! "
                          "Lütfen saat %1 sonrasında tekrar deneyiniz.")
        .arg(shown.toString(QStringLiteral("HH:mm")));
}

std::optional<AccountLock> accountLock(QSqlDatabase db, const QString &userId)
{
    QSqlQuery q = runQuery(db, "SELECT FailCount, LockedUntil FROM dbo.USERS WHERE UserId = ? AND RecStat = 1", {userId});
    if (!q.next())
        return std::nullopt;
    return AccountLock{q.value(0).toInt(), QDateTime::fromString(q.value(1).toString(), kTimeFormat)};
}

void countWrongPassword(RequestContext &ctx, const QString &userId)
{
    StoreTransaction tx(ctx.db);
    const std::optional<AccountLock> lock = accountLock(ctx.db, userId);
    if (!lock || lock->isLocked())
        return; // a running lock is not lengthened by further tries
    // A lock that has run out starts the count afresh.
    const int count = (lock->failCount >= kMaxFailedLogins ? 0 : lock->failCount) + 1;
    const bool locks = count >= kMaxFailedLogins;
    runQuery(ctx.db, "UPDATE dbo.USERS SET FailCount = ?, LockedUntil = ? WHERE UserId = ?",
             {count, locks ? Store::dateTimeText(lockEnd(ctx)) : QString(), userId});
    if (locks)
        endSessions(ctx.db, userId);
    tx.commit();
}

void endSessions(QSqlDatabase db, const QString &userId, const QString &keepToken)
{
    runQuery(db, "DELETE FROM dbo.USER_SESSIONS WHERE UserId = ? AND SessionId <> ?",
             {userId, keepToken.isEmpty() ? QString() : tokenKey(keepToken)});
}

TDatasetUserGroupRights permissionsFrom(const QList<quint8> &rights)
{
    TDatasetUserGroupRights list;
    list.reserve(kMenuIdCount);
    for (int id = 0; id < kMenuIdCount; ++id) {
        const quint8 bits = rights.value(id);
        const auto has = [bits](RightKind kind) { return (bits & rightBit(kind)) != 0; };
        TUserGroupRight right;
        right.MenuID = id;
        right.Visible = has(RightKind::Visible);
        right.Append = has(RightKind::Append);
        right.Update = has(RightKind::Update);
        right.Delete = has(RightKind::Delete);
        right.Print = has(RightKind::Print);
        right.Lookup = has(RightKind::Lookup);
        list.append(right);
    }
    return list;
}

QList<quint8> groupRights(QSqlDatabase db, int groupId, int groupType)
{
    QList<quint8> rights(kMenuIdCount, 0);
    if (groupType == 1) {
        rights.fill(kAllRights);
        return rights;
    }
    // The flag columns stand in RightKind order.
    QSqlQuery q = runQuery(db,
                           "SELECT MenuID, Visible, \"Append\", \"Update\", \"Delete\", Print, Lookup "
                           "FROM dbo.USER_GROUP_RIGHTS WHERE GroupId = ?",
                           {groupId});
    while (q.next()) {
        const int id = q.value(0).toInt();
        if (id < 0 || id >= kMenuIdCount)
            continue;
        quint8 bits = 0;
        for (int kind = int(RightKind::Visible); kind <= int(RightKind::Lookup); ++kind) {
            if (q.value(kind + 1).toInt() != 0)
                bits |= rightBit(RightKind(kind));
        }
        rights[id] = bits;
    }
    return rights;
}

namespace {

// The version of what callers are made of (sessions, users, groups, rights):
// the store's triggers bump it on every change to those tables.
qint64 accessVersion(QSqlDatabase db)
{
    PreparedStatement statement(db, QStringLiteral("SELECT Version FROM dbo.ACCESS_VERSION WHERE Id = 1"));
    QSqlQuery &q = statement.exec();
    return q.next() ? q.value(0).toLongLong() : -1;
}

// A session as read from the store.
struct SessionEntry
{
    CallerInfo caller; // without the token
    std::optional<qint64> lastSeenMs; // since the epoch; none when the store has no valid time
    bool active = false;
    bool userGone = false;
    qint64 version = -1;
};

// Sessions read from the store, by token key, each valid only under the
// access version it was read with: a logout, a deleted or disabled user or a
// changed right is seen on the very next call. Saves the session, user and
// rights reads of every call.
class SessionCache
{
public:
    std::optional<SessionEntry> find(const QString &key, qint64 version)
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(key);
        if (found == m_entries.constEnd() || found->version != version)
            return std::nullopt;
        return *found;
    }

    void keep(const QString &key, const SessionEntry &entry)
    {
        QMutexLocker lock(&m_mutex);
        if (m_entries.size() >= kMaxEntries) {
            // Entries of an older version are of no further use.
            for (auto it = m_entries.begin(); it != m_entries.end();)
                it = it->version != entry.version ? m_entries.erase(it) : std::next(it);
            if (m_entries.size() >= kMaxEntries)
                m_entries.clear();
        }
        m_entries.insert(key, entry);
    }

private:
    static constexpr qsizetype kMaxEntries = 4096;
    QMutex m_mutex;
    QHash<QString, SessionEntry> m_entries;
};

SessionCache &sessionCache()
{
    static SessionCache cache;
    return cache;
}

SessionEntry readSession(QSqlDatabase db, const QString &key, qint64 version)
{
    SessionEntry entry;
    entry.version = version;
    {
        PreparedStatement statement(db, QStringLiteral("SELECT s.UserId, s.LastSeen, s.Active, u.UserName, u.UserSurname, "
                                                       "u.GroupId, g.GroupType, u.CustomerId, u.ShopId, g.PaymentAgencyId, "
                                                       "u.PaymentSafeId, u.UserEnabled, u.RecStat "
                                                       "FROM dbo.USER_SESSIONS s JOIN dbo.USERS u ON u.UserId = s.UserId "
                                                       "JOIN dbo.USER_GROUPS g ON g.GroupId = u.GroupId WHERE s.SessionId = ?"));
        QSqlQuery &q = statement.exec({key});
        if (!q.next())
            return entry;
        entry.active = q.value(2).toInt() == 1;
        CallerInfo &c = entry.caller;
        c.userId = q.value(0).toString();
        c.userName = (q.value(3).toString() + QLatin1Char(' ') + q.value(4).toString()).trimmed();
        c.groupId = q.value(5).toInt();
        c.userType = q.value(6).toInt();
        c.customerId = q.value(7).toInt();
        c.shopId = q.value(8).toInt();
        c.paymentAgencyId = q.value(9).toInt();
        c.paymentSafeId = q.value(10).toInt();
        // Converted once here: the local-time conversion reads the zone rules,
        // too slow for every call that the cached entry answers.
        const QDateTime lastSeen = QDateTime::fromString(q.value(1).toString(), kTimeFormat);
        if (lastSeen.isValid())
            entry.lastSeenMs = lastSeen.toMSecsSinceEpoch();
        entry.userGone = q.value(11).toInt() == 0 || q.value(12).toInt() != 1;
        // The statement lets go of its read here: a write that follows a read
        // still open on this connection cannot wait for other writers and fails at once.
    }
    if (entry.active && !entry.userGone)
        entry.caller.rights = groupRights(db, entry.caller.groupId, entry.caller.userType);
    return entry;
}

} // namespace

bool resolveCaller(RequestContext &ctx, const QString &token, bool touch)
{
    if (token.isEmpty() || token.size() > 128)
        return false;
    const QString key = tokenKey(token);
    // The version is read before the session: a change after it makes the
    // entry stale, never the other way round.
    const qint64 version = accessVersion(ctx.db);
    std::optional<SessionEntry> entry = sessionCache().find(key, version);
    if (!entry) {
        entry = readSession(ctx.db, key, version);
        if (entry->active && !entry->userGone)
            sessionCache().keep(key, *entry);
    }
    if (!entry->active)
        return false;

    const qint64 idleMs = entry->lastSeenMs ? QDateTime::currentMSecsSinceEpoch() - *entry->lastSeenMs : 0;
    const qint64 limitMs = idleLimitMs(ctx);
    if ((limitMs > 0 && idleMs > limitMs) || entry->userGone) {
        runQuery(ctx.db, "DELETE FROM dbo.USER_SESSIONS WHERE SessionId = ?", {key});
        ctx.caller = CallerInfo{};
        return false;
    }
    // Refresh the idle clock, but not on every call: each refresh is a write
    // with a synchronous commit (and makes every cached session stale).
    const qint64 refreshMs = limitMs > 0 ? qMin<qint64>(10000, limitMs / 4) : 10000;
    if (touch && idleMs >= refreshMs)
        runQuery(ctx.db, "UPDATE dbo.USER_SESSIONS SET LastSeen = ? WHERE SessionId = ?",
                 {Store::nowText(), key});

    ctx.caller = std::move(entry->caller);
    ctx.caller.token = token;
    return true;
}

void registerSessionHandlers(HandlerRegistry &registry)
{
    // logout and CheckSession answer for dead tokens too (with -1 / nothing).
    registry.allowAnonymous("logout");
    registry.allowAnonymous("CheckSession");

    registry.addSoap("login", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant::fromValue(login(ctx, args.get<QString>("UserName"), args.get<QString>("Password")));
    });
    registry.addSoap("logout", [](RequestContext &ctx, const OperationArgs &args) {
        const QString token = args.get<QString>("Token");
        if (!token.isEmpty())
            runQuery(ctx.db, "DELETE FROM dbo.USER_SESSIONS WHERE SessionId = ?", {tokenKey(token)});
        return QVariant(QString());
    });
    registry.addSoap("CheckSession", [](RequestContext &ctx, const OperationArgs &args) {
        if (!resolveCaller(ctx, args.get<QString>("Token"), false))
            return QVariant(-1);
        return QVariant(ctx.settings ? ctx.settings->sessionCheckSeconds : 30);
    });
}
