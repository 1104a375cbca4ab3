// File access of the registry store: change stamps, whole-file reads and
// atomic replacement (temporary file in the same folder, fsync, rename over,
// fsync of the folder). Because the file is only ever replaced, never written
// in place, a reader sees either the old or the new content without a lock.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/RegistryTypes.h"

namespace com::registry {

// Identifies one version of the file. Every write makes a new inode via
// rename, and mtime (ns), ctime and size are compared too, so a reused inode
// number is still told apart.
struct RegistryStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t mtimeNs = 0;
    std::int64_t ctimeNs = 0;
    bool operator==(const RegistryStamp&) const = default;
};

// Cheap check: one stat(). A missing file gives exists = false.
RegistryError statRegistryFile(const std::filesystem::path& path, RegistryStamp& stamp);

// Reads the whole file; `stamp` describes exactly the content read (fstat on
// the same descriptor). A missing file gives empty text and exists = false.
RegistryError readRegistryFile(const std::filesystem::path& path, std::string& text, RegistryStamp& stamp);

// Atomically replaces the file with `text`, creating missing folders. The new
// file's mtime is set to at least `minMtimeNs` (nanoseconds since the epoch):
// passing the previous version's mtime + 1 makes mtime strictly increase like
// a generation counter, so even a reused inode number with equal size and a
// coarse clock tick cannot give two versions the same stamp.
RegistryError writeRegistryFileAtomically(const std::filesystem::path& path, std::string_view text,
                                          std::int64_t minMtimeNs = 0);

}  // namespace com::registry
