// The values of a filter item written as the selection formula writes them: numbers with a point,
// texts in double quotes, dates as Date (y,m,d) or DateTime (y,m,d,h,mi,s), Booleans as true and
// false, a range as "begin to end". A text that refers to a parameter ("{?Name}", "{?Name}[2]") is
// the reference itself, not a quoted text.
#pragma once

#include <string>

#include "platform/com/Variant.h"

namespace platform::reportserver {

// The value, or a value object of the data definition (a discrete or a range value) it holds; "?"
// for anything else.
std::u16string formulaLiteral(const VARIANT& value);

}  // namespace platform::reportserver
