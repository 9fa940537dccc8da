#include "Handlers.h"

bool RequestContext::hasRight(int menuId, RightKind kind) const
{
    if (menuId < 0 || menuId >= kMenuIdCount)
        return false;
    if (caller.userType == 1) // system administrators hold every right
        return true;
    return menuId < caller.rights.size() && (caller.rights.at(menuId) & rightBit(kind)) != 0;
}

bool RequestContext::hasRightFor(int menuId, OperationWord word) const
{
    return hasRight(menuId, rightForOperation(word));
}
