#pragma once

// Foreign-currency purchase instructions (DAB): getDABRecord, setDABRecord,
// listDABRecords, availableDABInvoices, getDABNumber and setPrintCountDAB.
// An instruction takes amounts from approved special invoices of its
// currency; no invoice gives more than its goods value, whatever clerks
// save at the same moment.

#include "Handlers.h"

void registerPurchaseInstructionHandlers(HandlerRegistry &registry);

// Failure codes of setDABRecord besides -1.
namespace PurchaseInstructionResult {
constexpr int NumberTaken = 2;     // another instruction has that number
constexpr int Printed = 11;        // a printed instruction is not changed (it may be deleted)
constexpr int OverOpenAmount = 13; // a line takes more than its special invoice leaves open
} // namespace PurchaseInstructionResult
