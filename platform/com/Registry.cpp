// RegistryStore: path resolution, change detection and read-modify-write of
// the backing file (see Registry.h for the consistency rules).
#include "platform/com/Registry.h"

#include <pwd.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <functional>

#include "platform/com/RegistryFile.h"
#include "platform/com/RegistryLock.h"

namespace com::registry {

namespace {

// Generations are unique in the process, not per store: a cache keyed by a store's address can
// never mistake a new store at a reused address for the old one.
std::uint64_t nextGeneration()
{
    static std::atomic<std::uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file))
{
    std::lock_guard guard(mutex_);
    refreshLocked();
}

RegistryError RegistryStore::loadError() const
{
    std::lock_guard guard(mutex_);
    return loadError_;
}

std::string RegistryStore::loadErrorMessage() const
{
    std::lock_guard guard(mutex_);
    return loadErrorMessage_;
}

std::uint64_t RegistryStore::generation(std::chrono::milliseconds recheckAfter)
{
    // The coarse clock costs a few nanoseconds where a stat() can cost a microsecond or more.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    const std::int64_t nowNs = std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
    const std::int64_t recheckNs = std::chrono::nanoseconds(recheckAfter).count();
    // Within the window the answer needs no lock: a write of this process bumps the generation
    // under the lock (after changing the tree), so a caller that reads the new number and then the
    // store finds the new content; one that raced the write may get the number before it, which
    // only makes its next call look again.
    if (recheckNs > 0 && loaded_.load(std::memory_order_acquire) &&
        nowNs - lastCheckNs_.load(std::memory_order_acquire) < recheckNs) {
        return generation_.load(std::memory_order_acquire);
    }
    std::lock_guard guard(mutex_);
    if (!loaded_ || nowNs - lastCheckNs_ >= recheckNs) {
        refreshLocked();
        lastCheckNs_ = nowNs;
    }
    return generation_;
}

std::uint64_t RegistryStore::fileReadCount() const
{
    std::lock_guard guard(mutex_);
    return readCount_;
}

void RegistryStore::setLockTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard guard(mutex_);
    lockTimeout_ = timeout;
}

RegistryError RegistryStore::refreshLocked()
{
    RegistryStamp current;
    if (RegistryError e = statRegistryFile(file_, current); e != RegistryError::Ok) {
        return e;
    }
    // The fast path: same file version as last loaded (or last failed to
    // parse), so nothing to read.
    if (loaded_ && current == stamp_) {
        return loadError_;
    }
    std::string text;
    RegistryStamp readStamp;
    ++readCount_;
    generation_ = nextGeneration();  // whatever the read gives, a reader may see something new
    if (RegistryError e = readRegistryFile(file_, text, readStamp); e != RegistryError::Ok) {
        loaded_ = false;  // retry next time
        loadError_ = e;
        return e;
    }
    RegistryTree parsed;
    std::string message;
    loadError_ = parseRegistry(text, parsed, &message);
    loadErrorMessage_ = loadError_ == RegistryError::Ok ? std::string() : file_.string() + ": " + message;
    if (loadError_ == RegistryError::Ok) {
        tree_ = std::move(parsed);
    }
    stamp_ = readStamp;
    loaded_ = true;
    return loadError_;
}

RegistryError RegistryStore::resolve(std::string_view path, RegistryKeyNode*& node, std::string* canonical)
{
    std::vector<std::string> parts;
    if (!splitRegistryPath(path, parts)) {
        return RegistryError::InvalidArgument;
    }
    node = tree_.hive(parts[0]);
    if (node == nullptr) {
        return RegistryError::InvalidArgument;
    }
    if (canonical != nullptr) {
        *canonical = node->name;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        node = node->findSubkey(parts[i]);
        if (node == nullptr) {
            return RegistryError::NotFound;
        }
        if (canonical != nullptr) {
            *canonical += '\\';
            *canonical += node->name;
        }
    }
    return RegistryError::Ok;
}

