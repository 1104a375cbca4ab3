// Class activation through the class table and the registry.
#include "platform/com/Activation.h"

#include <dlfcn.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

#include "platform/com/ClassTable.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Interfaces.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/Utf.h"

namespace platform::com {

namespace {

using ::com::registry::RegistryError;
using ::com::registry::RegistryStore;
using ::com::registry::RegistryValue;
using ::com::registry::RegistryValueType;

std::string clsidKey(REFCLSID clsid)
{
    return "HKEY_CLASSES_ROOT\\CLSID\\" + formatGuidUtf8(clsid);
}

// The default text value of a key. A missing key or value is `missing`; a store that cannot be
// read is REGDB_E_READREGDB, so a broken registry is not mistaken for an unregistered class.
HRESULT readDefaultText(RegistryStore& store, const std::string& keyPath, HRESULT missing, std::string& text)
{
    text.clear();
    RegistryValue value;
    switch (store.queryValue(keyPath, "", value)) {
        case RegistryError::Ok:
            break;
        case RegistryError::NotFound:
        case RegistryError::InvalidArgument:
            return missing;
        default:
            return REGDB_E_READREGDB;
    }
    if ((value.type != RegistryValueType::String && value.type != RegistryValueType::ExpandString) ||
        value.text.empty()) {
        return missing;
    }
    text = std::move(value.text);
    return S_OK;
}

// What one CLSID resolved to last time: the library path, the class object, and the store and
// generation the path was read at. While the store's generation is unchanged (nothing was written
// and the file's change stamp did not move) the class object is used without reading the path
// again; otherwise the path is read, and the class object kept only while the path is unchanged.
struct ResolvedClass {
    std::string libraryPath;
    ComPtr<IUnknown> classObject;
    const RegistryStore* store = nullptr;
    std::uint64_t generation = 0;
};

class ResolvedClasses {
public:
    ComPtr<IUnknown> findCurrent(REFCLSID clsid, const RegistryStore& store, std::uint64_t generation)
    {
        std::lock_guard guard(mutex_);
        auto found = classes_.find(clsid);
        if (found == classes_.end() || found->second.store != &store || found->second.generation != generation) {
            return nullptr;
        }
        return found->second.classObject;
    }
    ComPtr<IUnknown> find(REFCLSID clsid, const RegistryStore& store, std::uint64_t generation, const std::string& path)
    {
        std::lock_guard guard(mutex_);
        auto found = classes_.find(clsid);
        if (found == classes_.end() || found->second.libraryPath != path) {
            return nullptr;
        }
        found->second.store = &store;
        found->second.generation = generation;
        return found->second.classObject;
    }
    void remember(REFCLSID clsid, const RegistryStore& store, std::uint64_t generation, std::string path,
                  ComPtr<IUnknown> classObject)
    {
        ComPtr<IUnknown> replaced;
        std::lock_guard guard(mutex_);
        ResolvedClass& slot = classes_[clsid];
        replaced = std::exchange(slot.classObject, std::move(classObject));
        slot.libraryPath = std::move(path);
        slot.store = &store;
        slot.generation = generation;
    }

private:
    std::mutex mutex_;
    std::map<CLSID, ResolvedClass> classes_;
};

// The last classes this thread resolved, each with the store and generation it was found at, so
// a thread that keeps making the same few classes finds them without the shared cache's lock. An
// entry counts only while its store's generation is unchanged, the same rule as the shared cache
// (which it copies), so a registration seen there is seen here. The references are released when
// the thread ends; the libraries behind them stay loaded.
class ThreadResolvedClasses {
public:
    // Borrowed, not counted: the entry holds its reference until this thread resolves another class,
    // which it cannot do while it queries the one found. A counted copy was two of the four atomic
    // steps a creation spends on its class object.
    IUnknown* find(REFCLSID clsid, const RegistryStore& store, std::uint64_t generation) const noexcept
    {
        for (const Entry& entry : entries_) {
            if (entry.generation == generation && entry.store == &store && entry.clsid == clsid) {
                return entry.classObject.get();
            }
        }
        return nullptr;
    }
    void remember(REFCLSID clsid, const RegistryStore& store, std::uint64_t generation,
                  ComPtr<IUnknown> classObject) noexcept
    {
        Entry& slot = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        slot.clsid = clsid;
        slot.store = &store;
        slot.generation = generation;
        slot.classObject = std::move(classObject);
    }

private:
    struct Entry {
        CLSID clsid{};
        const RegistryStore* store = nullptr;
        std::uint64_t generation = 0;  // an empty entry names no store, so it matches nothing
        ComPtr<IUnknown> classObject;
    };
    std::array<Entry, 4> entries_{};
    std::size_t next_ = 0;
};

thread_local ThreadResolvedClasses threadResolvedClasses;

ResolvedClasses& resolvedClasses()
{
    // Never destroyed: the class objects belong to libraries that stay loaded, whose own statics
    // may already be gone when this library's statics are destroyed at exit.
    static ResolvedClasses* cache = new ResolvedClasses;
    return *cache;
}

// How long a resolved class is trusted before the registry file's change stamp is looked at again.
// A stat() costs a microsecond or more on some systems, several times the creation of an object;
// registrations by this process count at once, another process's within this time.
constexpr std::chrono::milliseconds classCacheRecheck{50};

HRESULT loadClassObject(REFCLSID clsid, const RegistryStore& store, std::uint64_t generation, const std::string& path,
                        REFIID riid, void** ppv)
{
    // RTLD_NODELETE: objects and class objects of the library may live until the process ends.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    void* symbol = ::dlsym(library, "DllGetClassObject");
    if (symbol == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    DllGetClassObjectFunction entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));

