// Tolvark's string table in English: the one source of every id and text, from which both the
// main module's own table and the English resource module are built.
#pragma once

#include <span>

#include "shared/res/ResStringTable.h"

namespace tolvark::resources {

// LANGIDs the English texts are served as.
inline constexpr std::uint16_t mainTableLanguage = 4105;  // the library's own table
inline constexpr std::uint16_t englishModuleLanguage = 0x0409;

// Sorted by id, each id once.
std::span<const ResString> englishStrings();
// The table compiled into the library itself.
const ResStringTable& mainStringTable();

}  // namespace tolvark::resources
