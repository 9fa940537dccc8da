#include "MasterDataWindows.h"

#include "TCustomerDefForm.h"
#include "TForm_CustomerShopDef.h"
#include "TForm_ProductDef.h"
#include "TForm_UserGroupRights.h"
#include "TForm_VatoffProductDef.h"
#include "TForm_XDefinition.h"
#include "TUserDefForm.h"
#include "TUsersGroupDefForm.h"
#include "TxDefinitionSafeRightsForm.h"
#include "WindowRegistry.h"

namespace {

template <typename Window> void registerPlain(int menuId)
{
    registerWindow(menuId, [](const WindowRequest &request, QWidget *parent) -> QWidget * {
        return new Window(request, parent);
    });
}

} // namespace

void registerMasterDataWindows()
{
    // One definition window for every menu item that keeps a definition kind.
    for (const MenuRightEntry &entry : menuRightEntries()) {
        const int kind = definitionKindForMenu(entry.id);
        if (kind < 0)
            continue;
        registerWindow(entry.id, [kind](const WindowRequest &request, QWidget *parent) -> QWidget * {
            return new TForm_XDefinition(request, kind, parent);
        });
    }
    registerPlain<TxDefinitionSafeRightsForm>(MenuId::AgencySafeRights);
    registerPlain<TUserDefForm>(MenuId::Users);
    registerPlain<TUsersGroupDefForm>(MenuId::UserGroups);
    registerPlain<TForm_UserGroupRights>(MenuId::UserGroupRights);
    registerPlain<TCustomerDefForm>(MenuId::Customers);
    // The main window has asked for the company the shops belong to.
    registerPlain<TForm_CustomerShopDef>(MenuId::CustomerShops);
    registerPlain<TForm_ProductDef>(MenuId::OFTProducts);
    // Emulated when the main window asked the user for a company.
    registerPlain<TForm_VatoffProductDef>(MenuId::VatoffProducts);
}