    *ppv = nullptr;
    HRESULT hr = entry(clsid, riid, ppv);
    if (FAILED(hr)) {
        *ppv = nullptr;  // a library that leaves rubbish behind must not reach the caller
        return hr;
    }
    if (*ppv == nullptr) {
        return E_UNEXPECTED;
    }
    ComPtr<IUnknown> identity;
    if (SUCCEEDED(static_cast<IUnknown*>(*ppv)->QueryInterface(IID_IUnknown, identity.putVoid()))) {
        // The cache only saves the next lookup: a class object it has no room for is still handed
        // out, never leaked behind an exception.
        try {
            resolvedClasses().remember(clsid, store, generation, path, std::move(identity));
        } catch (const std::bad_alloc&) {
        }
    }
    return hr;
}

HRESULT resolveClassObject(RegistryStore& store, REFCLSID clsid, REFIID riid, void** ppv)
{
    // Read before the path: a change in between leaves an older generation behind, which only
    // makes the next call look again.
    const std::uint64_t generation = store.generation(classCacheRecheck);
    ThreadResolvedClasses& recent = threadResolvedClasses;
    if (IUnknown* const cached = recent.find(clsid, store, generation)) {
        return cached->QueryInterface(riid, ppv);
    }
    if (ComPtr<IUnknown> cached = resolvedClasses().findCurrent(clsid, store, generation)) {
        recent.remember(clsid, store, generation, cached);
        return cached->QueryInterface(riid, ppv);
    }
    std::string path;
    if (HRESULT hr = readDefaultText(store, clsidKey(clsid) + "\\InprocServer32", REGDB_E_CLASSNOTREG, path);
        FAILED(hr)) {
        return hr;
    }
    if (ComPtr<IUnknown> cached = resolvedClasses().find(clsid, store, generation, path)) {
        return cached->QueryInterface(riid, ppv);
    }
    return loadClassObject(clsid, store, generation, path, riid, ppv);
}

}  // namespace

HRESULT getClassObject(RegistryStore& store, REFCLSID clsid, DWORD clsctx, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if ((clsctx & CLSCTX_INPROC_SERVER) == 0) {
        // Only in-process servers exist here, so no other kind can be registered.
        return REGDB_E_CLASSNOTREG;
    }
    // The class table (made on first use), key names and the cache allocate; the entry points
    // above must not throw.
    try {
        if (HRESULT hr = classTable().getClassObject(clsid, riid, ppv); hr != REGDB_E_CLASSNOTREG) {
            return hr;
        }
        return resolveClassObject(store, clsid, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT createInstance(RegistryStore& store, REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    if (HRESULT hr = getClassObject(store, clsid, clsctx, IID_IClassFactory, factory.putVoid()); FAILED(hr)) {
        return hr;
    }
    HRESULT hr = factory->CreateInstance(outer, riid, ppv);
    if (FAILED(hr)) {
        *ppv = nullptr;
    }
    return hr;
}

HRESULT clsidFromProgId(RegistryStore& store, const char16_t* progId, CLSID* clsid)
{
    if (clsid == nullptr) {
        return E_POINTER;
    }
    *clsid = CLSID_NULL;
    if (progId == nullptr) {
        return E_INVALIDARG;
    }
    const std::string name = utf16ToUtf8(progId);
    // A ProgID is one key name: empty or with a separator it can name no registered class.
    if (name.empty() || name.find('\\') != std::string::npos) {
        return CO_E_CLASSSTRING;
    }
    const std::string progIdKey = "HKEY_CLASSES_ROOT\\" + name;
    if (!store.keyExists(progIdKey)) {
        return CO_E_CLASSSTRING;
    }
    std::string text;
    if (HRESULT hr = readDefaultText(store, progIdKey + "\\CLSID", REGDB_E_CLASSNOTREG, text); FAILED(hr)) {
        return hr;
    }
    CLSID parsed{};
    if (FAILED(CLSIDFromString(utf8ToUtf16(text).c_str(), &parsed))) {
        return REGDB_E_CLASSNOTREG;
    }
    *clsid = parsed;
    return S_OK;
}

HRESULT progIdFromClsid(RegistryStore& store, REFCLSID clsid, char16_t** progId)
{
    if (progId == nullptr) {
        return E_POINTER;
    }
    *progId = nullptr;
    std::string text;
    if (HRESULT hr = readDefaultText(store, clsidKey(clsid) + "\\ProgID", REGDB_E_CLASSNOTREG, text); FAILED(hr)) {
        return hr;
    }
    const std::u16string wide = utf8ToUtf16(text);
    auto* copy = static_cast<char16_t*>(CoTaskMemAlloc((wide.size() + 1) * sizeof(char16_t)));
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    std::memcpy(copy, wide.c_str(), (wide.size() + 1) * sizeof(char16_t));
    *progId = copy;
    return S_OK;
}

}  // namespace platform::com

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* reserved, REFIID riid, void** ppv)
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;
    if (reserved != nullptr) {
        return E_INVALIDARG;
    }
    return platform::com::getClassObject(com::registry::defaultRegistry(), clsid, clsctx, riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv)
{
    return platform::com::createInstance(com::registry::defaultRegistry(), clsid, outer, clsctx, riid, ppv);
}

// Both set their out-parameter to its empty value before anything can throw.
HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid)
{
    try {
        return platform::com::clsidFromProgId(com::registry::defaultRegistry(), progId, clsid);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, char16_t** progId)
{
    try {
        return platform::com::progIdFromClsid(com::registry::defaultRegistry(), clsid, progId);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}
