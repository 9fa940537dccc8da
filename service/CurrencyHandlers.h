#pragma once

// Currency rates by day and currency IDs by code.

#include "Handlers.h"

void registerCurrencyHandlers(HandlerRegistry &registry);
