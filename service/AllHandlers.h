#pragma once

#include "Handlers.h"

// Every operation the service answers, each family registered once.
void registerAllHandlers(HandlerRegistry &registry);
