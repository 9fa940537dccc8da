#pragma once

class QWidget;

// Data is typed in capitals. After login the program's own data fields turn
// what is typed into Turkish capitals (i → İ, ı → I) whatever the keyboard
// layout; the system's keyboard state (Caps Lock) is never changed, so other
// programs, file dialogs and password fields get what was typed.
void SetDataCapitals(bool On);
bool DataCapitalsWanted();

// Whether typing into the widget is turned into capitals while data capitals
// are on: editable text fields of the program's windows, not password fields,
// file dialogs or fields that opt out with the property "qeltKeepsCase".
bool TypesInCapitals(const QWidget *widget);

// True when Caps Lock is known to be on (for the password fields' warning).
bool CapsLockIsOn();
