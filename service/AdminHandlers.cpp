/*
 * Registers the SOAP handlers for users, user groups, group rights, print forms, stored files and
 * the update check, plus one REST handler for changing the caller's own password. Each set handler
 * parses the operation word, checks the caller's right for that menu, then validates and writes
 * inside a StoreTransaction and returns a ResultCode value; the get handlers throw ServiceFault
 * instead. Callers bound to a company are narrowed by scope conditions, which go to ListEngine for
 * lists and are appended to the single-record load queries, so a record outside the caller's
 * company looks missing. Deletes are soft: they set RecStat = 2, and the live rows read here all
 * require RecStat = 1.
 */
#include "AdminHandlers.h"

#include "ServiceSettings.h"
#include "Sessions.h"
#include "TextChecks.h"
#include "store/ListTypes.h"
#include "VelstorRecords.h"
#include "store/ListEngine.h"
#include "store/PasswordHash.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QJsonValue>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVersionNumber>

namespace {

using namespace ResultCode;

// Fault texts that the get handlers throw when a record is missing or out of scope, and when the
// caller holds neither the Lookup nor the Visible right.
const QString kNotFound = QStringLiteral("Kayıt bulunamadı.");
const QString kNoLookupRight = QStringLiteral("Kayıtları görme yetkiniz yok!");

// ---- users ----------------------------------------------------------------

const QString kUserSelect = QStringLiteral(
    "SELECT U.UserId, U.UserName, U.UserSurname, U.EMail, COALESCE(C.CustomerName, '') AS CustomerName, "
    "COALESCE(S.ShopName, '') AS ShopName, COALESCE(G.GroupName, '') AS GroupName, U.UserEnabled, "
    "U.FailCount, U.CustomerId, U.ShopId, U.GroupId, U.PaymentSafeId, "
    "COALESCE(D.Name, '') AS PaymentSafeName, U.Notes, U.MustChangePassword, U.Mobile "
    "FROM dbo.USERS U LEFT JOIN dbo.USER_GROUPS G ON G.GroupId = U.GroupId "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = U.CustomerId "
    "LEFT JOIN dbo.CUSTOMER_SHOPS S ON S.ShopId = U.ShopId "
    "LEFT JOIN dbo.DEFINITIONS D ON D.DefinitionId = U.PaymentSafeId AND U.PaymentSafeId > 0");

// Operator staff get no extra condition; a company-bound caller's user list is limited to accounts
// of the caller's own CustomerId.
QList<ListCondition> userScope(const RequestContext &ctx)
{
    if (!ctx.caller.isCompanyBound())
        return {};
    return {{QStringLiteral("U.CustomerId = ?"), {ctx.caller.customerId}}};
}

// The user as the caller may see it; nullopt when missing or out of scope.
std::optional<TUserRecord> loadUser(const RequestContext &ctx, const QString &userId)
{
    // NOCASE makes "Admin" and "admin" find the same row, and RecStat = 1 leaves out soft-deleted
    // accounts.
    QString sql = kUserSelect + QStringLiteral(" WHERE U.RecStat = 1 AND U.UserId = ? COLLATE NOCASE");
    QVariantList values{userId};
    // Uses the same company filter as userScope, so an account of another company comes back as
    // nullopt, just like a missing one.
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

// True when the query returns at least one row; the rows themselves are not read.
bool rowExists(const RequestContext &ctx, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = runQuery(ctx.db, sql, values);
    return q.next();
}

// A safe the payment agency may use (kind 25 under the agency, code = safe key).
bool isAuthorisedSafe(const RequestContext &ctx, int agencyId, int safeId)
{
    // A safe id of 0 or less fails without a query; the safe id is compared as text against Code,
    // so safe 7 is looked up as Code "7".
    return safeId > 0
        && rowExists(ctx,
                     "SELECT 1 FROM dbo.DEFINITIONS WHERE RecordType = 25 AND SeniorOwner = ? AND Code = ? "
                     "AND RecStat = 1",
                     {agencyId, QString::number(safeId)});
}

// Fixes the company, shop and safe of a user by its group's type; false when
// the combination is not acceptable for this caller.
bool normaliseUserScope(const RequestContext &ctx, TUserRecord &user)
{
    // The group must exist and not be soft-deleted; an unknown GroupId rejects the whole record.
    QSqlQuery group = runQuery(ctx.db,
                               "SELECT GroupType, PaymentAgencyId FROM dbo.USER_GROUPS WHERE GroupId = ? AND RecStat = 1",
                               {user.GroupId});
    if (!group.next())
        return false;
    const int type = group.value(0).toInt();
    // For a type 6 group, the second column is the agency that owns the allowed safes.
    if (type == 6 && !isAuthorisedSafe(ctx, group.value(1).toInt(), user.PaymentSafeId))
        return false; // an agency user pays only from a safe of its own agency
    if (type == 1 && ctx.caller.userType != 1)
        return false; // only administrators make administrators
    // For example, a caller of type 3 may only create type 3 accounts, while a caller of type 2
    // may create type 2 or type 3, and always only for the caller's own company.
    if (ctx.caller.isCompanyBound()) {
        // A company may only hand out its own kinds of account, never more than the caller's.
        if (type != 2 && type != 3)
            return false;
        if (ctx.caller.userType == 3 && type != 3)
            return false;
        if (user.CustomerId != ctx.caller.customerId)
            return false;
    }
    // Types 2 and 3 need a live customer; type 2 is company-wide, so any shop sent is dropped,
    // while type 3 needs a live shop of that same customer.
    if (type == 2 || type == 3) {
        if (!rowExists(ctx, "SELECT 1 FROM dbo.CUSTOMERS WHERE CustomerId = ? AND RecStat = 1",
                       {user.CustomerId}))
            return false;
        if (type == 2) {
            user.ShopId = -1;
            user.ShopName.clear();
        } else if (!rowExists(ctx,
                              "SELECT 1 FROM dbo.CUSTOMER_SHOPS WHERE ShopId = ? AND CustomerId = ? "
                              "AND RecStat = 1",
                              {user.ShopId, user.CustomerId})) {
            return false;
        }
    } else {
        // The other types belong to no company or shop; -1 is the stored value for "none".
        user.CustomerId = -1;
        user.ShopId = -1;
        user.ShopName.clear();
    }
    // A safe id of 0 is stored as -1 outside agency groups; agency groups have already been
    // checked to have a positive safe.
    if (type != 6 && user.PaymentSafeId == 0)
        user.PaymentSafeId = -1;
    return true;
}

// Delete soft-removes the account and ends its sessions; Store and any other accepted operation
// validate the record, hash a given password and insert or update. Every write happens between tx
// and the commit, and the early returns come before any write.
int setUser(RequestContext &ctx, TUserRecord user, const QString &operationText)
{
    const std::optional<OperationWord> operation = parseOperationWord(operationText);
    if (!operation)
        return BadOperation;
    if (!ctx.hasRightFor(MenuId::Users, *operation))
        return NoRight;
    StoreTransaction tx(ctx.db);
    if (operation == OperationWord::Delete) {
        // loadUser applies the company scope, so a company-bound caller gets NotFound for another
        // company's account.
        const auto existing = loadUser(ctx, user.UserId.trimmed());
        if (!existing)
            return NotFound;
        if (existing->UserId.compare(ctx.caller.userId, Qt::CaseInsensitive) == 0)
            return Invalid; // an account cannot delete itself
        // Ending the sessions in the same transaction means a deleted account cannot stay signed
        // in once the commit succeeds.
        runQuery(ctx.db, "UPDATE dbo.USERS SET RecStat = 2 WHERE UserId = ?", {existing->UserId});
        runQuery(ctx.db, "UPDATE dbo.USER_SESSIONS SET Active = 0 WHERE UserId = ?", {existing->UserId});
        return tx.commit() ? Ok : Invalid;
    }

    user.UserId = user.UserId.trimmed();
    user.EMail = user.EMail.trimmed();
    if (user.UserName.trimmed().isEmpty() || user.UserSurname.trimmed().isEmpty())
        return Invalid;
    // A refused combination answers NotFound to company-bound callers, the same answer an
    // out-of-scope record gets.
    if (!normaliseUserScope(ctx, user))
        return ctx.caller.isCompanyBound() ? NotFound : Invalid;

    QString hash;
    // Store always checks and hashes the password; an update with an empty password leaves the
    // stored hash unchanged.
    if (!user.Password.isEmpty() || operation == OperationWord::Store) {
        if (!PasswordRuleViolation(user.Password).isEmpty())
            return Invalid;
        hash = PasswordHash::hash(user.Password);
    }
    // These twelve values are shared by the INSERT and the UPDATE in the same column order; each
    // statement appends its own trailing values. A negative FailCount is stored as 0.
    const QVariantList common{user.UserName, user.UserSurname, user.EMail, user.CustomerId, user.ShopId,
                              user.GroupId, user.PaymentSafeId, user.Notes, user.UserEnabled ? 1 : 0,
                              qMax(0, user.FailCount), user.MustChangePassword ? 1 : 0, user.Mobile};
    if (operation == OperationWord::Store) {
        if (user.UserId.isEmpty())
            user.UserId = user.EMail; // the e-mail is the login name unless one is given
        // With no UserId and no e-mail the id stays empty and the record is refused; ids longer
        // than 100 characters are refused too.
        if (user.UserId.isEmpty() || user.UserId.size() > 100)
            return Invalid;
        // No RecStat filter here, so the id of a soft-deleted account cannot be reused; the match
        // ignores letter case, as login lookups do.
        if (rowExists(ctx, "SELECT 1 FROM dbo.USERS WHERE UserId = ? COLLATE NOCASE", {user.UserId}))
            return Duplicate;
        runQuery(ctx.db,
                 "INSERT INTO dbo.USERS (UserName, UserSurname, EMail, CustomerId, ShopId, GroupId, "
                 "PaymentSafeId, Notes, UserEnabled, FailCount, MustChangePassword, Mobile, UserId, "
                 "PasswordHash, PasswordChangeDate, CreatedBy, CreateDate) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                 common + QVariantList{user.UserId, hash, Store::nowText(), ctx.caller.userId,
                                       Store::nowText()});
    } else {
        // The update is keyed by the stored spelling of the id, because the lookup ignored letter
        // case.
        const auto existing = loadUser(ctx, user.UserId);
        if (!existing)
            return NotFound;
        runQuery(ctx.db,
                 "UPDATE dbo.USERS SET UserName = ?, UserSurname = ?, EMail = ?, CustomerId = ?, "
                 "ShopId = ?, GroupId = ?, PaymentSafeId = ?, Notes = ?, UserEnabled = ?, "
                 "FailCount = ?, MustChangePassword = ?, Mobile = ? WHERE UserId = ?",
                 common + QVariantList{existing->UserId});
        // An empty hash means no new password was given, so the hash and its change date are left
        // as they are.
        if (!hash.isEmpty())
            runQuery(ctx.db, "UPDATE dbo.USERS SET PasswordHash = ?, PasswordChangeDate = ? WHERE UserId = ?",
                     {hash, Store::nowText(), existing->UserId});
    }
    return tx.commit() ? Ok : Invalid;
}

// ---- groups ---------------------------------------------------------------

// Company users see the groups they can hand out; the others are shared by
// all companies and stay with the operator's staff.
QList<ListCondition> groupScope(const RequestContext &ctx)
{
    if (!ctx.caller.isCompanyBound())
        return {};
    // A condition with no bound values: it only restricts the group types to 2 and 3.
    return {{QStringLiteral("G.GroupType IN (2, 3)"), {}}};
}

// Returns nullopt for missing or deleted groups and, for company-bound callers, for any group of a
// type other than 2 or 3.
std::optional<TUsersGroupRecord> loadGroup(const RequestContext &ctx, int groupId)
{
    QSqlQuery q = runQuery(ctx.db,
                           "SELECT GroupId, GroupName, GroupType, PaymentAgencyId FROM dbo.USER_GROUPS "
                           "WHERE GroupId = ? AND RecStat = 1",
                           {groupId});
    if (!q.next())
        return std::nullopt;
    auto group = recordFromRow<TUsersGroupRecord>(q.record());
    if (ctx.caller.isCompanyBound() && group.GroupType != 2 && group.GroupType != 3)
        return std::nullopt;
    return group;
}

int setUsersGroup(RequestContext &ctx, TUsersGroupRecord group, const QString &operationText)
{
    const std::optional<OperationWord> operation = parseOperationWord(operationText);
    if (!operation)
        return BadOperation;
    if (!ctx.hasRightFor(MenuId::UserGroups, *operation))
        return NoRight;
    if (ctx.caller.isCompanyBound())
        return NoRight; // groups are shared by every company
    StoreTransaction tx(ctx.db);
    if (operation == OperationWord::Delete) {
        if (!loadGroup(ctx, group.GroupId))
            return NotFound;
        // A group still used by any live account cannot be deleted and answers InUse.
        if (rowExists(ctx, "SELECT 1 FROM dbo.USERS WHERE GroupId = ? AND RecStat = 1", {group.GroupId}))
            return InUse;
        runQuery(ctx.db, "UPDATE dbo.USER_GROUPS SET RecStat = 2 WHERE GroupId = ?", {group.GroupId});
        return tx.commit() ? Ok : Invalid;
    }
    group.GroupName = group.GroupName.trimmed();
    // Group types run from 1 to 6; anything else, or a blank name, is refused.
    if (group.GroupName.isEmpty() || group.GroupType < 1 || group.GroupType > 6)
        return Invalid;
    // Only agency groups (type 6) keep a PaymentAgencyId, and it must name a live definition with
    // RecordType 24; the other types store 0.
    if (group.GroupType != 6)
        group.PaymentAgencyId = 0;
    else if (!rowExists(ctx, "SELECT 1 FROM dbo.DEFINITIONS WHERE DefinitionId = ? AND RecordType = 24 AND RecStat = 1",
                        {group.PaymentAgencyId}))
        return Invalid;
    // Store ignores the incoming GroupId and inserts a new row.
    if (operation == OperationWord::Store) {
        runQuery(ctx.db, "INSERT INTO dbo.USER_GROUPS (GroupName, GroupType, PaymentAgencyId) VALUES (?, ?, ?)",
                 {group.GroupName, group.GroupType, group.PaymentAgencyId});
    } else {
        if (!loadGroup(ctx, group.GroupId))
            return NotFound;
        runQuery(ctx.db,
                 "UPDATE dbo.USER_GROUPS SET GroupName = ?, GroupType = ?, PaymentAgencyId = ? WHERE GroupId = ?",
                 {group.GroupName, group.GroupType, group.PaymentAgencyId, group.GroupId});
    }
    return tx.commit() ? Ok : Invalid;
}

// Returns -1 for text that is not a whole number: " 12 " gives 12 and "12a" gives -1.
int parseId(const QString &text)
{
    bool ok = false;
    const int id = text.trimmed().toInt(&ok);
    return ok ? id : -1;
}

// Replaces a group's whole rights table. Every call needs the Append right on the rights menu,
// whatever changes.
int setUsersGroupRights(RequestContext &ctx, const QString &groupIdText, const TDatasetUserGroupRights &list)
{
    if (!ctx.hasRight(MenuId::UserGroupRights, RightKind::Append))
        return NoRight;
    if (ctx.caller.isCompanyBound())
        return NoRight; // a company must not change rights shared with other companies
    const auto group = loadGroup(ctx, parseId(groupIdText));
    if (!group)
        return NotFound;
    if (group->GroupType == 1)
        return Ok; // system administrators hold every right anyway
    // One entry for each menu id, so menus missing from the list are written as
    // default-constructed entries with only MenuID set.
    QList<TUserGroupRight> byId(kMenuIdCount);
    for (int id = 0; id < kMenuIdCount; ++id)
        byId[id].MenuID = id;
    // One out-of-range MenuID refuses the whole list before any write; when an id appears twice,
    // the later entry wins.
    for (const TUserGroupRight &r : list) {
        if (r.MenuID < 0 || r.MenuID >= kMenuIdCount)
            return Invalid;
        byId[r.MenuID] = r;
    }
    StoreTransaction tx(ctx.db);
    // Rights are replaced, not merged: a list holding only menu 3 still rewrites all kMenuIdCount
    // rows.
    runQuery(ctx.db, "DELETE FROM dbo.USER_GROUP_RIGHTS WHERE GroupId = ?", {group->GroupId});
    for (const TUserGroupRight &r : byId) {
        runQuery(ctx.db,
                 "INSERT INTO dbo.USER_GROUP_RIGHTS (GroupId, MenuID, Visible, \"Append\", \"Update\", "
                 "\"Delete\", Print, Lookup) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                 {group->GroupId, r.MenuID, int(r.Visible), int(r.Append), int(r.Update), int(r.Delete),
                  int(r.Print), int(r.Lookup)});
    }
    return tx.commit() ? Ok : Invalid;
}

