// What each test resource module supplies: its string table and the version it claims to be built
// for. TestResModule.cpp, built into every such module, turns them into the module's exports.
#pragma once

#include <cstdint>

#include "shared/res/ResStringTable.h"

namespace tolvark::resources::testing {

extern const ResStringTable moduleTable;
extern const std::uint32_t moduleVersion;

}  // namespace tolvark::resources::testing
