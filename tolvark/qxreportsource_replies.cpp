// The report source's readings of plain data (see qxreportsource_replies.h).
#include "tolvark/qxreportsource_replies.h"

#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/com/SafeArray.h"

namespace tolvark::reportsource {

namespace {

bool isSpace(unsigned char c) noexcept
{
    // The range from '\t' to '\r' takes in tab, line feed, vertical tab, form feed and carriage
    // return, independently of the locale.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// One element's value as a wide signed number, by the element type; false for a type that is no
// integer.
bool wideValue(VARTYPE type, const unsigned char* element, std::int64_t& value, bool& beyond) noexcept
{
    beyond = false;
    switch (type) {
        case VT_I1: {
            signed char v;
            // The bytes are copied because the buffer has no alignment promise for wider types. A
            // signed type keeps the sign: 0xFF reads as -1.
            std::memcpy(&v, element, sizeof(v));
            value = v;
            return true;
        }
        case VT_UI1:
            value = *element;
            return true;
        case VT_I2:
        case VT_UI2: {
            std::uint16_t v;
            std::memcpy(&v, element, sizeof(v));
            value = v;
            return true;
        }
        case VT_I4:
        case VT_INT: {
            std::int32_t v;
            std::memcpy(&v, element, sizeof(v));
            value = v;
            return true;
        }
        case VT_UI4:
        case VT_UINT: {
            // Read unsigned, so 4294967295 stays a large positive number and fails the caller's
            // LONG range test instead of turning into -1.
            std::uint32_t v;
            std::memcpy(&v, element, sizeof(v));
            value = v;
            return true;
        }
        case VT_I8: {
            std::int64_t v;
            std::memcpy(&v, element, sizeof(v));
            value = v;
            return true;
        }
        case VT_UI8: {
            std::uint64_t v;
            std::memcpy(&v, element, sizeof(v));
            // Values from 2^63 up don't fit the signed result. They are flagged and value is set
            // to 0, so the caller must test beyond before it trusts value.
            beyond = v > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
            value = beyond ? 0 : static_cast<std::int64_t>(v);
            return true;
        }
        default:
            return false;
    }
}

// Zero marks a type that is not accepted. The types listed must match those in wideValue, because
// readMaxNodeCounts relies on this check and ignores wideValue's result.
unsigned sizeOf(VARTYPE type) noexcept
{
    switch (type) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return 4;
        case VT_I8:
        case VT_UI8:
            return 8;
        default:
            return 0;
    }
}

// The array a VARIANT holds, by value or by reference (also through a by-reference VARIANT), and
// the element type it declares; null when it holds none.
SAFEARRAY* arrayIn(const VARIANT& value, VARTYPE& declared) noexcept
{
    const VARIANT* holder = &value;
    if (holder->vt == (VT_BYREF | VT_VARIANT)) {
        holder = holder->pvarVal;
        if (holder == nullptr) {
            return nullptr;
        }
    }
    if ((holder->vt & VT_ARRAY) == 0) {
        return nullptr;
    }
    // The mask removes the array and by-reference flags: VT_ARRAY | VT_BYREF | VT_I4 leaves VT_I4.
    // The array returned still belongs to the VARIANT and must not be destroyed.
    declared = static_cast<VARTYPE>(holder->vt & VT_TYPEMASK);
    if ((holder->vt & VT_BYREF) != 0) {
        return holder->pparray != nullptr ? *holder->pparray : nullptr;
    }
    return holder->parray;
}

}  // namespace

// Reads leading space, one optional sign and then digits, stopping at the first other character: "
// 12x" gives 12. Text without digits gives 0 and still succeeds. On overflow, page is not written.
HRESULT parsePageNumber(std::span<const unsigned char> text, LONG* page) noexcept
{
    std::size_t at = 0;
    while (at < text.size() && isSpace(text[at])) {
        ++at;
    }
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // Counted in the negative range, which holds LONG's smallest value as well.
    constexpr std::int64_t limit = -static_cast<std::int64_t>(std::numeric_limits<LONG>::min());
    std::int64_t magnitude = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        magnitude = magnitude * 10 + (text[at] - '0');
        // Tested after every digit, so the 64-bit sum can't overflow however long the text is. The
        // limit is 2147483648, which passes here and is accepted only with a minus sign; the test
        // after the loop refuses it otherwise.
        if (magnitude > limit) {
            return DISP_E_OVERFLOW;
        }
    }
    if (!negative && magnitude > std::numeric_limits<LONG>::max()) {
        return DISP_E_OVERFLOW;
    }
    *page = static_cast<LONG>(negative ? -magnitude : magnitude);
    return S_OK;
}

HRESULT readMaxNodeCounts(const VARIANT& counts, std::vector<LONG>& values)
{
    values.clear();
    VARTYPE declared = VT_EMPTY;
    SAFEARRAY* array = arrayIn(counts, declared);
    if (array == nullptr) {
        return E_FAIL;
    }
    VARTYPE type = VT_EMPTY;
    // An array may carry no type of its own, in which case the type declared by the VARIANT is
    // used.
    if (FAILED(SafeArrayGetVartype(array, &type)) || type == VT_EMPTY) {
        type = declared;
    }
    const UINT dims = SafeArrayGetDim(array);
    // The element size must agree with the type. This also keeps SafeArrayGetElement within the
    // 8-byte buffer below.
    if (sizeOf(type) == 0 || dims == 0 || SafeArrayGetElemsize(array) != sizeOf(type)) {
        return E_FAIL;
    }
    // The other dimensions stay at their lower bounds: only the first is read.
    std::vector<LONG> indices(dims);
    // Dimensions are numbered from 1 in the SAFEARRAY calls, but their indices are stored from 0.
    for (UINT dim = 1; dim <= dims; ++dim) {
        if (FAILED(SafeArrayGetLBound(array, dim, &indices[dim - 1]))) {
            return E_FAIL;
        }
    }
    LONG upper = 0;
    if (FAILED(SafeArrayGetUBound(array, 1, &upper))) {
        return E_FAIL;
    }
    const LONG lower = indices[0];
    // A 64-bit counter lets the loop end even when upper is the largest LONG, where a LONG counter
    // would overflow. An empty array, with upper below lower, gives an empty list and S_OK.
    for (std::int64_t index = lower; index <= upper; ++index) {
        indices[0] = static_cast<LONG>(index);
        unsigned char element[8] = {};
        if (const HRESULT hr = SafeArrayGetElement(array, indices.data(), element); FAILED(hr)) {
            return hr;
        }
        std::int64_t value = 0;
        bool beyond = false;
        wideValue(type, element, value, beyond);
        if (beyond || value > std::numeric_limits<LONG>::max() || value < std::numeric_limits<LONG>::min()) {
            // One value out of range rejects the whole list, so the numbers already read are
            // dropped.
            values.clear();
            return DISP_E_OVERFLOW;
        }
        values.push_back(static_cast<LONG>(value));
    }
    return S_OK;
}

}  // namespace tolvark::reportsource