template <typename Change>
RegistryError RegistryStore::modify(Change&& change)
{
    std::lock_guard guard(mutex_);
    // The folder must exist before the lock file can be created in it.
    std::error_code ec;
    if (file_.has_parent_path()) {
        std::filesystem::create_directories(file_.parent_path(), ec);
        if (ec) {
            return RegistryError::IoError;
        }
    }
    RegistryLock lock(file_, lockTimeout_);
    if (lock.error() != RegistryError::Ok) {
        return lock.error();
    }
    // Under the lock: pick up what other processes wrote, so the change is
    // applied to the latest content.
    if (RegistryError e = refreshLocked(); e != RegistryError::Ok) {
        return e;
    }
    bool changed = false;
    if (RegistryError e = change(changed); e != RegistryError::Ok || !changed) {
        if (e != RegistryError::Ok && changed) {
            // Part of a batch was applied to the tree but nothing is written: the next access
            // reads the file again, which still holds the content from before the batch.
            loaded_ = false;
            generation_ = nextGeneration();
        }
        return e;
    }
    generation_ = nextGeneration();
    // stamp_ describes the current file here (refreshed under the lock).
    RegistryError e =
        writeRegistryFileAtomically(file_, serializeRegistry(tree_), stamp_.exists ? stamp_.mtimeNs + 1 : 0);
    if (e != RegistryError::Ok) {
        // The tree holds a change the file lacks: force a re-read next time.
        loaded_ = false;
        return e;
    }
    // Adopt the new file version so the next read does not re-read our own
    // write. Still under the lock, so nobody else can have replaced it.
    RegistryStamp written;
    if (statRegistryFile(file_, written) == RegistryError::Ok) {
        stamp_ = written;
    } else {
        loaded_ = false;
    }
    return RegistryError::Ok;
}

RegistryError RegistryStore::createKeyInTree(std::string_view path, bool& changed)
{
    std::vector<std::string> parts;
    if (!splitRegistryPath(path, parts)) {
        return RegistryError::InvalidArgument;
    }
    RegistryKeyNode* node = tree_.hive(parts[0]);
    if (node == nullptr) {
        return RegistryError::InvalidArgument;
    }
    for (std::size_t i = 1; i < parts.size(); ++i) {
        if (RegistryKeyNode* child = node->findSubkey(parts[i])) {
            node = child;
        } else {
            node = &node->ensureSubkey(parts[i]);
            changed = true;
        }
    }
    return RegistryError::Ok;
}

RegistryError RegistryStore::deleteKeyTreeInTree(std::string_view path, bool& changed)
{
    std::vector<std::string> parts;
    if (!splitRegistryPath(path, parts)) {
        return RegistryError::InvalidArgument;
    }
    if (parts.size() < 2) {
        // A hive is always present; deleting it makes no sense.
        return RegistryError::InvalidArgument;
    }
    const std::string leaf = parts.back();
    parts.pop_back();
    std::string parentPath = parts[0];
    for (std::size_t i = 1; i < parts.size(); ++i) {
        parentPath += '\\';
        parentPath += parts[i];
    }
    RegistryKeyNode* parent = nullptr;
    if (RegistryError e = resolve(parentPath, parent); e != RegistryError::Ok) {
        return e;
    }
    if (!parent->eraseSubkey(leaf)) {
        return RegistryError::NotFound;
    }
    changed = true;
    return RegistryError::Ok;
}

RegistryError RegistryStore::setValueInTree(std::string_view keyPath, std::string_view name, const RegistryValue& value,
                                            bool& changed)
{
    RegistryKeyNode* node = nullptr;
    if (RegistryError e = resolve(keyPath, node); e != RegistryError::Ok) {
        return e;
    }
    const RegistryNamedValue* old = node->findValue(name);
    if (old == nullptr || !(old->value == value)) {
        node->setValue(name, value);
        changed = true;
    }
    return RegistryError::Ok;
}

RegistryError RegistryStore::deleteValueInTree(std::string_view keyPath, std::string_view name, bool& changed)
{
    RegistryKeyNode* node = nullptr;
    if (RegistryError e = resolve(keyPath, node); e != RegistryError::Ok) {
        return e;
    }
    if (!node->eraseValue(name)) {
        return RegistryError::NotFound;
    }
    changed = true;
    return RegistryError::Ok;
}

RegistryError RegistryStore::createKey(std::string_view path)
{
    return modify([&](bool& changed) { return createKeyInTree(path, changed); });
}

RegistryError RegistryStore::deleteKeyTree(std::string_view path)
{
    return modify([&](bool& changed) { return deleteKeyTreeInTree(path, changed); });
}

