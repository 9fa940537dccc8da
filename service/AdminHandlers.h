#pragma once

#include "Handlers.h"

// Failure codes of the administration set… operations (0 is success).
namespace AdminResult {
constexpr int Ok = 0;
constexpr int NoRight = 1;       // the caller lacks the right of the menu ID
constexpr int NotFound = 2;      // no such record, or not the caller's company
constexpr int Invalid = 3;       // the record breaks a rule (password rules, names, sizes)
constexpr int Duplicate = 4;     // the key is already taken
constexpr int BadOperation = 5;  // Operation is not "S", "U" or "D"
constexpr int InUse = 6;         // still referenced (a group with users)
} // namespace AdminResult

// SetUserPassword answers: 2 changed, 1 current password wrong, 3 the new
// password breaks the password rules.
constexpr int kPasswordChanged = 2;
constexpr int kPasswordWrong = 1;
constexpr int kPasswordRejected = 3;

// Users, groups, rights, print forms, files, the update check and the REST
// password change.
void registerAdminHandlers(HandlerRegistry &registry);