// ---- print forms ----------------------------------------------------------

const QString kPrintFormSelect = QStringLiteral(
    "SELECT P.PrintFormId, P.PrintFormName, P.PrintForm, P.ItemId, P.CustomerId, "
    "COALESCE(C.CustomerName, '') AS CustomerName FROM dbo.PRINT_FORMS P "
    "LEFT JOIN dbo.CUSTOMERS C ON C.CustomerId = P.CustomerId");

// Built once, on the first call, as a function-local static and reused by every listPrintForm
// request.
const ListDefinition &printFormList()
{
    static const ListDefinition list = [] {
        ListDefinition l;
        l.name = QStringLiteral("Yazıcı Formları");
        l.select = kPrintFormSelect;
        l.baseWhere = QStringLiteral("P.RecStat = 1");
        l.column(QStringLiteral("P.PrintFormId"), ListFieldType::Integer)
            .column(QStringLiteral("P.PrintFormName"))
            .column(QStringLiteral("P.ItemId"), ListFieldType::Integer)
            .column(QStringLiteral("P.CustomerId"), ListFieldType::Integer)
            .column(QStringLiteral("COALESCE(C.CustomerName, '')"));
        l.allow(QStringLiteral("P.ItemId"), QStringLiteral("P.ItemId"), ListFieldType::Integer)
            .allow(QStringLiteral("P.CustomerId"), QStringLiteral("P.CustomerId"), ListFieldType::Integer);
        l.tieBreaker = QStringLiteral("P.PrintFormId");
        return l;
    }();
    return list;
}

