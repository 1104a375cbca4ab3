// CResComModule: the one module object of the controller library, alive from the library's load to
// its unload. Every object of the library holds a lock on it from construction to destruction;
// the first lock loads the resource module of the user's language, and the first DllCanUnloadNow
// that finds no lock unloads it again (a later object loads it anew).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/com/Hresult.h"
#include "platform/com/ServerModule.h"

class CResComModule : public platform::com::ServerModule {
public:
    CResComModule() = default;
    ~CResComModule() override = default;

    // Lock: count up; on the first lock of a load cycle (or after an unload) load the resources.
    long lock() noexcept override;
    long unlock() noexcept override;

    // The second use counter with its first-user and last-user hooks; both return the new count.
    long CountUp() noexcept;
    long CountDown() noexcept;

    // S_FALSE while an object or LockServer holds a lock; otherwise unloads the resources (when
    // loaded) and answers S_OK.
    HRESULT DllCanUnloadNow() noexcept;

    bool resourcesLoaded() const noexcept { return resourcesLoaded_.load(std::memory_order_acquire); }
    // How many times the resources were loaded: one per load/unload cycle.
    std::uint64_t resourceLoadCount() const noexcept { return loadCount_.load(std::memory_order_relaxed); }
    // The library's own file, read when the resources load.
    std::string moduleFileName() const;

protected:
    virtual void LoadResources();
    virtual void UnloadResources();
    virtual void OnFirstUser() {}
    virtual void OnLastUser() {}

private:
    mutable std::recursive_mutex moduleLock_;  // guards loading, unloading and the hooks
    std::atomic<bool> resourcesLoaded_{false};
    std::atomic<std::uint64_t> loadCount_{0};
    std::atomic<long> users_{0};
    std::atomic<bool> firstUserCalled_{false};
    std::string moduleFileName_;
};

// The library's module object.
CResComModule& _Module();
