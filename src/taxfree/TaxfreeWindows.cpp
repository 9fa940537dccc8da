#include "TaxfreeWindows.h"

#include "VelstorCodes.h"
#include "WindowRegistry.h"

void registerTaxfreeWindows()
{
}
