#include "Handlers.h"

namespace {

quint8 bitFor(char kind)
{
    switch (kind) {
    case 'V': return RightVisible;
    case 'A': return RightAppend;
    case 'U': return RightUpdate;
    case 'D': return RightDelete;
    case 'P': return RightPrint;
    case 'L': return RightLookup;
    default: return 0;
    }
}

} // namespace

bool RequestContext::hasRight(int menuId, char kind) const
{
    const quint8 bit = bitFor(kind);
    if (bit == 0 || menuId < 0 || menuId >= kMenuIdCount)
        return false;
    if (caller.userType == 1) // system administrators hold every right
        return true;
    return menuId < caller.rights.size() && (caller.rights.at(menuId) & bit) != 0;
}

bool RequestContext::hasRightFor(int menuId, const QString &operation) const
{
    if (operation == QLatin1String("S"))
        return hasRight(menuId, 'A');
    if (operation == QLatin1String("U"))
        return hasRight(menuId, 'U');
    if (operation == QLatin1String("D"))
        return hasRight(menuId, 'D');
    return false;
}
