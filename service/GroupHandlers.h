#pragma once

// User groups, their types and their rights per menu ID.

#include "Handlers.h"

void registerGroupHandlers(HandlerRegistry &registry);
