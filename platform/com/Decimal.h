// DECIMAL: a 96-bit unsigned integer with a sign and a power-of-ten scale 0..28, so decimal
// fractions such as 0.1 are held exactly. Helpers convert it to and from text and doubles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"

using USHORT = std::uint16_t;
using ULONGLONG = std::uint64_t;

// Classic layout: 16 bytes, the first word reserved (a VARIANT's type sits there when it overlays one).
struct DECIMAL {
    USHORT wReserved;
    BYTE scale;
    BYTE sign;
    ULONG Hi32;
    ULONGLONG Lo64;
};

static_assert(sizeof(DECIMAL) == 16, "DECIMAL is 16 bytes");

inline constexpr BYTE DECIMAL_NEG = 0x80;

namespace platform::com {

inline constexpr int decimalMaxScale = 28;

// An exact decimal number: mag / 10^scale, negative when neg. Used between the conversions, wider
// than DECIMAL so that intermediate results can be checked before they are narrowed.
struct DecimalValue {
    bool neg = false;
    unsigned __int128 mag = 0;
    int scale = 0;
};

// Reads the fields as they are, whatever the scale: only for a DECIMAL known to be well formed.
PLATFORM_COM_API DecimalValue decimalValue(const DECIMAL& d);
// A scale above 28 is no number: every DECIMAL that comes from a caller is checked with this
// before its value is read, and refused with E_INVALIDARG (it is malformed, not out of range).
PLATFORM_COM_API bool decimalScaleValid(const DECIMAL& d);
// decimalValue after that check: E_INVALIDARG for a scale above 28, *out left alone.
PLATFORM_COM_API HRESULT readDecimal(const DECIMAL& d, DecimalValue* out);
// Rounds away extra scale (half to even) and fails with DISP_E_OVERFLOW when the magnitude needs more than 96 bits.
PLATFORM_COM_API HRESULT decimalFromValue(DecimalValue value, DECIMAL* out);
// Parses [blanks][sign]digits[,digits][.digits][e[sign]digits][blanks]; grouping commas are allowed
// before the point. DISP_E_TYPEMISMATCH for anything else, DISP_E_OVERFLOW when too large.
PLATFORM_COM_API HRESULT decimalValueFromText(std::u16string_view text, DecimalValue* out);
// Plain text with '.' and no grouping; trailing fractional zeros are dropped ("123.4500" gives "123.45").
PLATFORM_COM_API std::u16string decimalValueText(DecimalValue value);
// Divides by 10^scale rounding half to even, giving the nearest integer (0 for a scale past 38,
// where 10^scale exceeds every 128-bit magnitude).
PLATFORM_COM_API DecimalValue decimalRound(DecimalValue value, int scale);
// 15 significant digits, as the classic double to DECIMAL conversion keeps.
PLATFORM_COM_API HRESULT decimalValueFromDouble(double value, DecimalValue* out);
PLATFORM_COM_API double decimalValueToDouble(DecimalValue value);

}  // namespace platform::com
