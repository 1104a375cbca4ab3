// Lock key state: from XKB when the program runs on X11, from a test override when one is set.
#include "platform/forms/KeyboardState.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// Xlib's headers define macros (None, Bool, Status) that clash with Qt's names: they come last.
#include <X11/XKBlib.h>

namespace platform::forms {

namespace {

struct State {
    bool overridden = false;
    std::optional<bool> caps;
    std::optional<bool> num;
    bool insert = false;
};

State& state()
{
    static State instance;
    return instance;
}

}  // namespace

namespace {

// Qt gives no portable way to read lock keys. On X11 the keyboard's named indicators say it;
// elsewhere (offscreen, Wayland) the state is unknown.
std::optional<bool> x11Indicator(const char* name)
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    const Atom indicator = XInternAtom(display, name, True);
    Bool on = False;
    if (indicator == 0 || !XkbGetNamedIndicator(display, indicator, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on == True;
}

}  // namespace

std::optional<bool> KeyboardState::capsLock()
{
    return state().overridden ? state().caps : x11Indicator("Caps Lock");
}

std::optional<bool> KeyboardState::numLock()
{
    return state().overridden ? state().num : x11Indicator("Num Lock");
}

void KeyboardState::setForTests(std::optional<bool> caps, std::optional<bool> num)
{
    state().overridden = true;
    state().caps = caps;
    state().num = num;
}

void KeyboardState::clearForTests()
{
    state().overridden = false;
    state().caps.reset();
    state().num.reset();
}

bool KeyboardState::insertMode()
{
    return state().insert;
}

void KeyboardState::toggleInsert()
{
    state().insert = !state().insert;
}

void KeyboardState::setInsertMode(bool on)
{
    state().insert = on;
}

}  // namespace platform::forms
