#include "TaxfreeWindows.h"

#include "TTaxfreeCreditCardPaymentForm.h"
#include "TTaxfreeInvoiceAgencyPaymentForm.h"
#include "TTaxfreeInvoicePaymentForm.h"
#include "TTaxfreeReturnTableForm.h"
#include "TTaxfreeSafeStatusForm.h"
#include "TTaxfreeTransferForm.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"

namespace {

// The menu hides what a user may not see; a window asked for another way
// checks the same right before it is built.
template <typename Window> WindowFactory factory()
{
    return [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        return userMayOpen(request.menuId, parent) ? new Window(request, parent) : nullptr;
    };
}

} // namespace

void registerTaxfreeWindows()
{
    registerWindow(MenuId::CardRefund, factory<TTaxfreeCreditCardPaymentForm>());
    registerWindow(MenuId::TaxfreeRefundEntry, factory<TTaxfreeInvoicePaymentForm>());
    registerWindow(MenuId::AgencyRefundEntry, factory<TTaxfreeInvoiceAgencyPaymentForm>());
    registerWindow(MenuId::SafeStatus, factory<TTaxfreeSafeStatusForm>());
    registerWindow(MenuId::FundTransfer, factory<TTaxfreeTransferForm>());
    registerWindow(MenuId::ReturnTables, factory<TTaxfreeReturnTableForm>());
}
