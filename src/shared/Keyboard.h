#pragma once

// Switches Caps Lock to On when it differs, so that data is typed in capitals.
// Does nothing where the platform gives no access to the keyboard state.
void SetCapsLock(bool On);
