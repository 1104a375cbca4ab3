// A set of options kept as values under one registry key. The base class opens the key in the
// process's registry store (or one handed in, for tests) and maps store errors to HRESULTs; each
// derived class says in Process which values it reads, writes or deletes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/com/Hresult.h"
#include "platform/com/Registry.h"

// The store has no key handles: an "open" key is its path, checked to exist (read) or created
// (write) by the first step of every Process call.
class CRegOptions {
public:
    // What Process is asked to do. Read opens the key read-only and never creates it; the others
    // create the key when it is missing.
    enum Operation : int {
        Read = 0,
        Write = 1,
        WriteDefaults = 2,
        Delete = 3,
    };

    // `rootKey` is a hive as the store names it ("HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", ...);
    // without a subkey the options live directly under the hive. The first form uses the
    // process-wide store.
    CRegOptions(std::string rootKey, std::optional<std::string> subkey);
    CRegOptions(std::string rootKey, std::optional<std::string> subkey, com::registry::RegistryStore& store);
    virtual ~CRegOptions();
    CRegOptions(const CRegOptions&) = delete;
    CRegOptions& operator=(const CRegOptions&) = delete;

    virtual HRESULT Process(int operation) = 0;

    const std::string& rootKey() const { return rootKey_; }
    const std::optional<std::string>& subkey() const { return subkey_; }
    // The full store path of the key: the hive, then the subkey when there is one.
    std::string keyPath() const;
    bool isOpen() const { return openKey_.has_value(); }

protected:
    // Nothing when the key is already open. Read only opens an existing key; every other
    // operation creates it. The open state follows the result.
    HRESULT open(int operation);
    void close() { openKey_.reset(); }

    // Text of a string value of the open key; nullopt when the key is closed or the value is
    // missing, unreadable or not text.
    std::optional<std::string> readString(std::string_view name);
    HRESULT writeString(std::string_view name, std::string_view text);
    // A value that is already absent counts as deleted.
    HRESULT deleteValue(std::string_view name);

    com::registry::RegistryStore& store() { return store_; }

private:
    std::string rootKey_;
    std::optional<std::string> subkey_;
    com::registry::RegistryStore& store_;
    std::optional<std::string> openKey_;
};

// How a store error reads as an HRESULT, in the Win32 facility as the system registry reports
// them: NotFound -> ERROR_FILE_NOT_FOUND, InvalidArgument -> ERROR_INVALID_PARAMETER,
// CorruptFile -> ERROR_INVALID_DATA, IoError and LockTimeout (the file could not be read,
// written or locked) -> ERROR_ACCESS_DENIED; Ok -> S_OK.
HRESULT regOptionsResult(com::registry::RegistryError error);
