// ServerModule: the lock count of one component library. Its objects and the LockServer calls of
// its class factories count on it, and DllCanUnloadNow answers from it.
#pragma once

#include <atomic>

#include "platform/com/ComApi.h"
#include "platform/com/Hresult.h"

namespace platform::com {

// A library whose first lock must do more (load its resources) derives and extends lock().
class PLATFORM_COM_API ServerModule {
public:
    ServerModule() = default;
    virtual ~ServerModule() = default;
    ServerModule(const ServerModule&) = delete;
    ServerModule& operator=(const ServerModule&) = delete;

    // Both return the new count.
    virtual long lock() noexcept;
    // An unlock without a lock leaves the count at 0 rather than hiding a later real lock.
    virtual long unlock() noexcept;
    long lockCount() const noexcept;

    // S_FALSE while anything holds a lock, S_OK otherwise.
    HRESULT canUnloadNow() const noexcept { return lockCount() > 0 ? S_FALSE : S_OK; }

private:
    // Only the value is shared, nothing is published through it: relaxed ordering is enough.
    std::atomic<long> count_{0};
};

// Holds one lock on a module for the lifetime of the object that owns it, so an object of the
// library keeps it loaded from construction to destruction.
class ModuleLock {
public:
    explicit ModuleLock(ServerModule& module) noexcept : module_(module) { module_.lock(); }
    ~ModuleLock() { module_.unlock(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;

private:
    ServerModule& module_;
};

}  // namespace platform::com
