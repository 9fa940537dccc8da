#include "DocumentWindows.h"

#include "TForm_ElectronicInvoiceList.h"
#include "TInvoiceDeliveryForm.h"
#include "TOFTInvoiceForm.h"
#include "TVatoffInvoiceForm.h"
#include "VelstorCodes.h"
#include "ServiceCall.h"
#include "WindowRegistry.h"

#include <memory>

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
    // "Fatura Teslimi": the delivery entry's rights, whichever item opens it.
    registerWindow(MenuId::InvoiceDelivery, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        if (!userMayOpen(MenuId::InvoiceDelivery, parent))
            return nullptr;
        auto window = std::make_unique<TInvoiceDeliveryForm>(request, parent);
        if (!callService(parent, [&] { window->loadChoices(); }))
            return nullptr;
        return window.release();
    });
    // "Fatura Girişi" of the special-invoice menu; the approval grid opens it
    // with the invoice's id, 22 pixels from the top, in update mode.
    registerWindow(MenuId::OFTInvoiceEntry, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        if (!userMayOpen(request.menuId, parent))
            return nullptr;
        auto window = std::make_unique<TOFTInvoiceForm>(request, parent);
        if (!callService(parent, [&] { window->loadChoices(); }))
            return nullptr;
        if (!request.RecordId.isEmpty() && !window->openInvoice(request.RecordId))
            return nullptr;
        window->move(window->x(), 22);
        return window.release();
    });
}
