#pragma once

#include <optional>

// Caps Lock state of the keyboard the client runs on. Only the X11 session
// exposes it here; elsewhere the state is unknown and cannot be changed.
namespace KeyboardState {

std::optional<bool> capsLock();
// Returns false when the platform offers no way to set it.
bool setCapsLock(bool on);

} // namespace KeyboardState
