// Writing and removing the registry entries of a class.
#include "platform/com/ClassRegistration.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform::com {

namespace {

using ::com::registry::RegistryError;
using ::com::registry::RegistryStore;
using ::com::registry::RegistryValue;

constexpr std::string_view root = "HKEY_CLASSES_ROOT\\";

// Creates keyPath and sets its default value (skipped when text is empty and the key is all).
bool writeKey(RegistryStore& store, const std::string& keyPath, std::string_view defaultText)
{
    if (store.createKey(keyPath) != RegistryError::Ok) {
        return false;
    }
    return store.setValue(keyPath, "", RegistryValue::string(defaultText)) == RegistryError::Ok;
}

bool writeProgIdKey(RegistryStore& store, const ClassRegistration& entry, std::string_view name,
                    const std::string& clsidText, std::string_view curVer)
{
    const std::string key = std::string(root) + std::string(name);
    if (!writeKey(store, key, entry.description) || !writeKey(store, key + "\\CLSID", clsidText)) {
        return false;
    }
    return curVer.empty() || writeKey(store, key + "\\CurVer", curVer);
}

bool writeClassKey(RegistryStore& store, const ClassRegistration& entry, const std::string& clsidText,
                   const std::string& libraryPath)
{
    const std::string key = std::string(root) + "CLSID\\" + clsidText;
    if (!writeKey(store, key, entry.description)) {
        return false;
    }
    if (!entry.progId.empty() && !writeKey(store, key + "\\ProgID", entry.progId)) {
        return false;
    }
    if (!entry.versionIndependentProgId.empty() &&
        !writeKey(store, key + "\\VersionIndependentProgID", entry.versionIndependentProgId)) {
        return false;
    }
    if (store.createKey(key + "\\Programmable") != RegistryError::Ok) {
        return false;
    }
    const std::string server = key + "\\InprocServer32";
    if (!writeKey(store, server, libraryPath) ||
        store.setValue(server, "ThreadingModel", RegistryValue::string(entry.threadingModel)) != RegistryError::Ok) {
        return false;
    }
    if (entry.typeLib != GUID_NULL && !writeKey(store, key + "\\TypeLib", formatGuidUtf8(entry.typeLib))) {
        return false;
    }
    return entry.version.empty() || writeKey(store, key + "\\VERSION", entry.version);
}

RegistryError removeTree(RegistryStore& store, const std::string& keyPath)
{
    const RegistryError error = store.deleteKeyTree(keyPath);
    return error == RegistryError::NotFound ? RegistryError::Ok : error;
}

}  // namespace

HRESULT registerClass(RegistryStore& store, const ClassRegistration& entry, const std::string& libraryPath)
{
    if (libraryPath.empty()) {
        return E_INVALIDARG;
    }
    const std::string clsidText = formatGuidUtf8(entry.clsid);
    bool written = writeClassKey(store, entry, clsidText, libraryPath);
    if (written && !entry.progId.empty()) {
        written = writeProgIdKey(store, entry, entry.progId, clsidText, {});
    }
    if (written && !entry.versionIndependentProgId.empty()) {
        written = writeProgIdKey(store, entry, entry.versionIndependentProgId, clsidText, entry.progId);
    }
    if (!written) {
        // A class registered halfway could be found by CLSID and then fail to load: take it away.
        unregisterClass(store, entry);
        return REGDB_E_WRITEREGDB;
    }
    return S_OK;
}

HRESULT unregisterClass(RegistryStore& store, const ClassRegistration& entry)
{
    RegistryError error = removeTree(store, std::string(root) + "CLSID\\" + formatGuidUtf8(entry.clsid));
    for (std::string_view name : {entry.progId, entry.versionIndependentProgId}) {
        if (!name.empty() && error == RegistryError::Ok) {
            error = removeTree(store, std::string(root) + std::string(name));
        }
    }
    return error == RegistryError::Ok ? S_OK : REGDB_E_WRITEREGDB;
}

std::string modulePathOf(const void* address)
{
    Dl_info info{};
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return {};
    }
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.string();
}

}  // namespace platform::com
