#include "TaxfreeWindows.h"

#include "TTaxfreeCreditCardPaymentForm.h"
#include "TUserSession.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"

void registerTaxfreeWindows()
{
    // "Kredi Kartı İadesi": only for users who may see its menu item, however it is asked for.
    registerWindow(MenuId::CardRefund, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        const TUserSession *session = UserSession();
        if (!session || !session->hasRight(MenuId::CardRefund, RightKind::Visible))
            return nullptr;
        return new TTaxfreeCreditCardPaymentForm(request, parent);
    });
}
