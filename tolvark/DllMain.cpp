// The library's four exports and the work its load hook does: the localised "True" and "False"
// texts for text-to-Boolean conversion, the error log's set-up from the registry options, and the
// value classes and model objects put on the XML object factory's list.
#include "platform/com/ObjectMap.h"
#include "platform/com/ServerExports.h"
#include "shared/lib/log_sa_error.h"
#include "shared/lib/rescommodule.h"
#include "shared/lib/variantutil.h"
#include "tolvark/TolvarkClasses.h"

namespace {

platform::com::ObjectMap& objectMap()
{
    static platform::com::ObjectMap map(tolvark::objectMapEntries(), _Module());
    return map;
}

__attribute__((constructor)) void onLibraryLoad()
{
    variantutil::SetBoolTextIds(4127, 4128);
    log_sa_error::errorLogger().setUp();
    tolvark::registerXmlClasses();
}

}  // namespace

COM_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    return platform::com::serverGetClassObject(&objectMap, clsid, riid, ppv);
}

// The module answers itself, not through the map: with no lock left it also unloads the resource
// module (the next object loads it anew). It allocates nothing and throws nothing.
COM_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return _Module().DllCanUnloadNow();
}

COM_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return platform::com::serverRegister(&objectMap);
}

COM_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return platform::com::serverUnregister(&objectMap);
}
