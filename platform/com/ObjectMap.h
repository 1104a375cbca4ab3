// ObjectMap: the creatable classes of one component library and the work of its four exports.
// A library lists its classes once, keeps the map behind a function that builds it on first call,
// and writes its four exports over ServerExports.h, which guards them:
//
//   constexpr platform::com::ClassRegistration morvathIcon{CLSID_MorvathIcon, "...", "Lib.Class", ...};
//   const platform::com::ObjectMapEntry classes[] = {{morvathIcon, &MorvathIcon::Create}};
//   platform::com::ObjectMap& objectMap()
//   {
//       static platform::com::ObjectMap map(classes, module());
//       return map;
//   }
//
//   COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** p)
//   { return platform::com::serverGetClassObject(&objectMap, c, i, p); }
//
// Each class's factory is made on first request and kept, so a client that asks twice gets the
// same class object. LockServer on it counts on the library's ServerModule.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComApi.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Registry.h"
#include "platform/com/ServerModule.h"
#include "platform/com/Unknown.h"

// Marks the four entry points (and a resource module's exports) as the library's only exports.
#define COM_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

namespace platform::com {

// Makes a new object of a class: ComObject<...>::Create has this shape.
using CreateInstanceFunction = HRESULT (*)(IUnknown* outer, REFIID riid, void** ppv);

struct ObjectMapEntry {
    ClassRegistration registration;
    // Null for a class that is registered but not served (yet): CLASS_E_CLASSNOTAVAILABLE.
    CreateInstanceFunction create;
    // False for a class the library serves but does not register.
    bool registered = true;
};

class PLATFORM_COM_API ObjectMap {
public:
    // The entries must outlive the map (a static table of the library).
    ObjectMap(std::span<const ObjectMapEntry> entries, ServerModule& module);
    ~ObjectMap();
    ObjectMap(const ObjectMap&) = delete;
    ObjectMap& operator=(const ObjectMap&) = delete;

    // CLASS_E_CLASSNOTAVAILABLE for a CLSID the library does not serve.
    HRESULT getClassObject(REFCLSID clsid, REFIID riid, void** ppv) noexcept;
    HRESULT canUnloadNow() const noexcept { return module_.canUnloadNow(); }

    // Every registered class, into the process registry or a given store; libraryPath is the
    // library's own file (modulePathOf an address inside it).
    HRESULT registerServer(const std::string& libraryPath) noexcept;
    HRESULT registerServer(::com::registry::RegistryStore& store, const std::string& libraryPath) noexcept;
    HRESULT unregisterServer() noexcept;
    HRESULT unregisterServer(::com::registry::RegistryStore& store) noexcept;

    ServerModule& module() noexcept { return module_; }

private:
    struct Factories;

    std::vector<const ClassRegistration*> registeredClasses() const;

    std::span<const ObjectMapEntry> entries_;
    ServerModule& module_;
    std::unique_ptr<Factories> factories_;
};

}  // namespace platform::com
