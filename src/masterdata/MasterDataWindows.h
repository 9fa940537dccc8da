#pragma once

// Registers the master-data and administration windows with the main window's menu.
void registerMasterDataWindows();
