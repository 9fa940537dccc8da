#pragma once

// Lists of master and administration records, by the list-window type the
// client uses: 0 customers, 1 special-invoice products, 3 users, 4 user
// groups, 8 VAT-off products, 9 customer shops. Their column numbers are the
// client's grid columns. Document lists define theirs beside their handlers.

#include "ListEngine.h"

// Throws ServiceFault for a type not listed above.
const ListDefinition &masterListDefinition(int lookUpType);
