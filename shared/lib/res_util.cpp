// The resource-module manager and the string-loading calls built on its one global instance.
#include "shared/lib/res_util.h"

#include "platform/com/ClassRegistration.h"
#include "shared/res/EnglishStrings.h"

namespace _res_util {

using platform::com::CriticalSectionLock;

// The default stays null until SetModules, LoadDefaultModule or UnloadDefaultModule stores one;
// until then LANGID 1024 goes through the map like any other language.
CResourceDLLManager::CResourceDLLManager(ResourceModulePtr main) : main_(std::move(main)) {}

CResourceDLLManager::~CResourceDLLManager() = default;

ResourceModulePtr CResourceDLLManager::GetResourceModule(LANGID langId)
{
    if (langId == userDefaultLangId) {
        if (auto defaultModule = default_.load()) {
            return defaultModule;
        }
    }
    // Held through the search and load as well, so two threads asking for the same new language
    // cannot both load it.
    CriticalSectionLock guard(lock_);
    auto [entry, inserted] = modules_.try_emplace(langId);
    if (inserted && main_ != nullptr) {
        // Stored even when null, so a language without a module is searched for only once.
        entry->second = LoadResourceDLL(*main_, langId);
    }
    if (entry->second != nullptr) {
        return entry->second;
    }
    // A language without its own module falls back to the default module, then to the main one.
    auto defaultModule = default_.load();
    return defaultModule != nullptr ? defaultModule : main_;
}

UINT CResourceDLLManager::LoadString(LANGID langId, UINT id, std::u16string& buffer)
{
    // Cleared first, so a missing module or id leaves no text from an earlier call behind.
    buffer.clear();
    const auto module = GetResourceModule(langId);
    if (module == nullptr) {
        return 0;
    }
    if (const auto text = module->find(id)) {
        // The text is copied, so the buffer stays valid after the module reference taken above is
        // released.
        buffer.assign(*text);
    }
    return static_cast<UINT>(buffer.size());
}

void CResourceDLLManager::SetModules(ResourceModulePtr main, ResourceModulePtr defaultModule)
{
    CriticalSectionLock guard(lock_);
    main_ = std::move(main);
    default_.store(std::move(defaultModule));
}

ResourceModulePtr CResourceDLLManager::LoadDefaultModule()
{
    CriticalSectionLock guard(lock_);
    // The flag, not the pointer, marks the cycle as done: when no module is found the main module
    // is stored and later calls do not search again.
    if (!defaultLoaded_) {
        ResourceModulePtr found = main_ != nullptr ? LoadResourceDLL(*main_, userDefaultLangId) : nullptr;
        default_.store(found != nullptr ? std::move(found) : main_);
        defaultLoaded_ = true;
    }
    return default_.load();
}

void CResourceDLLManager::UnloadDefaultModule()
{
    CriticalSectionLock guard(lock_);
    default_.store(main_);
    // Clearing the flag lets the next LoadDefaultModule search afresh.
    defaultLoaded_ = false;
}

ResourceModulePtr CResourceDLLManager::mainModule()
{
    CriticalSectionLock guard(lock_);
    return main_;
}

CResourceDLLManager& ResourceDLLManager()
{
    // The main module is whatever library (or program) the table was linked into.
    static CResourceDLLManager manager(std::make_shared<const ResourceModule>(
        tolvark::resources::mainStringTable(), platform::com::modulePathOf(&tolvark::resources::mainStringTable())));
    return manager;
}

void SetResourceModules(ResourceModulePtr main, ResourceModulePtr defaultModule)
{
    ResourceDLLManager().SetModules(std::move(main), std::move(defaultModule));
}

ResourceModulePtr LoadDefaultResourceModule()
{
    return ResourceDLLManager().LoadDefaultModule();
}

void UnloadDefaultResourceModule()
{
    ResourceDLLManager().UnloadDefaultModule();
}

UINT LoadResStringToBuffer(LANGID langId, UINT id, std::u16string& buffer)
{
    return ResourceDLLManager().LoadString(langId, id, buffer);
}

void LoadResString(LANGID langId, UINT id, BSTR* out)
{
    if (out == nullptr) {
        return;
    }
    std::u16string text;
    // An id whose text is empty also gives 0 and leaves *out alone, so a caller that frees the
    // result should set it to null beforehand.
    if (LoadResStringToBuffer(langId, id, text) > 0) {
        *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
}

}  // namespace _res_util
