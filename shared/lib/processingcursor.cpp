// The busy-pointer scope and its process-wide hook.
#include "shared/lib/processingcursor.h"

#include <atomic>

namespace sa_processing {

namespace {

std::atomic<BusyPointerHook*> installedHook{nullptr};

}  // namespace

BusyPointerHook* installBusyPointerHook(BusyPointerHook* hook) noexcept
{
    return installedHook.exchange(hook);
}

}  // namespace sa_processing

// The scope keeps the hook it started with, so the pointer goes back through the same host even
// when another hook is installed meanwhile.
CProcessingCursor::CProcessingCursor() noexcept : hook_(sa_processing::installedHook.load())
{
    if (hook_ != nullptr) {
        previous_ = hook_->showBusy();
    }
}

CProcessingCursor::~CProcessingCursor()
{
    if (hook_ != nullptr) {
        hook_->restore(previous_);
    }
}
