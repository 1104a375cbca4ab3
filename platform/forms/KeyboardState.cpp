// Lock key state: answers from a test override when one is set; the system is not asked yet.
#include "platform/forms/KeyboardState.h"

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

// Qt gives no portable way to read lock keys; reading them from XKB would tie the layer to X11
// libraries, so the status bar shows them as unknown unless a test sets them.
std::optional<bool> KeyboardState::capsLock()
{
    return state().overridden ? state().caps : std::nullopt;
}

std::optional<bool> KeyboardState::numLock()
{
    return state().overridden ? state().num : std::nullopt;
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
