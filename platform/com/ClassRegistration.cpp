// Writing and removing the registry entries of a class.
#include "platform/com/ClassRegistration.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform::com {

namespace {

using ::com::registry::RegistryEditor;
using ::com::registry::RegistryError;
using ::com::registry::RegistryStore;
using ::com::registry::RegistryValue;

// Turns ClassRegistration records into registry keys and takes them out again. The public
// functions hand the store one edit callback that walks the entries and stops at the first error,
// so a whole set of classes shares a single batch. For each entry, registration writes the CLSID
// key first and then the ProgID keys that point back to it; removal deletes the same trees.
// Inside, results travel as RegistryError and become an HRESULT only at the end. The single-class
// functions are wrappers around the batch ones.
constexpr std::string_view root = "HKEY_CLASSES_ROOT\\";

// Creates keyPath and sets its default value; the first error ends the batch.
RegistryError writeKey(RegistryEditor& editor, const std::string& keyPath, std::string_view defaultText)
{
    if (RegistryError e = editor.createKey(keyPath); e != RegistryError::Ok) {
        return e;
    }
    return editor.setValue(keyPath, "", RegistryValue::string(defaultText));
}

// Serves both kinds of ProgID key. For progId "Demo.Thing.1" curVer is empty and only the CLSID
// subkey is written; for the version-independent "Demo.Thing" curVer is "Demo.Thing.1", which adds
// CurVer. An entry without a progId therefore gets no CurVer either.
RegistryError writeProgIdKey(RegistryEditor& editor, const ClassRegistration& entry, std::string_view name,
                             const std::string& clsidText, std::string_view curVer)
{
    const std::string key = std::string(root) + std::string(name);
    if (RegistryError e = writeKey(editor, key, entry.description); e != RegistryError::Ok) {
        return e;
    }
    if (RegistryError e = writeKey(editor, key + "\\CLSID", clsidText); e != RegistryError::Ok) {
        return e;
    }
    return curVer.empty() ? RegistryError::Ok : writeKey(editor, key + "\\CurVer", curVer);
}

RegistryError writeClassKey(RegistryEditor& editor, const ClassRegistration& entry, const std::string& clsidText,
                            const std::string& libraryPath)
{
    const std::string key = std::string(root) + "CLSID\\" + clsidText;
    const std::string server = key + "\\InprocServer32";
    // Each step runs only while the ones before it succeeded.
    RegistryError e = writeKey(editor, key, entry.description);
    if (e == RegistryError::Ok && !entry.progId.empty()) {
        e = writeKey(editor, key + "\\ProgID", entry.progId);
    }
    if (e == RegistryError::Ok && !entry.versionIndependentProgId.empty()) {
        e = writeKey(editor, key + "\\VersionIndependentProgID", entry.versionIndependentProgId);
    }
    if (e == RegistryError::Ok) {
        e = editor.createKey(key + "\\Programmable");
    }
    if (e == RegistryError::Ok) {
        e = writeKey(editor, server, libraryPath);
    }
    if (e == RegistryError::Ok) {
        // ThreadingModel is a named value on InprocServer32 itself, not a subkey, so it is set
        // after writeKey has created that key.
        e = editor.setValue(server, "ThreadingModel", RegistryValue::string(entry.threadingModel));
    }
    if (e == RegistryError::Ok && entry.typeLib != GUID_NULL) {
        e = writeKey(editor, key + "\\TypeLib", formatGuidUtf8(entry.typeLib));
    }
    if (e == RegistryError::Ok && !entry.version.empty()) {
        e = writeKey(editor, key + "\\VERSION", entry.version);
    }
    return e;
}

// A missing key counts as removed, so unregistering twice, or a class that was only partly
// present, still succeeds. Other errors pass through and end the batch.
RegistryError removeTree(RegistryEditor& editor, const std::string& keyPath)
{
    const RegistryError error = editor.deleteKeyTree(keyPath);
    return error == RegistryError::NotFound ? RegistryError::Ok : error;
}

RegistryError registerOne(RegistryEditor& editor, const ClassRegistration& entry, const std::string& libraryPath)
{
    const std::string clsidText = formatGuidUtf8(entry.clsid);
    RegistryError e = writeClassKey(editor, entry, clsidText, libraryPath);
    if (e == RegistryError::Ok && !entry.progId.empty()) {
        e = writeProgIdKey(editor, entry, entry.progId, clsidText, {});
    }
    if (e == RegistryError::Ok && !entry.versionIndependentProgId.empty()) {
        e = writeProgIdKey(editor, entry, entry.versionIndependentProgId, clsidText, entry.progId);
    }
    return e;
}

RegistryError unregisterOne(RegistryEditor& editor, const ClassRegistration& entry)
{
    RegistryError e = removeTree(editor, std::string(root) + "CLSID\\" + formatGuidUtf8(entry.clsid));
    for (std::string_view name : {entry.progId, entry.versionIndependentProgId}) {
        // With an empty name the path would be just "HKEY_CLASSES_ROOT\", and the tree to delete
        // would be the root itself. Testing e here also keeps a later success from overwriting an
        // earlier failure.
        if (!name.empty() && e == RegistryError::Ok) {
            e = removeTree(editor, std::string(root) + std::string(name));
        }
    }
    return e;
}

}  // namespace

