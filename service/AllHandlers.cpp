#include "AllHandlers.h"

#include "CurrencyHandlers.h"
#include "CustomerHandlers.h"
#include "DefinitionHandlers.h"
#include "ExportDataSets.h"
#include "GroupHandlers.h"
#include "PrintFormHandlers.h"
#include "ProductHandlers.h"
#include "PurchaseInstructionHandlers.h"
#include "Sessions.h"
#include "OFTInvoiceHandlers.h"
#include "TaxfreeHandlers.h"
#include "UserHandlers.h"
#include "VatoffHandlers.h"

void registerAllHandlers(HandlerRegistry &registry)
{
    registerSessionHandlers(registry);
    registerUserHandlers(registry);
    registerGroupHandlers(registry);
    registerPrintFormHandlers(registry);
    registerCustomerHandlers(registry);
    registerDefinitionHandlers(registry);
    registerProductHandlers(registry);
    registerCurrencyHandlers(registry);
    registerVatoffHandlers(registry);
    registerExportDataSets();
    registerOFTInvoiceHandlers(registry);
    registerPurchaseInstructionHandlers(registry);
    registerTaxfreeHandlers(registry);
}
