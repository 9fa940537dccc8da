#pragma once

// Demo VAT-off invoices: for every VAT-off company, six months of invoices
// with one to five lines and their payments, in every state (waiting,
// printed, approved, refused with a reason, linked to a monthly summary),
// dated relative to today.

#include <QSqlDatabase>

namespace DemoVatoff {

// Adds the invoices to a store that holds the demo's master data; runs inside
// the demo's transaction. Throws ServiceFault when a statement fails.
void fill(QSqlDatabase db);

} // namespace DemoVatoff
