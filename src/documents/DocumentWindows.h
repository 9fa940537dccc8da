#pragma once

// Registers the document windows with the main window's menu (called once from main()).
void registerDocumentWindows();
