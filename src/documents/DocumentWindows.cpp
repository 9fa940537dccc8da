#include "DocumentWindows.h"

#include "TForm_ElectronicInvoiceList.h"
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
}
