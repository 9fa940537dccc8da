#pragma once

// Customers (companies) and their shops.

#include "Handlers.h"
#include "store/RowMapper.h"

void registerCustomerHandlers(HandlerRegistry &registry);

// The customer columns and the record fields that hold them, the key first.
const ColumnFields &customerColumns();