HRESULT registerClasses(RegistryStore& store, std::span<const ClassRegistration* const> entries,
                        const std::string& libraryPath)
{
    // modulePathOf returns an empty string when it fails, so its result can be passed straight in:
    // the call ends here, before the store is touched.
    if (libraryPath.empty()) {
        return E_INVALIDARG;
    }
    // One batch: a class is never left registered halfway, which could be found by CLSID and
    // then fail to load.
    const RegistryError e = store.edit([&](RegistryEditor& editor) {
        // Entries are dereferenced unchecked, so each pointer must be non-null and stay valid
        // during the call. An empty span writes nothing.
        for (const ClassRegistration* entry : entries) {
            if (RegistryError failed = registerOne(editor, *entry, libraryPath); failed != RegistryError::Ok) {
                return failed;
            }
        }
        return RegistryError::Ok;
    });
    // Whatever the RegistryError was, the caller sees only REGDB_E_WRITEREGDB.
    return e == RegistryError::Ok ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT unregisterClasses(RegistryStore& store, std::span<const ClassRegistration* const> entries)
{
    const RegistryError e = store.edit([&](RegistryEditor& editor) {
        for (const ClassRegistration* entry : entries) {
            if (RegistryError failed = unregisterOne(editor, *entry); failed != RegistryError::Ok) {
                return failed;
            }
        }
        return RegistryError::Ok;
    });
    return e == RegistryError::Ok ? S_OK : REGDB_E_WRITEREGDB;
}

HRESULT registerClass(RegistryStore& store, const ClassRegistration& entry, const std::string& libraryPath)
{
    // The one-element array converts to the span; it lives on the stack, which suffices because
    // the batch is finished before this returns.
    const ClassRegistration* one[] = {&entry};
    return registerClasses(store, one, libraryPath);
}

HRESULT unregisterClass(RegistryStore& store, const ClassRegistration& entry)
{
    const ClassRegistration* one[] = {&entry};
    return unregisterClasses(store, one);
}

std::string modulePathOf(const void* address)
{
    Dl_info info{};
    // dladdr reports failure with 0, not through errno, and fills info only when the address lies
    // in a loaded object.
    if (::dladdr(address, &info) == 0 || info.dli_fname == nullptr || *info.dli_fname == '\0') {
        return {};
    }
    std::error_code ec;
    // The error_code overload keeps canonical from throwing on a filesystem error. Success gives
    // an absolute path with symlinks resolved; otherwise the loader's own name for the file is
    // returned unchanged.
    const std::filesystem::path path = std::filesystem::canonical(info.dli_fname, ec);
    return ec ? std::string(info.dli_fname) : path.string();
}

}  // namespace platform::com
