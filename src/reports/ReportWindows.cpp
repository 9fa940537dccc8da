#include "ReportWindows.h"

#include "VelstorCodes.h"
#include "WindowRegistry.h"

void registerReportWindows()
{
}
