/*
 * Maps menu IDs to window factories in a function-local static hash, and checks the user's visible
 * right before a menu window opens.
 */
#include "WindowRegistry.h"

#include "TUserSession.h"
#include "widgets/Dialogs.h"

#include <QHash>

namespace {

QHash<int, WindowFactory> &factories()
{
    static QHash<int, WindowFactory> map;
    return map;
}

} // namespace

void registerWindow(int menuId, WindowFactory factory)
{
    factories().insert(menuId, std::move(factory));
}

void unregisterWindow(int menuId)
{
    factories().remove(menuId);
}

bool hasWindow(int menuId)
{
    return factories().contains(menuId);
}

QWidget *createWindow(const WindowRequest &request, QWidget *parent)
{
    const auto found = factories().constFind(request.menuId);
    // An unknown ID gives nullptr without calling any factory.
    return found == factories().constEnd() ? nullptr : (*found)(request, parent);
}

bool userMayOpen(int menuId, QWidget *parent)
{
    const TUserSession *session = UserSession();
    // With no session, the right counts as missing and the refusal box is shown.
    if (session && session->hasRight(menuId, RightKind::Visible))
        return true;
    Dialogs::error(parent, QStringLiteral("Dikkat!!!"), RightRefusalText(RightKind::Visible));
    return false;
}
