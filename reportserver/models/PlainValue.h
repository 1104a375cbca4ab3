// PlainValue: what the value stand-ins (a value list, a discrete or range value, a parameter's
// bounds) do alike with a plain value (a number, text, date or Boolean kept in a VARIANT): tell it
// from an object, compare it and describe it.
#pragma once

#include <string>

#include "platform/com/Variant.h"

namespace platform::reportserver {

// Neither an object nor an array nor a value by reference.
bool isPlainValue(const VARIANT& value) noexcept;
// The value as text, as a message shows it; empty for VT_EMPTY, "?" for one that has none.
std::u16string plainValueText(const VARIANT& value);
// The same type and the same text (texts case-sensitively).
bool plainValuesEqual(const VARIANT& a, const VARIANT& b);

}  // namespace platform::reportserver
