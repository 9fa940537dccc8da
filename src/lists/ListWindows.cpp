#include "ListWindows.h"

#include "TFastApproveForm.h"
#include "TLookUpForm.h"
#include "TVatoffFastApproveForm.h"
#include "WindowRegistry.h"

void registerListWindows()
{
    // "Fatura Listesi": the VAT-off invoices to browse; the user loads the first page.
    registerWindow(MenuId::VatoffInvoiceList, [](const WindowRequest &, QWidget *parent) -> QWidget * {
        auto *list = new TLookUpForm(parent);
        list->LookUpType = lkVatoffInvoices;
        list->SearchColumn = 2;
        list->setBrowseMode();
        list->generateGridColumns();
        return list;
    });
    // "Hızlı Onay Girişi" of the special invoices; the user loads the first page.
    registerWindow(MenuId::OFTFastApprove, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        if (!userMayOpen(request.menuId, parent))
            return nullptr;
        auto window = std::make_unique<TFastApproveForm>(request, parent);
        window->loadDefinitions();
        return window.release();
    });
    // "Onay Girişi" of the VAT-off invoices.
    registerWindow(VatoffFastApproveMenuId, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        if (!userMayOpen(request.menuId, parent))
            return nullptr;
        auto window = std::make_unique<TVatoffFastApproveForm>(request, parent);
        window->loadDefinitions();
        window->resetForm();
        return window.release();
    });
}
