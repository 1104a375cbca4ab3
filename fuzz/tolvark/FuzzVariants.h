// Plain VARIANTs read from a fuzz input, for the targets that pass values to components: each
// type a caller may send, whole numbers at their edges, finite reals, texts with characters that
// compare or convert oddly (folded letters, surrogates, nulls), and small integer arrays with any
// lower bound. No object and no reference: each target adds its own.
#pragma once

#include <string>

#include "fuzz/targets/ByteReader.h"
#include "platform/com/ComVariant.h"

namespace vurno::fuzz {

// A text of up to 15 characters.
std::u16string textFrom(ByteReader& in);

// A value of a plain type (VT_EMPTY, VT_NULL, numbers, dates, currency, texts, Booleans, errors,
// integer arrays).
platform::com::ComVariant plainValueFrom(ByteReader& in);

}  // namespace vurno::fuzz
