#pragma once

// Special-invoice (ÖFT) and VAT-off products, and the product groups.

#include "Handlers.h"

void registerProductHandlers(HandlerRegistry &registry);
