#pragma once

// Lists of master and administration records, by the list-window type the
// client uses (LookUpKind): customers, special-invoice products, users, user
// groups, VAT-off products and customer shops. Their grid columns are those
// listColumns() gives the kind. Document lists define theirs beside their
// handlers.

#include "ListEngine.h"

// Puts a list's grid columns in the order the shared column table gives its
// kind, from the SQL of each record field. A field missing on either side is
// a programming error: it fails on first use and in the store tests.
void setGridColumns(ListDefinition &list, int kind, const QHash<QString, ListField> &byField);

// Throws ServiceFault for a type not listed above.
const ListDefinition &masterListDefinition(int lookUpType);

// The name of a user type 1..6 (a group's GroupType), as the group list and
// getUsersGroupType show it; empty for another number.
QString userGroupTypeName(int type);
