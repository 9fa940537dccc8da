#include "TaxfreeWindows.h"

#include "TTaxfreeInvoiceAgencyPaymentForm.h"
#include "TTaxfreeInvoicePaymentForm.h"
#include "TUserSession.h"
#include "VelstorCodes.h"
#include "WindowRegistry.h"
#include "widgets/Dialogs.h"

namespace {

// The menu hides what a user may not see; a window opened another way still
// asks for the same right before it is built.
bool mayOpen(const WindowRequest &request, QWidget *parent)
{
    const TUserSession *session = UserSession();
    if (session && session->hasRight(request.menuId, RightKind::Visible))
        return true;
    Dialogs::error(parent, QStringLiteral("Dikkat!!!"), QStringLiteral("Bu ekranı kullanma yetkiniz yok!"));
    return false;
}

template <typename Window> WindowFactory factory()
{
    return [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        return mayOpen(request, parent) ? new Window(request, parent) : nullptr;
    };
}

} // namespace

void registerTaxfreeWindows()
{
    registerWindow(MenuId::TaxfreeRefundEntry, factory<TTaxfreeInvoicePaymentForm>());
    registerWindow(MenuId::AgencyRefundEntry, factory<TTaxfreeInvoiceAgencyPaymentForm>());
}
