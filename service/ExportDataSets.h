#pragma once

// The export report's data sets ("İhracat Detay Raporu", type 0, and
// "İhracat Özet Raporu", type 2): special invoices with their value in the
// invoice currency, one row each or one row per month. They read the
// special-invoice table (alias AA), sum money as integer kuruş and keep a
// company-bound caller to its company.

#include "Handlers.h"

void registerExportDataSets();
