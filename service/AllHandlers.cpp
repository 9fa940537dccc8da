/*
 * Registers every handler family on one registry, then walks the operation list from
 * velstorOperations and looks each name up as a SOAP handler. The first name with no handler
 * throws std::logic_error naming it, so a gap in the contract stops startup instead of failing a
 * request later.
 */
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

#include <stdexcept>
#include <string>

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
    // This family is registered without the registry argument, unlike the others.
    registerExportDataSets();
    registerOFTInvoiceHandlers(registry);
    registerPurchaseInstructionHandlers(registry);
    registerTaxfreeHandlers(registry);

    // Every operation of the contract is answered, or the service does not start.
    for (const OperationInfo &operation : velstorOperations()) {
        // The check runs only after all the register calls above; moving it earlier would throw
        // for families not yet added.
        if (!registry.soapHandler(QString::fromLatin1(operation.name)))
            throw std::logic_error(std::string(operation.name) + " has no handler");
    }
}
