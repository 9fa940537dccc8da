#pragma once

// Special-invoice (ÖFT) and VAT-off products, and the product groups.

#include "Handlers.h"
#include "VelstorRecords.h"

void registerProductHandlers(HandlerRegistry &registry);

// Every live product group, by key: the columns of the product-group report,
// whose rows carry one value per group in this order.
TDatasetProductGroupNameList availableProductGroups(QSqlDatabase db);
