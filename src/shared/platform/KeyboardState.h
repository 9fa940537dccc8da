#pragma once

#include <optional>

// Caps Lock state of the keyboard the client runs on, read only: the program
// never changes the system's keyboard state. Only the X11 session exposes it
// here; elsewhere the state is unknown.
namespace KeyboardState {

std::optional<bool> capsLock();

} // namespace KeyboardState
