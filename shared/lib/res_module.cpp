// Reading string tables and finding resource modules beside the main module.
#include "shared/lib/res_module.h"

#include <dlfcn.h>

#include <algorithm>
#include <array>

#include "platform/com/Utf.h"

namespace _res_util {
namespace {

using tolvark::resources::ResStringTable;

// The result holds views into the table's own texts, not copies, so the table must stay in memory
// as long as the index is used.
std::vector<std::pair<UINT, std::u16string_view>> indexTable(const ResStringTable& table)
{
    std::vector<std::pair<UINT, std::u16string_view>> strings;
    strings.reserve(table.count);
    for (std::uint32_t i = 0; i < table.count; ++i) {
        const auto& entry = table.strings[i];
        // A null text is skipped because a view cannot be built from a null pointer; its id then
        // reads as absent.
        if (entry.text != nullptr) {
            strings.emplace_back(entry.id, std::u16string_view(entry.text));
        }
    }
    // A module built elsewhere need not be in order; the first text of an id wins, as a lookup
    // through the table would find it.
    std::stable_sort(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // unique drops only neighbours, so it needs the sort above, and the stable order makes the
    // survivor the earliest in the table: (7, "b"), (3, "a"), (7, "c") becomes (3, "a"), (7, "b").
    strings.erase(
        std::unique(strings.begin(), strings.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
        strings.end());
    return strings;
}

bool isSeparator(char16_t c)
{
    return c == u' ' || c == u',' || c == u'\t' || c == u'\n';
}

// A leading sign and digits, as a C runtime reads a whole number; anything else reads as 0.
long long parseWholeNumber(std::u16string_view token)
{
    std::size_t pos = 0;
    bool negative = false;
    if (pos < token.size() && (token[pos] == u'-' || token[pos] == u'+')) {
        negative = token[pos] == u'-';
        ++pos;
    }
    long long value = 0;
    for (; pos < token.size() && token[pos] >= u'0' && token[pos] <= u'9'; ++pos) {
        // Capping at each step keeps value * 10 within long long however many digits follow, and
        // the capped value still fails the 0..255 test in ParseResVersion.
        value = std::min(value * 10 + (token[pos] - u'0'), 1LL << 40);  // anything this big is out of range
    }
    return negative ? -value : value;
}

// The main module's folder, with its trailing '/'; empty when the path has none.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string stemOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes, so "main.so.1" gives "main.so"; a name whose only dot comes
    // first, such as ".main", stays whole.
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string baseNameOf(const ResourceModule& main)
{
    // A base name in the main module's own table wins over its file name, so the resource modules
    // can keep their names when the main file is called something else.
    if (const auto text = main.find(resBaseNameStringId); text && !text->empty()) {
        return platform::com::utf16ToUtf8(*text);
    }
    return stemOf(main.path());
}

// The loaded library becomes a module only with both exports and the main module's version.
ResourceModulePtr acceptModule(LibraryHandle library, const std::string& path, DWORD mainVersion)
{
    // The handle is owned by this function, so each early return below closes the library. The
    // version is checked before the table is asked for, so a table of another version is never
    // read.
    const auto version = reinterpret_cast<tolvark::resources::GetResDllVersionFunction>(
        dlsym(library.get(), tolvark::resources::versionExportName));
    if (version == nullptr || version() != mainVersion) {
        return nullptr;
    }
    const auto tableOf = reinterpret_cast<tolvark::resources::GetResStringTableFunction>(
        dlsym(library.get(), tolvark::resources::tableExportName));
    const ResStringTable* table = tableOf == nullptr ? nullptr : tableOf();
    if (table == nullptr) {
        return nullptr;
    }
    // The table lies inside the library; moving the handle into the module keeps it loaded while
    // the new index points at its texts.
    return std::make_shared<const ResourceModule>(std::move(library), *table, path, mainVersion);
}

}  // namespace

void LibraryCloser::operator()(void* handle) const
{
    dlclose(handle);
}

ResourceModule::ResourceModule(const ResStringTable& table, std::string path)
    : strings_(indexTable(table)), path_(std::move(path)), language_(table.language)
{
    // The lookup works here because strings_ was filled in the initializer list. Without a version
    // text the version is 0, as for a malformed one.
    const auto versionText = find(resVersionStringId);
    version_ = versionText ? ParseResVersion(*versionText) : 0;
}

ResourceModule::ResourceModule(LibraryHandle library, const ResStringTable& table, std::string path, DWORD version)
    : library_(std::move(library)),
      strings_(indexTable(table)),
      path_(std::move(path)),
      language_(table.language),
      version_(version)
{
}

std::optional<std::u16string_view> ResourceModule::find(UINT id) const
{
    // lower_bound gives the first entry whose id is not smaller, which may be a larger one: with
    // ids 3 and 7, asking for 5 lands on 7, hence the equality test.
    const auto it = std::lower_bound(strings_.begin(), strings_.end(), id,
                                     [](const auto& entry, UINT wanted) { return entry.first < wanted; });
    if (it == strings_.end() || it->first != id) {
        return std::nullopt;
    }
    return it->second;
}

DWORD ParseResVersion(std::u16string_view text)
{
    std::array<long long, 4> parts{};
    std::size_t count = 0;
    std::size_t pos = 0;
    // Stops after four numbers, so anything behind the fourth is ignored.
    while (count < parts.size()) {
        while (pos < text.size() && isSeparator(text[pos])) {
            ++pos;
        }
        if (pos == text.size()) {
            break;  // fewer than four numbers: the missing ones count as 0
        }
        const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(pos), text.end(), isSeparator);
        const auto tokenEnd = static_cast<std::size_t>(end - text.begin());
        // Only the leading digits of a token count, so "5b" gives 5 and "b5" gives 0.
        parts[count++] = parseWholeNumber(text.substr(pos, tokenEnd - pos));
        pos = tokenEnd;
    }
    DWORD version = 0;
    for (const auto part : parts) {
        if (part < 0 || part > 255) {
            return 0;
        }
        // Each step moves the earlier numbers up one byte: "9, 1, 0, 2" goes through 0x09, 0x0901
        // and 0x090100 to 0x09010002.
        version = (version << 8) | static_cast<DWORD>(part);
    }
    return version;
}

ResourceModulePtr LoadResourceDLL(const ResourceModule& main, LANGID langId)
{
    const std::string folder = folderOf(main.path());
    if (folder.empty()) {
        return nullptr;  // without a folder dlopen would search the library path, not beside us
    }
    const std::string base = folder + baseNameOf(main) + "_RES";

    // The order of this list is the order of trial, so an _xx module is preferred to one for the
    // language. For "/opt/app/main.so" without a base name text and an abbreviation "ABC", the
    // names are main_RES_xx.so, main_RES_ABC.so and main_RES_AB.so, all in /opt/app/.
    std::vector<std::string> candidates{base + "_xx.so"};
    const auto* language = platform::com::findLanguageOrFallback(platform::com::resolveLcid(langId));
    if (language != nullptr && !language->abbreviation.empty()) {
        const std::string abbreviation(language->abbreviation);
        candidates.push_back(base + "_" + abbreviation + ".so");
        // Shortening is done only for three letters; a two-letter abbreviation would just repeat
        // the name already added.
        if (abbreviation.size() == 3) {
            candidates.push_back(base + "_" + abbreviation.substr(0, 2) + ".so");
        }
    }

    for (const auto& path : candidates) {
        // RTLD_NOW makes a module with unresolved symbols fail here, where the next name can still
        // be tried. RTLD_LOCAL keeps its exports out of global symbol lookup, which matters
        // because all resource modules export the same two names.
        LibraryHandle library(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL));
        if (library) {
            return acceptModule(std::move(library), path, main.version());
        }
    }
    return nullptr;
}

}  // namespace _res_util
