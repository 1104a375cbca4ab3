// Evaluates a parsed formula over one row, its fields already looked up.
#pragma once

#include "platform/db/Value.h"
#include "platform/reportrt/FormulaTree.h"

#include <span>

namespace platform::reportrt::formula {

// fields[i] is the value of Formula::Node::fields[i] in this row, never null.
bool evaluate(const Condition& condition, std::span<const db::Value* const> fields);

}  // namespace platform::reportrt::formula
