#pragma once

// Customers (companies) and their shops.

#include "Handlers.h"

void registerCustomerHandlers(HandlerRegistry &registry);
