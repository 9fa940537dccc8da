#pragma once

// Users: getUser, setUser, listUser and the REST password change.

#include "Handlers.h"

void registerUserHandlers(HandlerRegistry &registry);
