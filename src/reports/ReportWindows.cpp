/*
 * Adds each report window to the window registry under its menu id, with a factory that checks the
 * user's right to open it and resets the window's filters before handing it over.
 */
#include "ReportWindows.h"

#include "TOFTReports.h"
#include "TTaxfreeAgencyCommisionReport.h"
#include "TVatoffPerfReportForm.h"
#include "TVatoffProductGroupForm.h"
#include "TVatoffStatusfReportForm.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"

#include <memory>

namespace {

// A report window for users who may see it, its filters at their start.
template <typename Window> void registerReport(int menuId)
{
    // The permission check runs before anything is built, so a refused user gets nullptr and no
    // window. unique_ptr frees the window if resetForm throws; release then passes ownership to
    // the caller, and the window also has parent as its Qt parent.
    registerWindow(menuId, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        if (!userMayOpen(request.menuId, parent))
            return nullptr;
        auto window = std::make_unique<Window>(request, parent);
        window->resetForm();
        return window.release();
    });
}

} // namespace

void registerReportWindows()
{
    registerReport<TVatoffPerfReportForm>(ReportMenu::Performance);
    registerReport<TVatoffStatusfReportForm>(ReportMenu::Status);
    registerReport<TVatoffProductGroupForm>(ReportMenu::ProductGroups);
    registerReport<TOFTReports>(ReportMenu::ExportReport);
    registerReport<TTaxfreeAgencyCommisionReport>(MenuId::AgencyCommissionReport);
}
