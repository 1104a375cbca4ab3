// The icon library's object map and its four exports.
#include "sarvennaicon/SarvennaIconModule.h"

#include "platform/com/ServerExports.h"
#include "sarvennaicon/MorvathIcon.h"

namespace sarvennaicon {

namespace {

// Registered under the library name and the class name, as the library's clients know it.
constexpr platform::com::ClassRegistration morvathIconRegistration{
    CLSID_MorvathIcon,
    "SarvennaIcon.MorvathIcon",
    "SarvennaIcon.MorvathIcon",
    {},
    "Apartment",
    LIBID_SarvennaIcon,
    "1.0",
};

const platform::com::ObjectMapEntry classes[] = {
    {morvathIconRegistration, &MorvathIcon::Create},
};

}  // namespace

platform::com::ServerModule& module()
{
    static platform::com::ServerModule instance;
    return instance;
}

platform::com::ObjectMap& objectMap()
{
    static platform::com::ObjectMap map(classes, module());
    return map;
}

}  // namespace sarvennaicon

// Each export is guarded: the map is built on first use, and building it allocates.
COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return platform::com::serverGetClassObject(&sarvennaicon::objectMap, clsid, riid, ppv);
}

COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return platform::com::serverCanUnloadNow(&sarvennaicon::objectMap);
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return platform::com::serverRegister(&sarvennaicon::objectMap);
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return platform::com::serverUnregister(&sarvennaicon::objectMap);
}
