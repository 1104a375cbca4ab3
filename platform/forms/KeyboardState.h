// The lock keys the status bar shows: Caps Lock and Num Lock as the system reports them, and the
// program's own insert/overwrite flag that the Insert key toggles.
#pragma once

#include <optional>

namespace platform::forms {

class KeyboardState {
public:
    KeyboardState() = delete;

    // std::nullopt when the windowing system does not say (offscreen, Wayland).
    static std::optional<bool> capsLock();
    static std::optional<bool> numLock();

    // Makes capsLock() and numLock() answer these values until clearForTests().
    static void setForTests(std::optional<bool> caps, std::optional<bool> num);
    static void clearForTests();

    // Off when the program starts.
    static bool insertMode();
    static void toggleInsert();
    static void setInsertMode(bool on);
};

}  // namespace platform::forms
