// The class objects and registration of a component library.
#include "platform/com/ObjectMap.h"

#include <mutex>
#include <new>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"

namespace platform::com {

namespace {

// One factory type for every class of every map: the class is the creation function it holds,
// so no factory code is generated per class.
class MapClassFactory final : public ComObject<MapClassFactory, IClassFactory> {
public:
    MapClassFactory(CreateInstanceFunction create, ServerModule& module) : create_(create), module_(module) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        // The out pointer is already null here, so a create_ that fails without writing to it
        // still hands the caller null.
        return create_(outer, riid, ppv);
    }

    HRESULT LockServer(BOOL lock) override
    {
        // Any nonzero BOOL locks. The factory keeps no count of its own, so locks taken through
        // different factories add up in the one module_.
        if (lock != FALSE) {
            module_.lock();
        } else {
            module_.unlock();
        }
        return S_OK;
    }

private:
    CreateInstanceFunction create_;
    // Held by reference, so the module must outlive every factory a client still holds.
    ServerModule& module_;
};

}  // namespace

// The mutex guards the slots of made, which getClassObject reads and fills from any thread.
struct ObjectMap::Factories {
    std::mutex mutex;
    std::vector<ComPtr<IUnknown>> made;  // one slot per entry, filled on first request
};

ObjectMap::ObjectMap(std::span<const ObjectMapEntry> entries, ServerModule& module)
    : entries_(entries), module_(module), factories_(std::make_unique<Factories>())
{
    // Sized once and not resized afterwards, so slot i belongs to entries_[i] for the life of the
    // map.
    factories_->made.resize(entries_.size());
}

// Defined here because unique_ptr can delete Factories only where that type is complete.
ObjectMap::~ObjectMap() = default;

HRESULT ObjectMap::getClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    // The first entry with the CLSID decides: a later duplicate is not reached, even when the
    // first has a null create.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].registration.clsid != clsid) {
            continue;
        }
        if (entries_[i].create == nullptr) {
            return CLASS_E_CLASSNOTAVAILABLE;  // registered ahead of the class being served
        }
        ComPtr<IUnknown> factory;
        {
            // The lock spans both the test and the creation; otherwise two threads asking first at
            // the same moment could each make a factory and get different class objects.
            std::lock_guard guard(factories_->mutex);
            if (!factories_->made[i]) {
                if (HRESULT hr = MapClassFactory::Create(nullptr, IID_IUnknown, factories_->made[i].putVoid(),
                                                         entries_[i].create, module_);
                    FAILED(hr)) {
                    return hr;
                }
            }
            // The copy takes its own reference under the lock, so QueryInterface can run after the
            // mutex is released.
            factory = factories_->made[i];
        }
        return factory->QueryInterface(riid, ppv);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ObjectMap::registerServer(const std::string& libraryPath) noexcept
{
    // Opening the process's store on first use allocates: inside the guard like the rest.
    try {
        // The overload called here has its own guard; this one catches what defaultRegistry()
        // throws, since an exception leaving a noexcept function would end the process.
        return registerServer(::com::registry::defaultRegistry(), libraryPath);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ObjectMap::registerServer(::com::registry::RegistryStore& store, const std::string& libraryPath) noexcept
{
    try {
        return registerClasses(store, registeredClasses(), libraryPath);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ObjectMap::unregisterServer() noexcept
{
    try {
        return unregisterServer(::com::registry::defaultRegistry());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

HRESULT ObjectMap::unregisterServer(::com::registry::RegistryStore& store) noexcept
{
    try {
        return unregisterClasses(store, registeredClasses());
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

std::vector<const ClassRegistration*> ObjectMap::registeredClasses() const
{
    std::vector<const ClassRegistration*> registered;
    // Bound by reference because the address of the registration is kept: a pointer into a loop
    // copy would dangle. The result is valid as long as the entry table.
    for (const ObjectMapEntry& entry : entries_) {
        if (entry.registered) {
            registered.push_back(&entry.registration);
        }
    }
    return registered;
}

}  // namespace platform::com
