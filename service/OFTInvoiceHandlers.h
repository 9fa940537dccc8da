#pragma once

// Special invoices (ÖFT): getInvoiceOFT, setInvoiceOFT, listInvoiceOFT,
// approveInvoiceOFT and setPrintCountInvoiceOFT. The service computes the
// lines, the totals and the goods value in the currency itself and keeps
// the approval and the print state to the operations made for them.

#include "Handlers.h"
#include "SpecialInvoiceAmounts.h"

#include <QDate>
#include <QList>

void registerOFTInvoiceHandlers(HandlerRegistry &registry);

// Failure codes of setInvoiceOFT and approveInvoiceOFT besides -1.
namespace SpecialInvoiceResult {
constexpr int NumberTaken = 2;       // the company already has an invoice of that serial and number
constexpr int ApproveNoTaken = 8;    // the customs approval number approves another invoice
constexpr int Approved = 10;         // an approved invoice is neither changed nor deleted
constexpr int Printed = 11;          // nor is a printed one
} // namespace SpecialInvoiceResult

// System administrators and customs officers: they fill in the customs part
// of a special invoice, and only their prints count (a printed document is
// the one customs approve).
bool worksOnCustomsSide(const CallerInfo &caller);


