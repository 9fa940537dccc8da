/*
 * Keeps one process-wide table from menu ID to window factory. Registering inserts or replaces,
 * unregistering drops the entry, and lookup returns a pointer into the table or null.
 */
#include "MenuWindows.h"

#include <QHash>

namespace {

QHash<int, MenuWindowFactory> &registry()
{
    // As a function-local static it is built on first use, whatever the order of static
    // initialisation.
    static QHash<int, MenuWindowFactory> factories;
    return factories;
}

} // namespace

void registerMenuWindow(int menuId, MenuWindowFactory factory)
{
    registry().insert(menuId, std::move(factory));
}

void unregisterMenuWindow(int menuId)
{
    registry().remove(menuId);
}

bool hasMenuWindow(int menuId)
{
    return registry().contains(menuId);
}

const MenuWindowFactory *menuWindowFactory(int menuId)
{
    const auto it = registry().constFind(menuId);
    return it == registry().constEnd() ? nullptr : &it.value();
}
