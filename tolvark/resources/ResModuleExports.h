// The two functions every resource module exports; a module's sources include this and define them.
#pragma once

#include "shared/res/ResStringTable.h"

#define TOLVARK_RES_EXPORT extern "C" __attribute__((visibility("default")))

TOLVARK_RES_EXPORT std::uint32_t GetResDllVersion();
TOLVARK_RES_EXPORT const tolvark::resources::ResStringTable* GetResStringTable();