RegistryError RegistryStore::setValue(std::string_view keyPath, std::string_view name, const RegistryValue& value)
{
    return modify([&](bool& changed) { return setValueInTree(keyPath, name, value, changed); });
}

RegistryError RegistryStore::deleteValue(std::string_view keyPath, std::string_view name)
{
    return modify([&](bool& changed) { return deleteValueInTree(keyPath, name, changed); });
}

RegistryError RegistryStore::edit(const std::function<RegistryError(RegistryEditor&)>& changes)
{
    return modify([&](bool& changed) {
        RegistryEditor editor(*this, changed);
        return changes(editor);
    });
}

RegistryError RegistryEditor::createKey(std::string_view path)
{
    return store_.createKeyInTree(path, changed_);
}

RegistryError RegistryEditor::deleteKeyTree(std::string_view path)
{
    return store_.deleteKeyTreeInTree(path, changed_);
}

RegistryError RegistryEditor::setValue(std::string_view keyPath, std::string_view name, const RegistryValue& value)
{
    return store_.setValueInTree(keyPath, name, value, changed_);
}

RegistryError RegistryEditor::deleteValue(std::string_view keyPath, std::string_view name)
{
    return store_.deleteValueInTree(keyPath, name, changed_);
}

bool RegistryEditor::keyExists(std::string_view path)
{
    RegistryKeyNode* node = nullptr;
    return store_.resolve(path, node) == RegistryError::Ok;
}

RegistryError RegistryStore::openKey(std::string_view path, std::string* canonicalPath)
{
    std::lock_guard guard(mutex_);
    if (RegistryError e = refreshLocked(); e != RegistryError::Ok) {
        return e;
    }
    RegistryKeyNode* node = nullptr;
    return resolve(path, node, canonicalPath);
}

bool RegistryStore::keyExists(std::string_view path)
{
    return openKey(path) == RegistryError::Ok;
}

RegistryError RegistryStore::queryValue(std::string_view keyPath, std::string_view name, RegistryValue& value)
{
    std::lock_guard guard(mutex_);
    if (RegistryError e = refreshLocked(); e != RegistryError::Ok) {
        return e;
    }
    RegistryKeyNode* node = nullptr;
    if (RegistryError e = resolve(keyPath, node); e != RegistryError::Ok) {
        return e;
    }
    const RegistryNamedValue* found = node->findValue(name);
    if (found == nullptr) {
        return RegistryError::NotFound;
    }
    value = found->value;
    return RegistryError::Ok;
}

RegistryError RegistryStore::enumSubkeys(std::string_view keyPath, std::vector<std::string>& names)
{
    names.clear();
    std::lock_guard guard(mutex_);
    if (RegistryError e = refreshLocked(); e != RegistryError::Ok) {
        return e;
    }
    RegistryKeyNode* node = nullptr;
    if (RegistryError e = resolve(keyPath, node); e != RegistryError::Ok) {
        return e;
    }
    for (const auto& [folded, child] : node->subkeys) {
        names.push_back(child->name);
    }
    return RegistryError::Ok;
}

RegistryError RegistryStore::enumValues(std::string_view keyPath, std::vector<RegistryNamedValue>& values)
{
    values.clear();
    std::lock_guard guard(mutex_);
    if (RegistryError e = refreshLocked(); e != RegistryError::Ok) {
        return e;
    }
    RegistryKeyNode* node = nullptr;
    if (RegistryError e = resolve(keyPath, node); e != RegistryError::Ok) {
        return e;
    }
    for (const auto& [folded, named] : node->values) {
        values.push_back(named);
    }
    return RegistryError::Ok;
}

std::filesystem::path defaultRegistryPath()
{
    if (const char* env = std::getenv("COM_REGISTRY"); env != nullptr && *env != '\0') {
        return env;
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && *env != '\0') {
        home = env;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        home = pw->pw_dir;
    } else {
        home = ".";
    }
    return std::filesystem::path(home) / ".local" / "share" / "vurno-com" / "registry.txt";
}

RegistryStore& defaultRegistry()
{
    // Function-local static: created once, thread-safe, on first use.
    static RegistryStore store(defaultRegistryPath());
    return store;
}

}  // namespace com::registry
