#include "Keyboard.h"

#include "platform/KeyboardState.h"

namespace {

bool g_dataCapitals = false;
std::optional<bool> g_foundAtStart;

} // namespace

void SetCapsLock(bool On)
{
    const std::optional<bool> current = KeyboardState::capsLock();
    if (current && *current != On)
        KeyboardState::setCapsLock(On);
}

void SetDataCapitals(bool On)
{
    g_dataCapitals = On;
    if (On)
        SetCapsLock(true);
}

bool DataCapitalsWanted()
{
    return g_dataCapitals;
}

void RememberKeyboardState()
{
    g_foundAtStart = KeyboardState::capsLock();
}

void RestoreKeyboardState()
{
    g_dataCapitals = false;
    if (g_foundAtStart)
        SetCapsLock(*g_foundAtStart);
}

bool CapsLockIsOn()
{
    return KeyboardState::capsLock().value_or(false);
}
