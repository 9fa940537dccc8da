#pragma once

#include <QString>
#include <functional>

class TForm_Main;

// What the main window knows when a menu item asks for its window: the menu
// ID (the window's tag and rights key) and, after the company-and-shop choice,
// the company and shop the user chose to work for.
struct MenuWindowRequest
{
    int menuId = -1;
    bool IsEmulated = false; // a company (and shop) was chosen for the window
    QString EmulatedCustomerId;
    QString EmulatedCustomerName;
    QString EmulatedShopId;
    QString EmulatedShopName;
};

// Opens the window of one menu item: creates it owned by the main window,
// gives it the menu ID as its tag and shows it (modeless as an MDI child via
// TForm_Main::addChildWindow, or modal).
using MenuWindowFactory = std::function<void(TForm_Main &main, const MenuWindowRequest &request)>;

// Window modules register themselves here; the main window's menu finds them
// by menu ID. A later registration for the same ID replaces the earlier one.
void registerMenuWindow(int menuId, MenuWindowFactory factory);
void unregisterMenuWindow(int menuId);
bool hasMenuWindow(int menuId);
const MenuWindowFactory *menuWindowFactory(int menuId);
