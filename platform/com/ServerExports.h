// ServerExports: the work of a component library's four entry points, written once. A library keeps
// its object map behind a function of its own that builds the map on first call, and each export
// is one line that hands this function over:
//
//   platform::com::ObjectMap& objectMap();  // static ObjectMap inside, built on first call
//
//   COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
//   { return platform::com::serverGetClassObject(&objectMap, clsid, riid, ppv); }
//   COM_SERVER_EXPORT HRESULT DllCanUnloadNow() { return platform::com::serverCanUnloadNow(&objectMap); }
//   COM_SERVER_EXPORT HRESULT DllRegisterServer() { return platform::com::serverRegister(&objectMap); }
//   COM_SERVER_EXPORT HRESULT DllUnregisterServer() { return platform::com::serverUnregister(&objectMap); }
//
// Building the map, the library's path and the registry store all allocate, so every call is
// guarded: std::bad_alloc answers E_OUTOFMEMORY, any other exception E_FAIL. The bodies are inline
// on purpose: each library compiles its own guard, so an exception thrown inside it is caught
// inside it and never unwinds through another library's frames.
#pragma once

#include <new>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/ObjectMap.h"
#include "platform/com/Registry.h"

namespace platform::com {

// The library's own function that returns its object map, building it on first call.
using ObjectMapSource = ObjectMap& (*)();

template <typename Work>
HRESULT guardedExport(Work&& work) noexcept
{
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

inline HRESULT serverGetClassObject(ObjectMapSource objectMap, REFCLSID clsid, REFIID riid, void** ppv) noexcept
{
    if (ppv == nullptr) {
        return E_POINTER;
    }
    *ppv = nullptr;  // before anything can fail, so a caller never reads a stale pointer
    return guardedExport([&] { return objectMap().getClassObject(clsid, riid, ppv); });
}

inline HRESULT serverCanUnloadNow(ObjectMapSource objectMap) noexcept
{
    return guardedExport([&] { return objectMap().canUnloadNow(); });
}

inline HRESULT serverRegister(ObjectMapSource objectMap) noexcept
{
    return guardedExport([&] {
        // InprocServer32 must name the library wherever it was installed. The map source is a
        // function of the library itself, so the loader can tell which file holds it.
        const std::string path = modulePathOf(reinterpret_cast<const void*>(objectMap));
        if (path.empty()) {
            return E_UNEXPECTED;
        }
        // The store is opened here, inside the guard: opening it allocates too.
        return objectMap().registerServer(::com::registry::defaultRegistry(), path);
    });
}

inline HRESULT serverUnregister(ObjectMapSource objectMap) noexcept
{
    return guardedExport([&] { return objectMap().unregisterServer(::com::registry::defaultRegistry()); });
}

}  // namespace platform::com
