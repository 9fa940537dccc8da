#pragma once

// Demo data of tax-free refunds, filled after the master data: invoice books
// delivered to every demo shop, approved e-invoices (some with their own
// stylesheet, one of a company the system does not know), fund transfers
// into the safes, refunds in every state (new, paid by an agency, by card,
// linked to a summary, deleted) and card refunds with every bank answer.
// The demo company EGE HALI refunds by the refund table, the others by
// percentage.

#include <QSqlDatabase>

namespace DemoTaxfree {

// Throws ServiceFault on a failure; runs inside the demo fill's transaction.
void fill(QSqlDatabase db);

} // namespace DemoTaxfree
