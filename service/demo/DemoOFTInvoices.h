#pragma once

// Demo special invoices and purchase instructions: for every special-invoice
// company six months of invoices with products and inward-processing (DİİB)
// data, new, printed and approved, and instructions that use some approved
// ones partly and some fully.

#include <QSqlDatabase>

namespace DemoOFTInvoices {

// Runs inside the demo fill's transaction, after the master data; throws
// ServiceFault when a statement fails.
void fill(QSqlDatabase db);

} // namespace DemoOFTInvoices
