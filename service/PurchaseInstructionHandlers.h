#pragma once

// Foreign-currency purchase instructions (DAB): getDABRecord, setDABRecord,
// listDABRecords, availableDABInvoices, getDABNumber and setPrintCountDAB.
// An instruction takes amounts from approved special invoices of its
// currency; no invoice gives more than its goods value, whatever clerks
// save at the same moment.

#include "Handlers.h"

void registerPurchaseInstructionHandlers(HandlerRegistry &registry);

// PurchaseInstructionResult: VelstorResults.h, generated from the contract.
