// The binary shape in which a string table travels between Tolvark and its per-language resource
// modules: plain structs and C functions, so a module built apart from Tolvark can hand its table
// over without any C++ type or exception crossing the library boundary.
#pragma once

#include <cstdint>

namespace tolvark::resources {

struct ResString {
    std::uint32_t id;
    const char16_t* text;  // NUL-terminated UTF-16, lives as long as the module is loaded
};

struct ResStringTable {
    std::uint16_t language;  // LANGID of the texts
    std::uint32_t count;
    const ResString* strings;
};

// What a resource module exports, by these names and nothing else.
inline constexpr char versionExportName[] = "GetResDllVersion";
inline constexpr char tableExportName[] = "GetResStringTable";
using GetResDllVersionFunction = std::uint32_t (*)();
using GetResStringTableFunction = const ResStringTable* (*)();

// The version our modules are built for; Tolvark accepts a module only when this equals the
// version text (string 64321) of its own table.
inline constexpr std::uint32_t resModuleVersion = 0x09000000;

}  // namespace tolvark::resources
