// LongToBstr: a whole number as its decimal text, as the requests and messages that carry a number
// in text want it.
#pragma once

#include "platform/com/ComBstr.h"
#include "platform/com/ComTypes.h"

namespace tolvark {

// "-12", "0", "2147483647". Raises _com_error with E_OUTOFMEMORY when the string cannot be made.
platform::com::ComBstr LongToBstr(LONG value);

}  // namespace tolvark