// Company users see their own layouts and the shared ones (no company).
QList<ListCondition> printFormScope(const RequestContext &ctx)
{
    if (!ctx.caller.isCompanyBound())
        return {};
    // The shared layouts are the ones setPrintForm stores with CustomerId -1.
    return {{QStringLiteral("(P.CustomerId = ? OR P.CustomerId <= 0)"), {ctx.caller.customerId}}};
}

// Appends the same scope conditions as the list, so getPrintForm returns only rows that
// listPrintForm could show.
std::optional<TPrintFormRecord> loadPrintForm(const RequestContext &ctx, int id)
{
    QString sql = kPrintFormSelect + QStringLiteral(" WHERE P.RecStat = 1 AND P.PrintFormId = ?");
    QVariantList values{id};
    for (const ListCondition &c : printFormScope(ctx)) {
        sql += QStringLiteral(" AND ") + c.sql;
        values += c.values;
    }
    QSqlQuery q = runQuery(ctx.db, sql, values);
    if (!q.next())
        return std::nullopt;
    return recordFromRow<TPrintFormRecord>(q.record());
}

// The layout's ItemId picks the menu whose rights apply; a kind with no menu (negative result) is
// refused as Invalid.
int setPrintForm(RequestContext &ctx, TPrintFormRecord form, const QString &operationText)
{
    const std::optional<OperationWord> operation = parseOperationWord(operationText);
    if (!operation)
        return BadOperation;
    const int menu = menuForPrintFormKind(form.ItemId);
    if (menu < 0)
        return Invalid;
    if (!ctx.hasRightFor(menu, *operation))
        return NoRight;
    StoreTransaction tx(ctx.db);
    std::optional<TPrintFormRecord> existing;
    if (operation != OperationWord::Store) {
        existing = loadPrintForm(ctx, form.PrintFormId);
        if (!existing)
            return NotFound;
        // The stored kind is checked as well, so moving a layout from one kind to another needs
        // the right on both menus.
        if (!ctx.hasRightFor(menuForPrintFormKind(existing->ItemId), *operation))
            return NoRight;
        // Shared layouts belong to the operator; a company changes only its own.
        if (ctx.caller.isCompanyBound() && existing->CustomerId != ctx.caller.customerId)
            return NotFound;
    }
    if (operation == OperationWord::Delete) {
        // Reached only after loadPrintForm found this same id.
        runQuery(ctx.db, "UPDATE dbo.PRINT_FORMS SET RecStat = 2 WHERE PrintFormId = ?", {form.PrintFormId});
        return tx.commit() ? Ok : Invalid;
    }
    if (form.PrintFormName.trimmed().isEmpty())
        return Invalid;
    // Company-bound callers always write their own company id; operator staff store a missing
    // company as -1, which marks a shared layout.
    if (ctx.caller.isCompanyBound())
        form.CustomerId = ctx.caller.customerId;
    else if (form.CustomerId <= 0)
        form.CustomerId = -1;
    if (operation == OperationWord::Store) {
        runQuery(ctx.db,
                 "INSERT INTO dbo.PRINT_FORMS (PrintFormName, PrintForm, ItemId, CustomerId) VALUES (?, ?, ?, ?)",
                 {form.PrintFormName, form.PrintForm, form.ItemId, form.CustomerId});
    } else {
        runQuery(ctx.db,
                 "UPDATE dbo.PRINT_FORMS SET PrintFormName = ?, PrintForm = ?, ItemId = ?, CustomerId = ? "
                 "WHERE PrintFormId = ?",
                 {form.PrintFormName, form.PrintForm, form.ItemId, form.CustomerId, form.PrintFormId});
    }
    return tx.commit() ? Ok : Invalid;
}

