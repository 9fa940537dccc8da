#include "AllHandlers.h"

#include "CurrencyHandlers.h"
#include "CustomerHandlers.h"
#include "DefinitionHandlers.h"
#include "GroupHandlers.h"
#include "PrintFormHandlers.h"
#include "ProductHandlers.h"
#include "Sessions.h"
#include "TaxfreeHandlers.h"
#include "UserHandlers.h"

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
    registerTaxfreeHandlers(registry);
}
