#pragma once

// Lists of master and administration records, by the list-window type the
// client uses (LookUpKind): customers, special-invoice products, users, user
// groups, VAT-off products and customer shops. Their grid columns are those
// listColumns() gives the kind. Document lists define theirs beside their
// handlers.

#include "ListEngine.h"

#include <initializer_list>

// Throws ServiceFault for a type not listed above.
const ListDefinition &masterListDefinition(int lookUpType);

// The name of a user type 1..6 (a group's GroupType), as the group list and
// getUsersGroupType show it; empty for another number.
QString userGroupTypeName(int type);

// Puts a list's grid columns in the order the shared column table gives its
// kind (listColumns), from the SQL of each record field; the document lists
// beside their handlers build theirs with it too.
void setGridColumns(ListDefinition &list, int kind, const QHash<QString, ListField> &byField);
// Lets a where list name each column bare or with the table alias ("ShopId", "S.ShopId").
void allowColumns(ListDefinition &list, const QString &alias, std::initializer_list<const char *> columns, ListFieldType type);
