#pragma once

// The VAT-off reports: performance by approval state and a second dimension,
// approval states per month, and invoices with their amount per product
// group. They read the VAT-off list's where fields and reach, and sum money
// in integer kuruş.

#include "Handlers.h"

void registerVatoffReports(HandlerRegistry &registry);

// "OCAK" … "ARALIK" for 1 … 12; empty for another number.
QString turkishMonthName(int month);
