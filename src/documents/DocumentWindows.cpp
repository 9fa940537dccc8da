#include "DocumentWindows.h"

#include "TForm_ElectronicInvoiceList.h"
#include "TVatoffInvoiceForm.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"

void registerDocumentWindows()
{
    // "Onaylanan e-Vatoff Faturaları": the approved e-VAT-off invoices, modal.
    registerWindow(MenuId::VatoffEInvoiceList, [](const WindowRequest &, QWidget *parent) -> QWidget * {
        auto *list = new TForm_ElectronicInvoiceList(parent);
        list->xeInvoiceType = eInvoiceVatoff;
        return list;
    });
    // "Fatura Girişi" of the VAT-off menu; the main window has chosen the company and shop when the user needs to.
    // The approval window opens it with the invoice's id (RecordId) and the invoice's company and shop.
    registerWindow(MenuId::VatoffInvoiceEntry, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        if (!userMayOpen(request.menuId, parent))
            return nullptr;
        auto *window = new TVatoffInvoiceForm(request, parent);
        window->move(window->x(), 15);
        if (!request.RecordId.isEmpty() && !window->openForApproval(request.RecordId, request.RecordLocked)) {
            delete window;
            return nullptr;
        }
        return window;
    });
}
