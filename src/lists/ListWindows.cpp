#include "ListWindows.h"

#include "TLookUpForm.h"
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
}
