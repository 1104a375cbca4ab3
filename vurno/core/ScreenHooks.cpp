// The screen hooks.
#include "vurno/core/ScreenHooks.h"

#include "platform/forms/FormRegistry.h"
#include "vurno/core/PendingScreen.h"

#include <utility>

namespace vurno {

namespace {
std::function<void()>& weighingOpener()
{
    static std::function<void()> opener;
    return opener;
}
}  // namespace

void setWeighingScreenOpener(std::function<void()> opener)
{
    weighingOpener() = std::move(opener);
}

void openWeighingScreen()
{
    // A copy: opening may replace the hook.
    if (const std::function<void()> open = weighingOpener()) {
        open();
        return;
    }
    platform::forms::FormRegistry::show<PendingScreen<Screen::WeighingEntry>>();
}

}  // namespace vurno
