// Tolvark's message strings in the caller's language: the resource-module manager, which hands out
// the module for each LANGID (loading it once, beside the main module), and the calls that load a
// string by id from it.
#pragma once

#include <atomic>
#include <map>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/CriticalSection.h"
#include "platform/com/Locale.h"
#include "shared/lib/res_module.h"

namespace _res_util {

// The LANGID that stands for the user's default language.
inline constexpr LANGID userDefaultLangId = 1024;

class CResourceDLLManager {
public:
    explicit CResourceDLLManager(ResourceModulePtr main);
    virtual ~CResourceDLLManager();
    CResourceDLLManager(const CResourceDLLManager&) = delete;
    CResourceDLLManager& operator=(const CResourceDLLManager&) = delete;

    // Never null while a main module is set. The caller's reference keeps the module loaded even
    // when it stops being the default meanwhile.
    ResourceModulePtr GetResourceModule(LANGID langId);
    // The number of characters put in `buffer`; 0 (buffer cleared) when the id is absent.
    UINT LoadString(LANGID langId, UINT id, std::u16string& buffer);
    void SetModules(ResourceModulePtr main, ResourceModulePtr defaultModule);

    // The load half of a load/unload cycle: looks for the module of the user's language once per
    // cycle, however many threads ask, and makes it (or the main module) the default.
    ResourceModulePtr LoadDefaultModule();
    // The unload half: the main module becomes the default again. The old default is freed once the
    // last caller still holding it lets go.
    void UnloadDefaultModule();

    ResourceModulePtr mainModule();

private:
    platform::com::CriticalSection lock_;
    std::map<LANGID, ResourceModulePtr> modules_;  // a null entry: the language has no module
    ResourceModulePtr main_;
    // Read without the lock on the LANGID 1024 path, hence atomic.
    std::atomic<ResourceModulePtr> default_;
    bool defaultLoaded_ = false;
};

// The one manager of the library, its main module the table compiled into the library.
CResourceDLLManager& ResourceDLLManager();

void SetResourceModules(ResourceModulePtr main, ResourceModulePtr defaultModule);
ResourceModulePtr LoadDefaultResourceModule();
void UnloadDefaultResourceModule();
UINT LoadResStringToBuffer(LANGID langId, UINT id, std::u16string& buffer);
// A new BSTR in *out (owned by the caller) when the id is found; *out untouched otherwise.
void LoadResString(LANGID langId, UINT id, BSTR* out);

}  // namespace _res_util
