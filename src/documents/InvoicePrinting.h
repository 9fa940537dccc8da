#pragma once

// The steps both invoice windows take before printing.

#include "VelstorCodes.h"

#include <QString>

class MdiChildWindow;
class QWidget;

// Whether the print may store the window's changes: never on an approved
// invoice (the user is told so), otherwise only with the right to save.
bool printMayStoreChanges(MdiChildWindow *window, bool approved, bool update);

// The print form the user picks for this kind of invoice; empty when the
// choice is cancelled or no form is picked.
QString choosePrintForm(QWidget *parent, PrintFormKind kind);
