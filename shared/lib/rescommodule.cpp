// The module object: its locks, the resource module's load and unload, the user hooks.
#include "shared/lib/rescommodule.h"

#include "platform/com/ClassRegistration.h"
#include "shared/lib/res_util.h"

long CResComModule::lock() noexcept
{
    // The count goes up by a seq_cst read-modify-write (ServerModule::lock) and the flag is read
    // seq_cst after it. That pairs with the fence in DllCanUnloadNow, which clears the flag before
    // it looks at the count: were the flag read before the clear, this lock would stand before the
    // fence in the single order of seq_cst operations, and the count read after the fence would
    // see it. So either that unload sees this lock and keeps the resources, or this lock sees the
    // flag cleared and waits below for the unload to finish. No fence of its own: the locked add
    // already is one, and every object of the library pays for this path. The seq_cst read also
    // acquires the release in LoadResources: who sees the flag sees the loaded module.
    const long count = ServerModule::lock();
    if (resourcesLoaded_.load(std::memory_order_seq_cst)) {
        return count;
    }
    std::lock_guard guard(moduleLock_);
    if (!resourcesLoaded_.load(std::memory_order_relaxed)) {
        try {
            LoadResources();
        } catch (...) {
            // Without a resource module the texts come from the library's own table.
        }
    }
    return count;
}

long CResComModule::unlock() noexcept
{
    return ServerModule::unlock();
}

long CResComModule::CountUp() noexcept
{
    const long count = users_.fetch_add(1, std::memory_order_acq_rel) + 1;
    std::lock_guard guard(moduleLock_);
    if (!firstUserCalled_.load(std::memory_order_relaxed)) {
        OnFirstUser();
        firstUserCalled_.store(true, std::memory_order_relaxed);
    }
    return count;
}

long CResComModule::CountDown() noexcept
{
    const long count = users_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0 && firstUserCalled_.load(std::memory_order_relaxed)) {
        std::lock_guard guard(moduleLock_);
        if (users_.load(std::memory_order_acquire) == 0 && firstUserCalled_.load(std::memory_order_relaxed)) {
            OnLastUser();
            firstUserCalled_.store(false, std::memory_order_relaxed);
        }
    }
    return count;
}

HRESULT CResComModule::DllCanUnloadNow() noexcept
{
    if (lockCount() > 0) {
        return S_FALSE;
    }
    std::lock_guard guard(moduleLock_);
    if (resourcesLoaded_.load(std::memory_order_relaxed)) {
        // The flag goes first, so a lock taken from here on waits for the module lock instead of
        // trusting resources about to be freed; the count is then checked again, and an object
        // made meanwhile keeps them.
        resourcesLoaded_.store(false, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (lockCount() > 0) {
            resourcesLoaded_.store(true, std::memory_order_release);
            return S_FALSE;
        }
        try {
            UnloadResources();
        } catch (...) {
        }
    }
    return lockCount() > 0 ? S_FALSE : S_OK;
}

std::string CResComModule::moduleFileName() const
{
    std::lock_guard guard(moduleLock_);
    return moduleFileName_;
}

void CResComModule::LoadResources()
{
    // The manager hands the module out under shared ownership, so a thread still reading a text
    // from it keeps it loaded across an unload.
    _res_util::LoadDefaultResourceModule();
    moduleFileName_ = platform::com::modulePathOf(reinterpret_cast<const void*>(&_Module));
    loadCount_.fetch_add(1, std::memory_order_relaxed);
    resourcesLoaded_.store(true, std::memory_order_release);
}

void CResComModule::UnloadResources()
{
    _res_util::UnloadDefaultResourceModule();
    resourcesLoaded_.store(false, std::memory_order_release);
}

CResComModule& _Module()
{
    static CResComModule module;
    return module;
}
