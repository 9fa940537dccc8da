#pragma once

// Tax-free refunds and fund transfers of the payment safes (getTaxfreePayment,
// setTaxfreePayment, listTaxfreePayment, getTaxfreePaymentPrintData), card
// refunds through the bank (setTaxfreeStatus), and the REST values the refund
// and safe windows ask for (GetTaxfreeCommisionValue, GetTaxfreeSafeBalance,
// GetTaxfreeInvoiceUserInfo). Registering them also registers the invoice-book
// deliveries, the tax-free data sets and the e-invoice documents.

#include "Handlers.h"

void registerTaxfreeHandlers(HandlerRegistry &registry);
