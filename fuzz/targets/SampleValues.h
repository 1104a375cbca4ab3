// Field values the report targets evaluate their parsed input over: Null, the edges of
// 64-bit whole numbers, decimals, texts that read as numbers or date-times, and a blob.
#pragma once

#include "platform/db/Value.h"

#include <QString>
#include <vector>

namespace vurno::fuzz {

const std::vector<platform::db::Value>& sampleValues();

// The sample a field name stands for: the same name in any case gives the same value.
const platform::db::Value& sampleFor(const QString& name);

}  // namespace vurno::fuzz
