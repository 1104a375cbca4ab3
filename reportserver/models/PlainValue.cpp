// PlainValue: texts through the variant conversion every stand-in shows values with.
#include "reportserver/models/PlainValue.h"

#include "platform/com/Bstr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/VariantChange.h"

namespace platform::reportserver {

// Sorts VARIANTs into plain values and the rest, turns them into text and compares them, with the
// comparison built on that text.
bool isPlainValue(const VARIANT& value) noexcept
{
    if ((value.vt & (VT_ARRAY | VT_BYREF)) != 0) {
        return false;
    }
    return value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN && value.vt != VT_VARIANT;
}

std::u16string plainValueText(const VARIANT& value)
{
    if (value.vt == VT_EMPTY) {
        return u"";
    }
    com::ComVariant text;
    if (FAILED(VariantChangeType(text.receive(), &value, 0, VT_BSTR))) {
        return u"?";
    }
    return std::u16string(com::bstrView(text.get().bstrVal));
}

bool plainValuesEqual(const VARIANT& a, const VARIANT& b)
{
    // The type test keeps a VT_I4 5 apart from a VT_BSTR "5", whose texts match; two values of one
    // type that do not convert compare equal, both being "?".
    return a.vt == b.vt && plainValueText(a) == plainValueText(b);
}

}  // namespace platform::reportserver