// ---- files ----------------------------------------------------------------

// Picture names are plain file names: no folders, no parent steps.
bool isSafeFileName(const QString &name)
{
    // For example, "logo.png" passes, while "a..b", "dir/x" and "C:x" fail; names are capped at
    // 200 characters.
    if (name.isEmpty() || name.size() > 200 || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

// Holding the right on any one of the three print form kinds is enough.
bool canDesignPrintForms(const RequestContext &ctx, RightKind kind)
{
    for (const int formKind : {pfSpecialInvoice, pfPurchaseInstruction, pfVatoffInvoice}) {
        if (ctx.hasRight(menuForPrintFormKind(formKind), kind))
            return true;
    }
    return false;
}

int setFile(RequestContext &ctx, const QString &name, const QByteArray &content)
{
    if (!canDesignPrintForms(ctx, RightKind::Append) && !canDesignPrintForms(ctx, RightKind::Update))
        return NoRight;
    // Without settings, the cap is 4 MiB (4 × 1024 × 1024 bytes).
    const qint64 cap = ctx.settings ? ctx.settings->maxFileBytes : 4ll * 1024 * 1024;
    if (!isSafeFileName(name) || content.size() > cap)
        return Invalid;
    StoreTransaction tx(ctx.db);
    // Deleting before inserting keeps at most one row per name after the commit.
    runQuery(ctx.db, "DELETE FROM dbo.FILES WHERE FileName = ?", {name});
    runQuery(ctx.db, "INSERT INTO dbo.FILES (FileName, Content, CreatedBy, CreateDate) VALUES (?, ?, ?, ?)",
             {name, content, ctx.caller.userId, Store::nowText()});
    return tx.commit() ? Ok : Invalid;
}

QByteArray getFile(RequestContext &ctx, const QString &name)
{
    if (!isSafeFileName(name))
        throw ServiceFault(QStringLiteral("Geçersiz dosya adı."));
    // If several rows share a name, the one with the highest FileId is returned.
    QSqlQuery q = runQuery(ctx.db, "SELECT Content FROM dbo.FILES WHERE FileName = ? ORDER BY FileId DESC LIMIT 1",
                           {name});
    if (!q.next())
        throw ServiceFault(QStringLiteral("Dosya bulunamadı."));
    return q.value(0).toByteArray();
}

// ---- update check and password change --------------------------------------

bool isOlderThanCurrent(const RequestContext &ctx, const QString &clientVersion)
{
    // The whole trimmed text must be a version: "1.2.3" is read, but "1.2.3-beta" stops after 5 of
    // 10 characters and answers false.
    qsizetype suffix = 0;
    const QVersionNumber client = QVersionNumber::fromString(clientVersion.trimmed(), &suffix);
    if (client.isNull() || suffix != clientVersion.trimmed().size())
        return false; // an unreadable version never starts an update loop
    const QString current = ctx.settings ? ctx.settings->clientVersion : QString();
    const QVersionNumber server = QVersionNumber::fromString(current);
    // Comparison is numeric per segment, so client 1.2 against server 1.10 is older and answers
    // true; a missing or unreadable server version always answers false.
    return !server.isNull() && QVersionNumber::compare(client, server) < 0;
}

// Acts only on the caller's own account and clears MustChangePassword; returns a
// PasswordChangeResult code, or 0 when the commit fails.
int setUserPassword(RequestContext &ctx, const QString &oldPassword, const QString &newPassword)
{
    StoreTransaction tx(ctx.db);
    QSqlQuery q = runQuery(ctx.db, "SELECT PasswordHash FROM dbo.USERS WHERE UserId = ? AND RecStat = 1",
                           {ctx.caller.userId});
    if (!q.next() || !PasswordHash::verify(oldPassword, q.value(0).toString()))
        return PasswordChangeResult::WrongPassword;
    if (!PasswordRuleViolation(newPassword).isEmpty())
        return PasswordChangeResult::RulesBroken;
    runQuery(ctx.db,
             "UPDATE dbo.USERS SET PasswordHash = ?, PasswordChangeDate = ?, MustChangePassword = 0 "
             "WHERE UserId = ?",
             {PasswordHash::hash(newPassword), Store::nowText(), ctx.caller.userId});
    return tx.commit() ? PasswordChangeResult::Changed : 0;
}

// Either right is enough to read records of that menu.
void requireLookup(const RequestContext &ctx, int menuId)
{
    if (!ctx.hasRight(menuId, RightKind::Lookup) && !ctx.hasRight(menuId, RightKind::Visible))
        throw ServiceFault(kNoLookupRight);
}

} // namespace

// QList::value yields a default QVariant for a missing argument, so a short request reaches the
// handlers as empty or zero values rather than failing on the index.
void registerAdminHandlers(HandlerRegistry &registry)
{
    auto &soap = registry.soap;

    soap.insert(QStringLiteral("getUser"), [](RequestContext &ctx, const QVariantList &args) {
        requireLookup(ctx, MenuId::Users);
        // The same trimmed, case-insensitive and company-scoped lookup that setUser uses.
        const auto user = loadUser(ctx, args.value(1).toString().trimmed());
        if (!user)
            throw ServiceFault(kNotFound);
        return QVariant::fromValue(*user);
    });
    soap.insert(QStringLiteral("setUser"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(setUser(ctx, args.value(1).value<TUserRecord>(), args.value(2).toString()));
    });
    soap.insert(QStringLiteral("listUser"), [](RequestContext &ctx, const QVariantList &args) {
        requireLookup(ctx, MenuId::Users);
        // The shared user list definition, narrowed by userScope for company-bound callers.
        const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkUsers), args.value(1).value<TListSearchParams>(),
                                          userScope(ctx));
        QList<TUserRecord> users = recordsFromRows<TUserRecord>(rows);
        for (TUserRecord &user : users)
            user.Password.clear(); // never sent back
        return QVariant::fromValue(users);
    });

    soap.insert(QStringLiteral("getUsersGroup"), [](RequestContext &ctx, const QVariantList &args) {
        const auto group = loadGroup(ctx, args.value(1).toInt());
        if (!group)
            throw ServiceFault(kNotFound);
        return QVariant::fromValue(*group);
    });
    soap.insert(QStringLiteral("setUsersGroup"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(setUsersGroup(ctx, args.value(1).value<TUsersGroupRecord>(), args.value(2).toString()));
    });
    soap.insert(QStringLiteral("listUsersGroup"), [](RequestContext &ctx, const QVariantList &args) {
        // The group choice lists of several windows read it: no extra right.
        const auto rows = ListEngine::run(ctx.db, masterListDefinition(lkUserGroups), args.value(1).value<TListSearchParams>(),
                                          groupScope(ctx));
        return QVariant::fromValue(recordsFromRows<TUsersGroupRecord>(rows));
    });
    // Company-bound callers get only types 2 and 3, the types normaliseUserScope lets them assign.
    soap.insert(QStringLiteral("getUsersGroupType"), [](RequestContext &ctx, const QVariantList &) {
        TDatasetUserGroupTypes types;
        for (int type = 1; type <= 6; ++type) {
            if (ctx.caller.isCompanyBound() && type != 2 && type != 3)
                continue;
            types.append({userGroupTypeName(type), type});
        }
        return QVariant::fromValue(types);
    });
    soap.insert(QStringLiteral("getUsersGroupRights"), [](RequestContext &ctx, const QVariantList &args) {
        requireLookup(ctx, MenuId::UserGroupRights);
        const auto group = loadGroup(ctx, parseId(args.value(1).toString()));
        if (!group)
            throw ServiceFault(kNotFound);
        // The group's type is passed to groupRights along with its id, and the rows are converted
        // by permissionsFrom.
        return QVariant::fromValue(permissionsFrom(groupRights(ctx.db, group->GroupId, group->GroupType)));
    });
    soap.insert(QStringLiteral("setUsersGroupRights"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(setUsersGroupRights(ctx, args.value(1).toString(),
                                            args.value(2).value<TDatasetUserGroupRights>()));
    });

    soap.insert(QStringLiteral("getPrintForm"), [](RequestContext &ctx, const QVariantList &args) {
        const auto form = loadPrintForm(ctx, parseId(args.value(1).toString()));
        if (!form)
            throw ServiceFault(kNotFound);
        return QVariant::fromValue(*form);
    });
    soap.insert(QStringLiteral("setPrintForm"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(setPrintForm(ctx, args.value(1).value<TPrintFormRecord>(), args.value(2).toString()));
    });
    soap.insert(QStringLiteral("listPrintForm"), [](RequestContext &ctx, const QVariantList &args) {
        const auto rows = ListEngine::run(ctx.db, printFormList(), args.value(1).value<TListSearchParams>(),
                                          printFormScope(ctx));
        return QVariant::fromValue(recordsFromRows<TPrintFormRecord>(rows));
    });

    // Answers true only when the version text in the first argument is readable and older than the
    // configured client version.
    soap.insert(QStringLiteral("checkForUpdate"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(isOlderThanCurrent(ctx, args.value(0).toString()));
    });
    soap.insert(QStringLiteral("getFile"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(getFile(ctx, args.value(1).toString()));
    });
    soap.insert(QStringLiteral("setFile"), [](RequestContext &ctx, const QVariantList &args) {
        return QVariant(setFile(ctx, args.value(1).toString(), args.value(2).toByteArray()));
    });

    // The second and third path arguments are the old and new passwords; the result code goes back
    // as a JSON number.
    registry.rest.insert(QStringLiteral("SetUserPassword"),
                         [](RequestContext &ctx, const QStringList &args, const QJsonValue &) {
                             return QJsonValue(setUserPassword(ctx, args.value(1), args.value(2)));
                         });
}
