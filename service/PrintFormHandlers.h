#pragma once

// Print layouts, the pictures they use (getFile, setFile) and the update check.

#include "Handlers.h"

void registerPrintFormHandlers(HandlerRegistry &registry);
