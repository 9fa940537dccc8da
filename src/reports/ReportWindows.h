#pragma once

// Registers the report windows with the main window's menu (called once from main()).
void registerReportWindows();
