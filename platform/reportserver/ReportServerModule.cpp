// The report server library's class list and its four entry points. Each class of the library
// adds one line to the object map below; registration and class objects come from the map.
#include "platform/reportserver/ReportServerModule.h"

#include <new>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ObjectMap.h"
#include "platform/reportserver/ResultInfo.h"

namespace platform::reportserver {

com::ServerModule& reportServerModule() noexcept
{
    static com::ServerModule module;
    return module;
}

namespace {

const com::ObjectMapEntry classes[] = {
    {ResultInfo::registration, &ResultInfo::Create},
};

com::ObjectMap& objectMap()
{
    static com::ObjectMap map(classes, reportServerModule());
    return map;
}

}  // namespace

}  // namespace platform::reportserver

using platform::reportserver::objectMap;

COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (ppv != nullptr) {
        *ppv = nullptr;
    }
    // The map is built on first use, and no exception of that may leave the library.
    try {
        return objectMap().getClassObject(clsid, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return objectMap().canUnloadNow();
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    try {
        // InprocServer32 must name this library wherever it was installed, so ask the loader.
        const std::string path = platform::com::modulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
        if (path.empty()) {
            return E_UNEXPECTED;
        }
        return objectMap().registerServer(path);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return objectMap().unregisterServer();
}
