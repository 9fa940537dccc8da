#pragma once

// Registers the list windows with the main window's menu.
void registerListWindows();
