/*
 * Serves user accounts: getUser, setUser and listUser over SOAP, and a caller's own password
 * change over REST. loadUser is the shared way to see a user: it limits company-bound callers to
 * their company's live users and never returns a password. setUser first checks the caller's
 * permission for the operation. A delete marks the row and ends its sessions; a store or update
 * hashes any new password outside the transaction, then normaliseUserScope settles the company,
 * shop and safe from the group's type before the row is written. setUserPassword treats the old
 * password like a login attempt, so wrong answers count towards the lock.
 */
#include "UserHandlers.h"

#include "HandlerSupport.h"
#include "Sessions.h"
#include "TextChecks.h"
#include "VelstorRecords.h"
#include "store/ListTypes.h"
#include "store/PasswordHash.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QJsonValue>
#include <QSqlQuery>

namespace {

using namespace ResultCode;

// Left joins keep users without a group, company, shop or safe in the list, with empty names; the
// safe name is joined only for a positive safe key.
const QString kUserSelect = QStringLiteral(
    "SELECT U.UserId, U.UserName, U.UserSurname, U.EMail, COALESCE(C.CustomerName, '') AS CustomerName, "
    "COALESCE(S.ShopName, '') AS ShopName, COALESCE(G.GroupName, '') AS GroupName, U.UserEnabled, "
    "U.FailCount, U.CustomerId, U.ShopId, U.GroupId, U.PaymentSafeId, "
    "COALESCE(D.Name, '') AS PaymentSafeName, U.Notes, U.MustChangePassword, U.Mobile "
    "FROM dbo.USERS U LEFT JOIN dbo.USER_GROUPS G ON G.GroupId = U.GroupId "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = U.CustomerId "
    "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = U.ShopId "
    "LEFT JOIN dbo.DEFINITIONS D ON D.DefinitionId = U.PaymentSafeId AND U.PaymentSafeId > 0");

// Other callers get no condition and see users of every company.
QList<ListCondition> userScope(const RequestContext &ctx)
{
    if (!ctx.caller.isCompanyBound())
        return {};
    return {{QStringLiteral("U.CustomerId = ?"), {ctx.caller.customerId}}};
}

// The user as the caller may see it; nullopt when missing or out of scope.
std::optional<TUserRecord> loadUser(const RequestContext &ctx, const QString &userId)
{
    // Keys match without regard to case, so "ABC" finds "abc".
    QString sql = kUserSelect + QStringLiteral(" WHERE U.RecStat = 1 AND U.UserId = ? COLLATE NOCASE");
    QVariantList values{userId};
    // A user of another company looks missing to a company-bound caller.
    if (ctx.caller.isCompanyBound()) {
        sql += QStringLiteral(" AND U.CustomerId = ?");
        values << ctx.caller.customerId;
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return std::nullopt;
    TUserRecord user = recordFromRow<TUserRecord>(q.record());
    user.Password.clear(); // never sent back
    return user;
}

// A safe the payment agency may use (an authorised-safe definition under the
// agency whose code is the safe key).
bool isAuthorisedSafe(const RequestContext &ctx, int agencyId, int safeId)
{
    // A non-positive safe key is refused without a query.
    return safeId > 0
        && rowExists(ctx.db,
                     "SELECT 1 FROM dbo.DEFINITIONS WHERE RecordType = ? AND SeniorOwner = ? AND Code = ? "
                     "AND RecStat = 1",
                     {int(tdOdemeAcentesiYetkiliKasa), agencyId, QString::number(safeId)});
}

// Fixes the company, shop and safe of a user by its group's type; false when
// the combination is not acceptable for this caller.
bool normaliseUserScope(const RequestContext &ctx, TUserRecord &user)
{
    QSqlQuery group = runQuery(ctx.db,
                               "SELECT GroupType, PaymentAgencyId FROM dbo.USER_GROUPS WHERE GroupId = ? AND RecStat = 1",
                               {user.GroupId});
    // An unknown or deleted group makes the user unacceptable.
    if (!group.next())
        return false;
    const int type = group.value(0).toInt();
    // The safe must be authorised under the agency named by the group.
    if (type == UserType::PaymentAgency && !isAuthorisedSafe(ctx, group.value(1).toInt(), user.PaymentSafeId))
        return false; // an agency user pays only from a safe of its own agency
    if (type == UserType::SystemAdmin && ctx.caller.userType != UserType::SystemAdmin)
        return false; // only administrators make administrators
    if (ctx.caller.isCompanyBound()) {
        // A company may only hand out its own kinds of account, never more than the caller's.
        if (type != UserType::CompanyAdmin && type != UserType::CompanyUser)
            return false;
        if (ctx.caller.userType == UserType::CompanyUser && type != UserType::CompanyUser)
            return false;
        // A company-bound caller cannot place a user in another company.
        if (user.CustomerId != ctx.caller.customerId)
            return false;
    }
    // Company accounts need a live company. An admin covers the whole company and has no shop; a
    // plain user needs a live shop of that company.
    if (type == UserType::CompanyAdmin || type == UserType::CompanyUser) {
        if (!rowExists(ctx.db, "SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1",
                       {user.CustomerId}))
            return false;
        if (type == UserType::CompanyAdmin) {
            user.ShopId = -1;
            user.ShopName.clear();
        } else if (!rowExists(ctx.db,
                              "SELECT 1 FROM dbo.CUSTOMER_SHOPS WHERE ShopId = ? AND CustomerId = ? "
                              "AND RecStat = 1",
                              {user.ShopId, user.CustomerId})) {
            return false;
        }
    } else {
        // Other account types belong to no company or shop.
        user.CustomerId = -1;
        user.ShopId = -1;
        user.ShopName.clear();
    }
    // A safe of 0 is stored as -1 for accounts other than agency ones; any other value is kept.
    if (type != UserType::PaymentAgency && user.PaymentSafeId == 0)
        user.PaymentSafeId = -1;
    return true;
}

// Whether a login name (a user key or an e-mail) is already how another live
// user logs in: both are accepted at login, so each must name one user.
bool loginNameTaken(QSqlDatabase db, const QString &userId, const QString &email)
{
    // The user's own login names are left out, so keeping its own key or e-mail is not a
    // duplicate. Both names are compared without regard to case.
    return rowExists(db,
                     "SELECT 1 FROM dbo.USER_LOGIN_NAMES WHERE UserId <> ? "
                     "AND (LoginName = ? COLLATE NOCASE OR LoginName = ? COLLATE NOCASE)",
                     {userId, userId, email});
}

int setUser(RequestContext &ctx, TUserRecord user, const QString &operationText)
{
    // Filled by permittedOperation with the code to return when the operation is refused.
    int refusal = Ok;
    const auto operation = permittedOperation(ctx, operationText, MenuId::Users, &refusal);
    if (!operation)
        return refusal;
    // A delete only marks the row (RecStat 2) and ends its sessions in the same transaction. Users
    // outside the caller's scope give NotFound.
    if (operation == OperationWord::Delete) {
        StoreTransaction tx(ctx.db);
        const auto existing = loadUser(ctx, user.UserId.trimmed());
        if (!existing)
            return NotFound;
        if (existing->UserId.compare(ctx.caller.userId, Qt::CaseInsensitive) == 0)
            return Invalid; // an account cannot delete itself
        runQuery(ctx.db, "UPDATE dbo.USERS SET RecStat = 2 WHERE UserId = ?", {existing->UserId});
        endSessions(ctx.db, existing->UserId);
        return tx.commit() ? Ok : Invalid;
    }

    user.UserId = user.UserId.trimmed();
    user.EMail = user.EMail.trimmed();
    if (user.UserName.trimmed().isEmpty() || user.UserSurname.trimmed().isEmpty())
        return Invalid;
    // Hashed before the transaction: the write lock is not held for the slow hash.
    QString hash;
    // A store always needs a password that passes the rules. On update, an empty password leaves
    // hash empty, so the stored hash is kept.
    if (!user.Password.isEmpty() || operation == OperationWord::Store) {
        if (!PasswordRuleViolation(user.Password).isEmpty())
            return Invalid;
        hash = PasswordHash::hash(user.Password);
    }
    StoreTransaction tx(ctx.db);
    if (!normaliseUserScope(ctx, user))
        return ctx.caller.isCompanyBound() ? NotFound : Invalid;
    // A negative fail count is stored as 0.
    const int failCount = qMax(0, user.FailCount);
    ColumnValues common{{"UserName", user.UserName},
                        {"UserSurname", user.UserSurname},
                        {"EMail", user.EMail},
                        {"CustomerId", user.CustomerId},
                        {"ShopId", user.ShopId},
                        {"GroupId", user.GroupId},
                        {"PaymentSafeId", user.PaymentSafeId},
                        {"Notes", user.Notes},
                        {"UserEnabled", user.UserEnabled ? 1 : 0},
                        {"FailCount", failCount},
                        {"MustChangePassword", user.MustChangePassword ? 1 : 0},
                        {"Mobile", user.Mobile}};
    if (failCount < kMaxFailedLogins)
        common.append({"LockedUntil", QString()}); // a count put back below the limit releases the lock
    if (operation == OperationWord::Store) {
        if (user.UserId.isEmpty())
            user.UserId = user.EMail; // the e-mail is the login name unless one is given
        // A user without a key and without an e-mail is refused, as is a key over 100 characters.
        if (user.UserId.isEmpty() || user.UserId.size() > 100)
            return Invalid;
        // USERS is checked without a RecStat filter, so the key of a deleted user also counts as
        // taken.
        if (rowExists(ctx.db, "SELECT 1 FROM dbo.USERS WHERE UserId = ? COLLATE NOCASE", {user.UserId})
            || loginNameTaken(ctx.db, user.UserId, user.EMail))
            return Duplicate;
        insertRow(ctx.db, QStringLiteral("dbo.USERS"),
                  common + ColumnValues{{"UserId", user.UserId},
                                        {"PasswordHash", hash},
                                        {"PasswordChangeDate", Store::nowText()},
                                        {"CreatedBy", ctx.caller.userId},
                                        {"CreateDate", Store::nowText()}});
    } else {
        // Goes through loadUser, so only live users in scope can be updated, and the stored
        // spelling of the key is used.
        const auto existing = loadUser(ctx, user.UserId);
        if (!existing)
            return NotFound;
        if (loginNameTaken(ctx.db, existing->UserId, user.EMail))
            return Duplicate;
        ColumnValues values = common;
        if (!hash.isEmpty()) {
            values += {{"PasswordHash", hash}, {"PasswordChangeDate", Store::nowText()}};
            endSessions(ctx.db, existing->UserId, ctx.caller.token); // a new password ends the other sessions
        }
        updateRow(ctx.db, QStringLiteral("dbo.USERS"), values, QStringLiteral("UserId"), existing->UserId);
    }
    // A failed commit reports Invalid.
    return tx.commit() ? Ok : Invalid;
}

int setUserPassword(RequestContext &ctx, const QString &oldPassword, const QString &newPassword)
{
    QSqlQuery q = runQuery(ctx.db, "SELECT PasswordHash FROM dbo.USERS WHERE UserId = ? AND RecStat = 1",
                           {ctx.caller.userId});
    const QString stored = q.next() ? q.value(0).toString() : QString();
    // Releases the read before the lock and count queries that follow.
    q.finish();
    const std::optional<AccountLock> lock = accountLock(ctx.db, ctx.caller.userId);
    // Checked like a login, outside any transaction, and counted when wrong.
    const bool good = !stored.isEmpty() && PasswordHash::verify(oldPassword, stored);
    // A missing lock record is treated like a locked account, and neither case counts as a wrong
    // attempt.
    if (!lock || lock->isLocked())
        return PasswordChangeResult::WrongPassword;
    if (!good) {
        countWrongPassword(ctx, ctx.caller.userId);
        return PasswordChangeResult::WrongPassword;
    }
    if (!PasswordRuleViolation(newPassword).isEmpty())
        return PasswordChangeResult::RulesBroken;
    const QString hash = PasswordHash::hash(newPassword);
    StoreTransaction tx(ctx.db);
    // Success also clears the fail count, the lock and the must-change flag.
    runQuery(ctx.db,
             "UPDATE dbo.USERS SET PasswordHash = ?, PasswordChangeDate = ?, MustChangePassword = 0, FailCount = 0, "
             "LockedUntil = '' WHERE UserId = ?",
             {hash, Store::nowText(), ctx.caller.userId});
    // Other sessions end; the caller's current session stays.
    endSessions(ctx.db, ctx.caller.userId, ctx.caller.token);
    // A failed commit returns 0 instead of Changed.
    return tx.commit() ? PasswordChangeResult::Changed : 0;
}

} // namespace

void registerUserHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getUser", [](RequestContext &ctx, const OperationArgs &args) {
        requireLookup(ctx, MenuId::Users);
        // The key is trimmed; a user not found or out of scope goes to foundOrFault as nullopt.
        return foundOrFault(loadUser(ctx, args.get<QString>("UserID").trimmed()));
    });
    registry.addSoap("setUser", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(setUser(ctx, args.get<TUserRecord>("UserRecord"), args.get<QString>("Operation")));
    });
    registry.addSoap("listUser", [](RequestContext &ctx, const OperationArgs &args) {
        requireLookup(ctx, MenuId::Users);
        // The Password field is left out of every listed row.
        const auto noPassword = [](QByteArrayView field) { return field != "Password"; }; // never sent back
        return listAnswer<TUserRecord>(ctx.db, masterListDefinition(lkUsers), args.get<TListSearchParams>("SearchParams"),
                                       userScope(ctx), {}, noPassword);
    });
    registry.addRest(QStringLiteral("SetUserPassword"), [](RequestContext &ctx, const QStringList &args, const QJsonValue &) {
        // Argument 1 is the old password and argument 2 the new one; a missing argument arrives as
        // an empty string.
        return QJsonValue(setUserPassword(ctx, args.value(1), args.value(2)));
    });
}
