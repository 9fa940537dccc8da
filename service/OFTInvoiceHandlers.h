#pragma once

// Special invoices (ÖFT): getInvoiceOFT, setInvoiceOFT, listInvoiceOFT,
// approveInvoiceOFT and setPrintCountInvoiceOFT. The service computes the
// lines, the totals and the goods value in the currency itself and keeps
// the approval and the print state to the operations made for them.

#include "Handlers.h"
#include "OFTInvoiceAmounts.h"

#include <QDate>
#include <QList>

void registerOFTInvoiceHandlers(HandlerRegistry &registry);

// SpecialInvoiceResult: VelstorResults.h, generated from the contract.

// System administrators and customs officers: they fill in the customs part
// of a special invoice, and only their prints count (a printed document is
// the one customs approve).
bool worksOnCustomsSide(const CallerInfo &caller);


