/*
 * Reads the Caps Lock state from the X server's keyboard extension when the build has X11 support
 * and Qt runs on the xcb platform, and gives an empty optional in every other case. It never
 * writes keyboard state.
 */
#include "KeyboardState.h"

#include <QGuiApplication>

#ifdef QELT_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/keysym.h>
#include <X11/Xlib.h>
#endif

namespace {

#ifdef QELT_HAVE_X11
Display *x11Display()
{
    // Other Qt platforms have no X display, so the state stays unknown.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *app = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return app ? app->display() : nullptr;
}

// The modifier bit that the server maps to Caps Lock (normally LockMask).
unsigned int capsLockMask(Display *display)
{
    // A zero result means no modifier is bound to Caps Lock, so the core lock bit is used.
    const unsigned int mask = XkbKeysymToModifiers(display, XK_Caps_Lock);
    return mask ? mask : LockMask;
}
#endif

} // namespace

namespace KeyboardState {

std::optional<bool> capsLock()
{
#ifdef QELT_HAVE_X11
    if (Display *display = x11Display()) {
        XkbStateRec state{};
        // The locked modifiers hold the toggled state, so this stays true after the key is
        // released.
        if (XkbGetState(display, XkbUseCoreKbd, &state) == Success)
            return (state.locked_mods & capsLockMask(display)) != 0;
    }
#endif
    return std::nullopt;
}

} // namespace KeyboardState
