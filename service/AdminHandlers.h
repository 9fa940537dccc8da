#pragma once

#include "Handlers.h"

// Users, groups, rights, print forms, files, the update check and the REST
// password change.
void registerAdminHandlers(HandlerRegistry &registry);
