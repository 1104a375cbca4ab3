// The screen registry.
#include "vurno/core/ScreenRegistry.h"

#include "vurno/core/PendingScreen.h"

#include <array>
#include <utility>

namespace vurno {

namespace {

// Keeps one opener per screen in a table indexed by the screen's enumeration value. Registering
// replaces the slot, and opening runs it or falls back to the notice window when it is empty.
constexpr std::size_t kScreenCount = std::size(kScreens);
constexpr bool screensInOrder()
{
    for (std::size_t i = 0; i < kScreenCount; ++i)
        if (static_cast<std::size_t>(kScreens[i]) != i)
            return false;
    // YearEnd has to stay the last enumerator: its value 11 plus 1 must equal the twelve entries.
    return static_cast<std::size_t>(Screen::YearEnd) + 1 == kScreenCount;
}
static_assert(screensInOrder(), "kScreens names every screen once, in the enumeration's order");

std::array<ScreenOpener, kScreenCount>& openers()
{
    static std::array<ScreenOpener, kScreenCount> table;
    return table;
}

}  // namespace

void registerScreen(Screen screen, ScreenOpener opener)
{
    // at() throws std::out_of_range for a value outside the enumeration instead of writing past
    // the table.
    openers().at(static_cast<std::size_t>(screen)) = std::move(opener);
}

void openScreen(Screen screen, platform::forms::Form* caller)
{
    // A copy: opening may register again.
    if (const ScreenOpener open = openers().at(static_cast<std::size_t>(screen))) {
        open(caller);
        return;
    }
    openPendingScreen(screen, caller);
}

}  // namespace vurno
