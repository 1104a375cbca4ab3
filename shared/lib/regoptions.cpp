// Opening the options key and reading, writing and deleting its string values in the registry
// store, with store errors turned into Win32-facility HRESULTs.
#include "shared/lib/regoptions.h"

#include <utility>

using com::registry::RegistryError;
using com::registry::RegistryValue;
using com::registry::RegistryValueType;

CRegOptions::CRegOptions(std::string rootKey, std::optional<std::string> subkey)
    : CRegOptions(std::move(rootKey), std::move(subkey), com::registry::defaultRegistry())
{
}

// The store is kept by reference, so it must outlive this object. Nothing is read or created here;
// the key is first touched by open.
CRegOptions::CRegOptions(std::string rootKey, std::optional<std::string> subkey, com::registry::RegistryStore& store)
    : rootKey_(std::move(rootKey)), subkey_(std::move(subkey)), store_(store)
{
}

CRegOptions::~CRegOptions() = default;

std::string CRegOptions::keyPath() const
{
    // An empty subkey counts as none, so the path never ends in a stray backslash:
    // "HKEY_CURRENT_USER" with "A\B" gives "HKEY_CURRENT_USER\A\B", with "" just
    // "HKEY_CURRENT_USER".
    if (!subkey_ || subkey_->empty()) {
        return rootKey_;
    }
    return rootKey_ + "\\" + *subkey_;
}

HRESULT CRegOptions::open(int operation)
{
    if (openKey_) {
        return S_OK;
    }
    std::string path = keyPath();
    // Only Read takes the non-creating call; a value outside the enum would create the key like a
    // write.
    const RegistryError error = operation == Read ? store_.openKey(path) : store_.createKey(path);
    if (error != RegistryError::Ok) {
        return regOptionsResult(error);
    }
    // The path is kept only after the store has succeeded, so a failed open leaves the key closed
    // and the next call tries again.
    openKey_ = std::move(path);
    return S_OK;
}

std::optional<std::string> CRegOptions::readString(std::string_view name)
{
    if (!openKey_) {
        return std::nullopt;
    }
    RegistryValue value;
    if (store_.queryValue(*openKey_, name, value) != RegistryError::Ok) {
        return std::nullopt;
    }
    // An ExpandString comes back as the store holds it; no variables are expanded here.
    if (value.type != RegistryValueType::String && value.type != RegistryValueType::ExpandString) {
        return std::nullopt;
    }
    return std::move(value.text);
}

HRESULT CRegOptions::writeString(std::string_view name, std::string_view text)
{
    if (!openKey_) {
        return E_UNEXPECTED;
    }
    return regOptionsResult(store_.setValue(*openKey_, name, RegistryValue::string(text)));
}

HRESULT CRegOptions::deleteValue(std::string_view name)
{
    if (!openKey_) {
        return E_UNEXPECTED;
    }
    const RegistryError error = store_.deleteValue(*openKey_, name);
    // Deleting the same value twice therefore succeeds both times, while other store errors still
    // reach the caller.
    return error == RegistryError::NotFound ? S_OK : regOptionsResult(error);
}

HRESULT regOptionsResult(RegistryError error)
{
    switch (error) {
        case RegistryError::Ok:
            return S_OK;
        case RegistryError::NotFound:
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        case RegistryError::InvalidArgument:
            return HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER);
        case RegistryError::CorruptFile:
            return HRESULT_FROM_WIN32(ERROR_INVALID_DATA);
        case RegistryError::IoError:
        case RegistryError::LockTimeout:
            return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    }
    // Reached only for a value that is none of the listed errors, since each case returns.
    return E_FAIL;
}
