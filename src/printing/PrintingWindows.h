#pragma once

// Registers the print-form design items of the main menu: each opens the
// print-form list of its document kind, then the designer.
void registerPrintingWindows();

// The design flow of one document kind, as the menu runs it: the list of
// stored forms first (none: a new form at once), then the designer for the
// chosen or a new form; nullptr when the user chose nothing.
class QWidget;
struct WindowRequest;
QWidget *openPrintDesign(const WindowRequest &request, int printFormType, QWidget *parent);
