/*
 * SOAP handlers that read, save, soft-delete and list user groups, list the group types, and read
 * or replace a group's rights per menu ID. A caller bound to a company may read only group types 2
 * and 3, and is shown only the company admin and company user types. It cannot change groups or
 * rights. Writes run inside a StoreTransaction, and a failed commit answers Invalid.
 */
#include "GroupHandlers.h"

#include "HandlerSupport.h"
#include "Sessions.h"
#include "VelstorRecords.h"
#include "store/ListTypes.h"
#include "store/RowMapper.h"
#include "store/Store.h"

#include <QSqlQuery>

namespace {

using namespace ResultCode;

// Company users see the groups they can hand out; the others are shared by
// all companies and stay with the operator's staff.
QList<ListCondition> groupScope(const RequestContext &ctx)
{
    // An empty condition list leaves the list unfiltered for staff who are not bound to a company.
    if (!ctx.caller.isCompanyBound())
        return {};
    return {{QStringLiteral("G.GroupType IN (2, 3)"), {}}};
}

// A missing group, a deleted one (RecStat other than 1) and one outside a company caller's types
// all return nullopt, so callers answer NotFound for each.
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
    // permittedOperation puts BadOperation or NoRight into refusal when it returns nothing.
    int refusal = Ok;
    const auto operation = permittedOperation(ctx, operationText, MenuId::UserGroups, &refusal);
    if (!operation)
        return refusal;
    // This runs after the operation check, so a company caller who sends an unknown word gets
    // BadOperation, not NoRight.
    if (ctx.caller.isCompanyBound())
        return NoRight; // groups are shared by every company
    StoreTransaction tx(ctx.db);
    // A delete only reads GroupId from the record. It is refused with InUse while any live user
    // still points at the group, and otherwise marks the row RecStat = 2 instead of removing it.
    if (operation == OperationWord::Delete) {
        if (!loadGroup(ctx, group.GroupId))
            return NotFound;
        if (rowExists(ctx.db, "SELECT 1 FROM dbo.USERS WHERE GroupId = ? AND RecStat = 1", {group.GroupId}))
            return InUse;
        runQuery(ctx.db, "UPDATE dbo.USER_GROUPS SET RecStat = 2 WHERE GroupId = ?", {group.GroupId});
        return tx.commit() ? Ok : Invalid;
    }
    group.GroupName = group.GroupName.trimmed();
    if (group.GroupName.isEmpty() || group.GroupType < 1 || group.GroupType > 6)
        return Invalid;
    // A payment agency is kept only for type 6. A type-3 group sent with PaymentAgencyId 17 is
    // saved with 0, while a type-6 group needs a live definition of the payment-agency kind.
    if (group.GroupType != 6)
        group.PaymentAgencyId = 0;
    else if (!definitionExists(ctx.db, group.PaymentAgencyId, tdOdemeAcentesi))
        return Invalid;
    const ColumnValues values{
        {"GroupName", group.GroupName}, {"GroupType", group.GroupType}, {"PaymentAgencyId", group.PaymentAgencyId}};
    // GroupId is not among the saved values, so an insert takes no key from the record. Every
    // other word updates and first needs the group to exist within reach.
    if (operation == OperationWord::Store) {
        insertRow(ctx.db, QStringLiteral("dbo.USER_GROUPS"), values);
    } else {
        if (!loadGroup(ctx, group.GroupId))
            return NotFound;
        updateRow(ctx.db, QStringLiteral("dbo.USER_GROUPS"), values, QStringLiteral("GroupId"), group.GroupId);
    }
    return tx.commit() ? Ok : Invalid;
}

int setUsersGroupRights(RequestContext &ctx, const QString &groupIdText, const TDatasetUserGroupRights &list)
{
    if (!ctx.hasRight(MenuId::UserGroupRights, RightKind::Append))
        return NoRight;
    if (ctx.caller.isCompanyBound())
        return NoRight; // a company must not change rights shared with other companies
    const auto group = loadGroup(ctx, parseId(groupIdText));
    if (!group)
        return NotFound;
    // Type 1 answers Ok without writing, leaving the stored rights as they are.
    if (group->GroupType == 1)
        return Ok; // system administrators hold every right anyway
    // The table holds one entry per menu ID, so menus missing from the list are written with the
    // record's default flags. A duplicated MenuID keeps its last entry, and an out-of-range ID
    // rejects the whole list before anything is written.
    QList<TUserGroupRight> byId(kMenuIdCount);
    for (int id = 0; id < kMenuIdCount; ++id)
        byId[id].MenuID = id;
    for (const TUserGroupRight &r : list) {
        if (r.MenuID < 0 || r.MenuID >= kMenuIdCount)
            return Invalid;
        byId[r.MenuID] = r;
    }
    StoreTransaction tx(ctx.db);
    // Deleting and reinserting all kMenuIdCount rows in one transaction leaves the group with a
    // complete rights set or, when the commit fails, none of these changes.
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

} // namespace

void registerGroupHandlers(HandlerRegistry &registry)
{
    registry.addSoap("getUsersGroup", [](RequestContext &ctx, const OperationArgs &args) {
        requireLookup(ctx, MenuId::UserGroups);
        return foundOrFault(loadGroup(ctx, args.get<int>("UsersGroupID")));
    });
    registry.addSoap("setUsersGroup", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(setUsersGroup(ctx, args.get<TUsersGroupRecord>("UsersGroupRecord"), args.get<QString>("Operation")));
    });
    registry.addSoap("listUsersGroup", [](RequestContext &ctx, const OperationArgs &args) {
        // The group choice lists of several windows read it: no extra right.
        return listAnswer<TUsersGroupRecord>(ctx.db, masterListDefinition(lkUserGroups),
                                             args.get<TListSearchParams>("SearchParams"), groupScope(ctx));
    });
    registry.addSoap("getUsersGroupType", [](RequestContext &ctx, const OperationArgs &) {
        TDatasetUserGroupTypes types;
        for (int type = 1; type <= 6; ++type) {
            // A company-bound caller gets only the company admin and company user types, out of
            // types 1–6.
            if (ctx.caller.isCompanyBound() && type != UserType::CompanyAdmin && type != UserType::CompanyUser)
                continue;
            types.append({userGroupTypeName(type), type});
        }
        return QVariant::fromValue(types);
    });
    registry.addSoap("getUsersGroupRights", [](RequestContext &ctx, const OperationArgs &args) {
        requireLookup(ctx, MenuId::UserGroupRights);
        // parseId turns non-numeric GroupID text into -1 before the lookup.
        const auto group = loadGroup(ctx, parseId(args.get<QString>("GroupID")));
        if (!group)
            throw ServiceFault(kNotFound);
        return QVariant::fromValue(permissionsFrom(groupRights(ctx.db, group->GroupId, group->GroupType)));
    });
    registry.addSoap("setUsersGroupRights", [](RequestContext &ctx, const OperationArgs &args) {
        return QVariant(setUsersGroupRights(ctx, args.get<QString>("GroupID"),
                                            args.get<TDatasetUserGroupRights>("UserGroupRights")));
    });
}
