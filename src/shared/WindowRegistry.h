#pragma once

// How the main window finds the window of a menu item. Each window library
// has a registration function (registerListWindows(), …) that main() calls;
// there is no self-registration, which static libraries would drop.

#include <QString>
#include <functional>

class QWidget;

// What a window is told when its menu item opens it: the menu ID (its tag and
// rights key) and, after the company-and-shop choice, for whom it works.
struct WindowRequest
{
    int menuId = -1;
    bool IsEmulated = false; // a company (and shop) was chosen for the window
    QString EmulatedCustomerId;
    QString EmulatedCustomerName;
    QString EmulatedShopId;
    QString EmulatedShopName;
    QString RecordId; // a record the window opens at once (an invoice from an approval list)
};

// Creates the window, unshown. A QDialog is shown modally by the main window
// and deleted afterwards; any other widget becomes an MDI child.
using WindowFactory = std::function<QWidget *(const WindowRequest &request, QWidget *parent)>;

// A later registration for the same menu ID replaces the earlier one.
void registerWindow(int menuId, WindowFactory factory);
void unregisterWindow(int menuId);
bool hasWindow(int menuId);
// nullptr when no window is registered for the request's menu ID.
QWidget *createWindow(const WindowRequest &request, QWidget *parent);
