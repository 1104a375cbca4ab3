// The start-up hook.
#include "vurno/core/StartUpHooks.h"

#include <utility>

namespace vurno {

namespace {
std::function<void()>& startUpHook()
{
    static std::function<void()> hook;
    return hook;
}
}  // namespace

void setStartUpHook(std::function<void()> hook)
{
    startUpHook() = std::move(hook);
}

void runStartUpHook()
{
    // A copy: the work may replace the hook.
    if (const std::function<void()> hook = startUpHook())
        hook();
}

}  // namespace vurno
