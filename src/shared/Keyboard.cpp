#include "Keyboard.h"

#include "platform/KeyboardState.h"

void SetCapsLock(bool On)
{
    const std::optional<bool> current = KeyboardState::capsLock();
    if (current && *current != On)
        KeyboardState::setCapsLock(On);
}
