#pragma once

// Registers the refund windows with the main window's menu (called once from main()).
void registerTaxfreeWindows();
