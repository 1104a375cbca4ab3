// CProcessingCursor: shows the busy pointer for as long as a scope runs (a batch being fetched)
// and puts the pointer that was current back on every way out. The pointer is the host's: a
// process-wide hook installed by whoever draws one. Without a hook, as here where no window
// system runs, the scope does nothing.
#pragma once

namespace sa_processing {

// What a host that shows pointers installs.
class BusyPointerHook {
public:
    virtual ~BusyPointerHook() = default;
    // Makes the busy pointer current and answers the pointer that was current.
    virtual long showBusy() noexcept = 0;
    // Makes previous current again.
    virtual void restore(long previous) noexcept = 0;
};

// Installs hook for the whole process (null: none) and answers the one installed before. The
// hook must outlive every scope opened while it is installed.
BusyPointerHook* installBusyPointerHook(BusyPointerHook* hook) noexcept;

}  // namespace sa_processing

class CProcessingCursor final {
public:
    CProcessingCursor() noexcept;
    ~CProcessingCursor();
    CProcessingCursor(const CProcessingCursor&) = delete;
    CProcessingCursor& operator=(const CProcessingCursor&) = delete;

private:
    sa_processing::BusyPointerHook* hook_;  // the hook that showed the pointer, null for none
    long previous_ = 0;
};
