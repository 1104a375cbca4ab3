// One string table Tolvark can load messages from: its own compiled-in table (the main module) or
// the table of a per-language resource module found beside it. Finding and accepting a resource
// module by name and version lives here too.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComTypes.h"
#include "platform/com/Locale.h"
#include "shared/res/ResStringTable.h"

namespace _res_util {

// Ids the main module's table answers about the resource modules themselves.
inline constexpr UINT resVersionStringId = 64321;
inline constexpr UINT resBaseNameStringId = 64322;

// An open shared library, closed when the owner goes.
struct LibraryCloser {
    void operator()(void* handle) const;
};
using LibraryHandle = std::unique_ptr<void, LibraryCloser>;

class ResourceModule {
public:
    // A table compiled into the library (or program) at `path`; nothing to free.
    ResourceModule(const tolvark::resources::ResStringTable& table, std::string path);
    // A loaded resource module: the texts stay valid while `library` is open.
    ResourceModule(LibraryHandle library, const tolvark::resources::ResStringTable& table, std::string path,
                   DWORD version);

    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    std::optional<std::u16string_view> find(UINT id) const;
    const std::string& path() const { return path_; }
    LANGID language() const { return language_; }
    // The main module's version comes from its version text, a resource module's from its export.
    DWORD version() const { return version_; }
    bool isLibrary() const { return library_ != nullptr; }

private:
    LibraryHandle library_;  // first member, so the texts below go before the library closes
    std::vector<std::pair<UINT, std::u16string_view>> strings_;  // sorted by id
    std::string path_;
    LANGID language_ = 0;
    DWORD version_ = 0;
};

using ResourceModulePtr = std::shared_ptr<const ResourceModule>;

// "9, 0, 0, 0" → 0x09000000: four numbers between blanks, commas, tabs or line feeds, one byte each
// from the top; a number outside 0..255 makes the whole version 0.
DWORD ParseResVersion(std::u16string_view text);

// The resource module for `langId` beside `main`, tried as <base>_RES_xx.so, then with the
// language's three-letter abbreviation, then with its first two letters. The first name that
// loads decides: a module of another version (or without the exports) is closed and nothing is
// found. LANGID 1024 stands for the user's language.
ResourceModulePtr LoadResourceDLL(const ResourceModule& main, LANGID langId);

}  // namespace _res_util
