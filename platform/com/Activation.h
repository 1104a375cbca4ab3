// Activation: from a CLSID (or ProgID) to a class object or a new object. The in-process class
// table is asked first; then the registry names the library (InprocServer32), which is loaded once,
// never unloaded, and asked through its DllGetClassObject.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Registry.h"
#include "platform/com/Unknown.h"

inline constexpr DWORD CLSCTX_INPROC_SERVER = 1;

// The entry point every component library exports.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID clsid, REFIID riid, void** ppv);

// Through com::registry::defaultRegistry(). clsctx must include CLSCTX_INPROC_SERVER (the only
// kind of server there is); reserved must be nullptr.
PLATFORM_COM_C_API HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, void* reserved, REFIID riid, void** ppv);
PLATFORM_COM_C_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, void** ppv);
// CO_E_CLASSSTRING for a ProgID that is not registered, REGDB_E_CLASSNOTREG when its CLSID entry is
// missing or malformed; *clsid is CLSID_NULL on failure.
PLATFORM_COM_C_API HRESULT CLSIDFromProgID(const char16_t* progId, CLSID* clsid);
// *progId is allocated with CoTaskMemAlloc (the caller frees it), nullptr on failure.
PLATFORM_COM_C_API HRESULT ProgIDFromCLSID(REFCLSID clsid, char16_t** progId);

namespace platform::com {

// The same operations against a given store, which is how tests use their own registry file.
PLATFORM_COM_API HRESULT getClassObject(::com::registry::RegistryStore& store, REFCLSID clsid, DWORD clsctx,
                                        REFIID riid, void** ppv);
PLATFORM_COM_API HRESULT createInstance(::com::registry::RegistryStore& store, REFCLSID clsid, IUnknown* outer,
                                        DWORD clsctx, REFIID riid, void** ppv);
PLATFORM_COM_API HRESULT clsidFromProgId(::com::registry::RegistryStore& store, const char16_t* progId, CLSID* clsid);
PLATFORM_COM_API HRESULT progIdFromClsid(::com::registry::RegistryStore& store, REFCLSID clsid, char16_t** progId);

}  // namespace platform::com
