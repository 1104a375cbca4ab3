// ClassRegistration: the registry entries that make one class creatable by CLSID and ProgID, and
// their removal. What DllRegisterServer and DllUnregisterServer of every component library write:
//
//   HKCR\<ProgID>                          = description;  CLSID = {clsid}
//   HKCR\<VersionIndependentProgID>        = description;  CLSID = {clsid}; CurVer = <ProgID>
//   HKCR\CLSID\{clsid}                     = description
//       ProgID = <ProgID>, VersionIndependentProgID = <...>, Programmable (empty key),
//       InprocServer32 = <library path> with the value ThreadingModel, TypeLib = {libid},
//       VERSION = <version> (when given)
//
// There are no type libraries here: the TypeLib entry names the library id, nothing registers a
// type library itself. Removal deletes the class key and both ProgID keys, and is not an error
// for a class that was never registered.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Registry.h"

namespace platform::com {

struct ClassRegistration {
    CLSID clsid{};
    std::string_view description;               // default value of every key
    std::string_view progId;                    // empty: no ProgID keys
    std::string_view versionIndependentProgId;  // empty: none
    std::string_view threadingModel;            // written as given ("Both", "Apartment" ...)
    GUID typeLib{};                             // GUID_NULL: no TypeLib entry
    std::string_view version;                   // empty: no VERSION entry
};

// All classes in one write of the store, or none: REGDB_E_WRITEREGDB when the store cannot be
// written, and then nothing has changed.
PLATFORM_COM_API HRESULT registerClasses(::com::registry::RegistryStore& store,
                                         std::span<const ClassRegistration* const> entries,
                                         const std::string& libraryPath);
PLATFORM_COM_API HRESULT unregisterClasses(::com::registry::RegistryStore& store,
                                           std::span<const ClassRegistration* const> entries);
PLATFORM_COM_API HRESULT registerClass(::com::registry::RegistryStore& store, const ClassRegistration& entry,
                                       const std::string& libraryPath);
PLATFORM_COM_API HRESULT unregisterClass(::com::registry::RegistryStore& store, const ClassRegistration& entry);

// The absolute path of the shared library (or program) that holds `address`; empty when unknown.
// A library passes the address of one of its own functions to name itself in InprocServer32.
PLATFORM_COM_API std::string modulePathOf(const void* address);

}  // namespace platform::com
