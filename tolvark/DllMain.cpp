// The library's four exports and the work its load hook does: the localised "True" and "False"
// texts for text-to-Boolean conversion, and the error log's set-up from the registry options.
#include <new>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ObjectMap.h"
#include "shared/lib/log_sa_error.h"
#include "shared/lib/rescommodule.h"
#include "shared/lib/variantutil.h"
#include "tolvark/TolvarkClasses.h"

namespace {

// No C++ exception may leave the library through an export: a failed allocation while the class
// table, its factories or the library's path are built is answered as E_OUTOFMEMORY.
template <typename Work>
HRESULT guarded(Work&& work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

platform::com::ObjectMap& objectMap()
{
    static platform::com::ObjectMap map(tolvark::objectMapEntries(), _Module());
    return map;
}

__attribute__((constructor)) void onLibraryLoad()
{
    variantutil::SetBoolTextIds(4127, 4128);
    log_sa_error::errorLogger().setUp();
}

}  // namespace

COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (ppv != nullptr) {
        *ppv = nullptr;
    }
    return guarded([&] { return objectMap().getClassObject(clsid, riid, ppv); });
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return _Module().DllCanUnloadNow();
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return guarded([] {
        // InprocServer32 must name this library wherever it was installed, so ask the loader.
        const std::string path = platform::com::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        return path.empty() ? E_UNEXPECTED : objectMap().registerServer(path);
    });
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return guarded([] { return objectMap().unregisterServer(); });
}
