// Plain VARIANTs from fuzz bytes; see the header.
#include "fuzz/tolvark/FuzzVariants.h"

#include <cstdint>
#include <limits>

#include "platform/com/SafeArray.h"

namespace vurno::fuzz {

namespace {

// Characters a byte at 0xF0 or above stands for.
constexpr char16_t specialCharacters[] = {
    u'\0',  u'\u00E4', u'\u00C4', u'\u0130', u'\u0131', u'\u00DF', 0xD800, 0xDC00,
    0xFFFF, u'\u03A3', u'\u03C2', u'<',      u'&',      u'"',      u'\r',  u'\u2028',
};

// Eight entries, so the pick byte's remainder keeps its low three bits.
constexpr std::int32_t edgeNumbers[] = {
    0, 1, -1, std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), 32767, -32768, 65535};

// Reads one byte and lets it choose the kind of number: below 0x80 it indexes the edge values
// (0x0B is 11, 11 % 8 = 3, the largest int32), otherwise a whole u32 follows, its bits taken as
// signed.
std::int32_t numberFrom(ByteReader& in)
{
    const std::uint8_t pick = in.byte();
    if (pick < 0x80) {
        return edgeNumbers[pick % std::size(edgeNumbers)];
    }
    return static_cast<std::int32_t>(in.u32());
}

// Takes type, count (0 to 4) and lower bound from the input in that order, then one number per
// element. An array that cannot be created gives an empty value.
platform::com::ComVariant integerArrayFrom(ByteReader& in)
{
    constexpr VARTYPE types[] = {VT_I4, VT_I2, VT_UI1, VT_UI2, VT_UI4, VT_I1};
    const VARTYPE type = types[in.byte() % std::size(types)];
    const ULONG count = in.byte() % 5;
    const LONG lower = numberFrom(in);
    SAFEARRAY* array = SafeArrayCreateVector(type, lower, count);
    if (array == nullptr) {
        return {};
    }
    for (ULONG at = 0; at < count; ++at) {
        // Added in 64 bits so the sum is exact even at the edge: lower 2147483647 with at 1 gives
        // 2147483648 before the cast to LONG.
        LONG index = static_cast<LONG>(static_cast<std::int64_t>(lower) + at);
        // Wide enough for each type in the list; the put reads just the element's size, so on a
        // little-endian machine 65535 lands in a VT_UI1 element as 255.
        const LONGLONG value = numberFrom(in);
        // Every integer member starts at the same place, whatever its size.
        SafeArrayPutElement(array, &index, const_cast<LONGLONG*>(&value));
    }
    VARIANT made;
    VariantInit(&made);
    made.vt = static_cast<VARTYPE>(VT_ARRAY | type);
    made.parray = array;
    platform::com::ComVariant value;
    value.attach(&made);
    return value;
}

}  // namespace

// The first byte sets the length, then each unit takes one byte. Below 0xF0 the byte is the code
// unit itself; 0xF6 picks entry 6, the lone surrogate 0xD800.
std::u16string textFrom(ByteReader& in)
{
    std::u16string text(in.byte() % 16, u' ');
    for (char16_t& c : text) {
        const std::uint8_t b = in.byte();
        c = b < 0xF0 ? static_cast<char16_t>(b) : specialCharacters[b - 0xF0];
    }
    return text;
}

platform::com::ComVariant plainValueFrom(ByteReader& in)
{
    VARIANT v;
    VariantInit(&v);
    // Remainder 13 falls to the default and builds an array; 0 leaves the VT_EMPTY that
    // VariantInit set.
    switch (in.byte() % 14) {
        case 0:
            break;
        case 1:
            v.vt = VT_NULL;
            break;
        case 2:
            v.vt = VT_I2;
            v.iVal = static_cast<short>(numberFrom(in));
            break;
        case 3:
            v.vt = VT_I4;
            v.lVal = numberFrom(in);
            break;
        case 4:
            // Finite: a saved real is the shortest text that reads back exactly.
            v.vt = VT_R8;
            // The divisor runs from 1 to 256, so it is never zero.
            v.dblVal = static_cast<double>(numberFrom(in)) / (1 + in.byte());
            break;
        case 5:
            return platform::com::ComVariant(std::u16string_view(textFrom(in)));
        case 6:
            v.vt = VT_BOOL;
            v.boolVal = (in.byte() & 1) != 0 ? VARIANT_TRUE : VARIANT_FALSE;
            break;
        case 7:
            v.vt = VT_DATE;
            // A date counts days, so one step here is 22.5 minutes.
            v.date = static_cast<double>(numberFrom(in)) / 64.0;
            break;
        case 8:
            v.vt = VT_CY;
            // Currency is stored in ten-thousandths; widening first keeps 2147483647 * 10000 from
            // overflowing 32 bits.
            v.cyVal.int64 = static_cast<LONGLONG>(numberFrom(in)) * 10000;
            break;
        case 9:
            v.vt = VT_ERROR;
            v.scode = (in.byte() & 1) != 0 ? DISP_E_PARAMNOTFOUND : static_cast<SCODE>(numberFrom(in));
            break;
        case 10:
            v.vt = VT_I8;
            // A shift of at most 32 keeps every int32 within 64 bits: the smallest, -2^31, becomes
            // exactly -2^63.
            v.llVal = static_cast<LONGLONG>(numberFrom(in)) << (in.byte() % 33);
            break;
        case 11:
            v.vt = VT_UI1;
            v.bVal = in.byte();
            break;
        case 12:
            v.vt = VT_UI4;
            v.ulVal = static_cast<ULONG>(numberFrom(in));
            break;
        default:
            return integerArrayFrom(in);
    }
    platform::com::ComVariant value;
    value.attach(&v);
    return value;
}

}  // namespace vurno::fuzz
