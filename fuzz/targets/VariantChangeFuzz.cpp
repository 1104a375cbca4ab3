// Any bytes as a VARIANT: the first byte picks its type, the next 16 fill its value (for a
// DECIMAL its scale, sign and digits as they come, so every scale up to 255 is tried), and for
// a text the rest is its UTF-16 characters. It is then changed to every type, under en-GB and
// en-US. A refusal is fine; a crash, a result of another type, a destination touched by a
// refusal or a malformed DECIMAL made by a conversion is a fault.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/com/Bstr.h"
#include "platform/com/Decimal.h"
#include "platform/com/Variant.h"
#include "platform/com/VariantChange.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vurno::fuzz {
namespace {

constexpr VARTYPE kTypes[] = {VT_EMPTY, VT_NULL,    VT_I2, VT_I4,  VT_R4,  VT_R8,  VT_CY, VT_DATE, VT_BSTR, VT_ERROR,
                              VT_BOOL,  VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8,  VT_INT,  VT_UINT};
constexpr LCID kLocales[] = {0x0809, 0x0409};
constexpr std::size_t kValueBytes = 16;

// The source VARIANT; a text owns its BSTR, freed by VariantClear.
VARIANT sourceOf(const std::uint8_t* data, std::size_t size)
{
    VARIANT v;
    VariantInit(&v);
    if (size == 0) {
        return v;
    }
    const VARTYPE type = kTypes[data[0] % std::size(kTypes)];
    const std::uint8_t* value = data + 1;
    const std::size_t valueSize = std::min(size - 1, kValueBytes);
    if (type == VT_BSTR) {
        std::u16string text((size - 1) / 2, u'\0');
        std::memcpy(text.data(), value, text.size() * sizeof(char16_t));
        v.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        fuzzCheck(v.bstrVal != nullptr, "a text cannot be allocated");
    } else if (type == VT_DECIMAL) {
        std::memcpy(&v.decVal, value, valueSize);  // all 16 bytes, the type word then overwritten
    } else {
        std::memcpy(&v.llVal, value, std::min(valueSize, sizeof(v.llVal)));
    }
    v.vt = type;
    return v;
}

// The whole-number types whose text must read back exactly, and their value.
bool wholeValue(const VARIANT& v, __int128* value)
{
    switch (v.vt) {
        case VT_UI2:
            *value = v.uiVal;
            return true;
        case VT_I4:
            *value = v.lVal;
            return true;
        case VT_I8:
            *value = v.llVal;
            return true;
        case VT_UI8:
            *value = v.ullVal;
            return true;
        default:
            return false;
    }
}

bool sameBytes(const VARIANT& a, const VARIANT& b)
{
    return std::memcmp(&a, &b, sizeof(VARIANT)) == 0;
}

void changeToEveryType(const VARIANT& source)
{
    for (const LCID lcid : kLocales) {
        for (const VARTYPE target : kTypes) {
            VARIANT dest;
            std::memset(&dest, 0, sizeof dest);
            dest.vt = VT_I4;
            dest.lVal = 0x5A5A5A5A;
            const VARIANT before = dest;
            const HRESULT hr = VariantChangeTypeEx(&dest, &source, lcid, 0, target);
            if (FAILED(hr)) {
                fuzzCheck(sameBytes(dest, before), "a refused change touched the destination");
                continue;
            }
            fuzzCheck(dest.vt == target, "a change gave another type than asked for");
            if (target == VT_DECIMAL) {
                fuzzCheck(platform::com::decimalScaleValid(dest.decVal), "a change made a DECIMAL scaled past 28");
            }
            if (target == VT_BSTR) {
                fuzzCheck(dest.bstrVal != nullptr, "a change to text gave no text");
                // Whole numbers written as text read back as the same number.
                __int128 written = 0;
                __int128 read = 0;
                if (wholeValue(source, &written)) {
                    VARIANT back;
                    VariantInit(&back);
                    fuzzCheck(VariantChangeTypeEx(&back, &dest, lcid, 0, source.vt) == S_OK &&
                                  wholeValue(back, &read) && read == written,
                              "a whole number does not read back from its text");
                }
            }
            VariantClear(&dest);
        }
        // In place, as callers do with dest == src: a copy keeps the source intact for the next round.
        VARIANT inPlace;
        VariantInit(&inPlace);
        fuzzCheck(SUCCEEDED(VariantCopy(&inPlace, &source)), "the source cannot be copied");
        VariantChangeTypeEx(&inPlace, &inPlace, lcid, 0, VT_BSTR);
        VariantClear(&inPlace);
    }
}

}  // namespace

int fuzzVariantChange(const std::uint8_t* data, std::size_t size)
{
    VARIANT source = sourceOf(data, size);
    changeToEveryType(source);
    VariantClear(&source);
    return 0;
}

}  // namespace vurno::fuzz
