// The registry store: a tree of keys and typed values kept in one text file
// (format in RegistryFile.h), used for class registrations, ProgIDs and
// options keys of the component libraries.
//
// Paths use "\" separators and start with a hive: HKEY_CLASSES_ROOT,
// HKEY_LOCAL_MACHINE or HKEY_CURRENT_USER (HKCR/HKLM/HKCU accepted too), e.g.
// "HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32". Key and value names are
// compared without case (ASCII folding) and keep the case they were first
// created with. Subkeys and values are enumerated sorted by folded name. Key
// names cannot contain "\" (it is the separator); value names can contain
// anything. The empty value name is the key's default value.
//
// Consistency between processes: a read checks the file's change stamp (one
// stat) and re-reads the file only when it changed; a write takes the lock
// file "<path>.lock", re-reads a changed file, applies the change and
// replaces the file atomically before releasing the lock, so concurrent
// writers never lose each other's changes. Within the process a mutex guards
// the tree. A file that does not parse makes every operation fail with
// CorruptFile and is never overwritten.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComApi.h"
#include "platform/com/RegistryDisk.h"
#include "platform/com/RegistryTree.h"
#include "platform/com/RegistryTypes.h"

namespace com::registry {

class RegistryStore;

// The write operations of a batch (RegistryStore::edit): applied to the store's content one by
// one, written to the file together once the batch succeeds.
class PLATFORM_COM_API RegistryEditor {
public:
    RegistryError createKey(std::string_view path);
    RegistryError deleteKeyTree(std::string_view path);
    RegistryError setValue(std::string_view keyPath, std::string_view name, const RegistryValue& value);
    RegistryError deleteValue(std::string_view keyPath, std::string_view name);
    bool keyExists(std::string_view path);

private:
    friend class RegistryStore;
    RegistryEditor(RegistryStore& store, bool& changed) : store_(store), changed_(changed) {}

    RegistryStore& store_;
    bool& changed_;
};

class PLATFORM_COM_API RegistryStore {
public:
    // Opens the store backed by `file` and loads it. A missing file (or
    // folder) is an empty store; both are created on the first write.
    explicit RegistryStore(std::filesystem::path file);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;

    const std::filesystem::path& path() const { return file_; }

    // Result of the last load: Ok, CorruptFile or IoError. Operations report
    // the same error on their own, this is for diagnostics at start-up.
    RegistryError loadError() const;
    std::string loadErrorMessage() const;

    // Creates the key and any missing parents. Ok if it already exists.
    RegistryError createKey(std::string_view path);
    // Ok if the key exists; `canonicalPath` gets the path in stored case.
    RegistryError openKey(std::string_view path, std::string* canonicalPath = nullptr);
    bool keyExists(std::string_view path);
    // Removes the key with all subkeys and values. Hives cannot be removed.
    RegistryError deleteKeyTree(std::string_view path);

    RegistryError queryValue(std::string_view keyPath, std::string_view name, RegistryValue& value);
    // The key must exist (NotFound otherwise), as with an opened key handle.
    RegistryError setValue(std::string_view keyPath, std::string_view name, const RegistryValue& value);
    RegistryError deleteValue(std::string_view keyPath, std::string_view name);

    // Several changes in one locked read-modify-write of the file: all of them are written, or
    // (when `changes` returns an error, which it passes on) none. A class registration is a
    // dozen keys and values; written one by one, each would replace the file.
    RegistryError edit(const std::function<RegistryError(RegistryEditor&)>& changes);

    RegistryError enumSubkeys(std::string_view keyPath, std::vector<std::string>& names);
    RegistryError enumValues(std::string_view keyPath, std::vector<RegistryNamedValue>& values);

    // A number that changes whenever the content may have changed (a re-read of the file or a
    // write; unique in the process), so a cache of values read from the store (resolved classes)
    // can skip the lookup while nothing changed. The file's change stamp is checked when the last
    // check is older than recheckAfter (0: always): this process's own writes count at once,
    // another process's after at most that long.
    std::uint64_t generation(std::chrono::milliseconds recheckAfter = std::chrono::milliseconds(0));

    // How many times the file was read since construction; lets tests and
    // benchmarks verify that unchanged files are not re-read.
    std::uint64_t fileReadCount() const;

    // Maximum wait for the lock file before a write fails with LockTimeout.
    void setLockTimeout(std::chrono::milliseconds timeout);

private:
    RegistryError refreshLocked();
    // Runs `change` on the tree under the lock file and persists the result.
    template <typename Change>
    RegistryError modify(Change&& change);
    RegistryError resolve(std::string_view path, RegistryKeyNode*& node, std::string* canonical = nullptr);

    // The edits of the tree behind the write operations; `changed` is set when the tree changed.
    friend class RegistryEditor;
    RegistryError createKeyInTree(std::string_view path, bool& changed);
    RegistryError deleteKeyTreeInTree(std::string_view path, bool& changed);
    RegistryError setValueInTree(std::string_view keyPath, std::string_view name, const RegistryValue& value,
                                 bool& changed);
    RegistryError deleteValueInTree(std::string_view keyPath, std::string_view name, bool& changed);

    const std::filesystem::path file_;
    mutable std::mutex mutex_;
    RegistryTree tree_;
    RegistryStamp stamp_;
    // loaded_, generation_ and lastCheckNs_ are written under mutex_ only, and atomic so that
    // generation() can answer from them without the lock while the last check is recent.
    std::atomic<bool> loaded_{false};
    RegistryError loadError_ = RegistryError::Ok;
    std::string loadErrorMessage_;
    std::uint64_t readCount_ = 0;
    std::atomic<std::uint64_t> generation_{0};
    std::atomic<std::int64_t> lastCheckNs_{0};  // monotonic time of the last stamp check by generation()
    std::chrono::milliseconds lockTimeout_{10000};
};

// Where the process-wide store lives: $COM_REGISTRY if set and non-empty,
// else $HOME/.local/share/vurno-com/registry.txt.
PLATFORM_COM_API std::filesystem::path defaultRegistryPath();

// The process-wide store, opened on first use at defaultRegistryPath().
PLATFORM_COM_API RegistryStore& defaultRegistry();

}  // namespace com::registry
