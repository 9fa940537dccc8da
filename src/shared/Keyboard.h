#pragma once

// Switches Caps Lock to On when it differs. Does nothing where the platform
// gives no access to the keyboard state.
void SetCapsLock(bool On);

// Data is typed in capitals: after login the program keeps Caps Lock on.
// Password fields switch it off while they have the focus (a password is
// never typed in forced capitals) and back on when they lose it.
void SetDataCapitals(bool On);
bool DataCapitalsWanted();

// The Caps Lock state the program found at start, put back when it ends, so
// the next program (or the next start of this one) is not left in capitals.
void RememberKeyboardState();
void RestoreKeyboardState();

// True when Caps Lock is known to be on.
bool CapsLockIsOn();
