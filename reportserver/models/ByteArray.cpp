// ByteArray: the bytes are copied straight between the object's state and a SAFEARRAY under the
// lock, once each way: a page of a report can be large, and the copy is the whole cost.
#include "reportserver/models/ByteArray.h"

#include <cstring>
#include <limits>

#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace platform::reportserver {

namespace {

// Keeps a block of bytes and converts it between three forms: the vector in the state, a SAFEARRAY
// for COM callers and hexadecimal text for XML. Reading out makes a new array under the lock,
// which get_Bytes wraps in a VARIANT. Writing in checks and copies the caller's array first and
// takes the lock just to swap the result in. Text is parsed into a separate vector as well, so bad
// input leaves the old bytes alone.
int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

// The one-dimensional byte array a VARIANT holds (by value or by reference), or null for VT_EMPTY;
// E_INVALIDARG for anything else.
HRESULT byteArrayIn(const VARIANT& value, SAFEARRAY*& array)
{
    array = nullptr;
    if (value.vt == VT_EMPTY) {
        return S_OK;
    }
    // A null array pointer passes here and counts as no bytes, like VT_EMPTY; with VT_BYREF, a
    // null pointer to the array pointer is refused.
    if (value.vt == (VT_ARRAY | VT_UI1)) {
        array = value.parray;
    } else if (value.vt == (VT_BYREF | VT_ARRAY | VT_UI1) && value.pparray != nullptr) {
        array = *value.pparray;
    } else {
        return E_INVALIDARG;
    }
    if (array != nullptr && SafeArrayGetDim(array) != 1) {
        return E_INVALIDARG;
    }
    return S_OK;
}

}  // namespace

HRESULT ByteArrayState::equals(const ByteArrayState& other, bool& equal) const
{
    equal = bytes == other.bytes;
    return S_OK;
}

std::u16string ByteArrayState::text() const
{
    return numberText(static_cast<long long>(bytes.size())) + u" bytes";
}

void ByteArrayState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    static constexpr char16_t digits[] = u"0123456789ABCDEF";
    std::u16string hex;
    hex.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // The high half comes first: 0x3F gives digit 3 and then digit F, the order load relies
        // on.
        hex += digits[byte >> 4];
        hex += digits[byte & 0xF];
    }
    _xml_util::writeString(element, u"Bytes", SABstr(hex), context);
}

void ByteArrayState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    const std::u16string hex = readStringElement(element, u"Bytes");
    // Checked before the loop, which reads two characters per step and would otherwise run past
    // the last one.
    if (hex.size() % 2 != 0) {
        throw _com_error(E_INVALIDARG);
    }
    std::vector<std::uint8_t> read;
    read.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int high = hexValue(hex[i]);
        const int low = hexValue(hex[i + 1]);
        if (high < 0 || low < 0) {
            throw _com_error(E_INVALIDARG);
        }
        // For "3F" high is 3 and low is 15, so the byte is 3 * 16 + 15 = 63. Lower-case digits are
        // accepted as well, though save writes upper case.
        read.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    bytes.swap(read);
}

const com::DispatchTable<ByteArray>& ByteArray::dispatchTable()
{
    static const com::DispatchTable<ByteArray> table =
        modelTable(com::property(u"Size", 1, &ByteArray::get_Size),
                   com::property(u"Bytes", 2, &ByteArray::get_Bytes, &ByteArray::put_Bytes));
    return table;
}

HRESULT ByteArray::get_Size(LONG* size)
{
    if (size == nullptr) {
        return E_POINTER;
    }
    *size = locked([](const ByteArrayState& state) { return static_cast<LONG>(state.bytes.size()); });
    return S_OK;
}

HRESULT ByteArray::GetBytes(SAFEARRAY** bytes)
{
    if (bytes == nullptr) {
        return E_POINTER;
    }
    *bytes = nullptr;
    // Size and contents are read under one lock, so a put from another thread cannot change the
    // length between creating the array and filling it.
    return locked([&](const ByteArrayState& state) {
        SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(state.bytes.size()));
        if (array == nullptr) {
            return E_OUTOFMEMORY;
        }
        if (!state.bytes.empty()) {
            void* data = nullptr;
            if (HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) {
                // The caller has not been given the array yet, so it must be freed here.
                SafeArrayDestroy(array);
                return hr;
            }
            std::memcpy(data, state.bytes.data(), state.bytes.size());
            SafeArrayUnaccessData(array);
        }
        *bytes = array;
        return S_OK;
    });
}

HRESULT ByteArray::get_Bytes(VARIANT* bytes)
{
    if (bytes == nullptr) {
        return E_POINTER;
    }
    SAFEARRAY* array = nullptr;
    if (HRESULT hr = GetBytes(&array); FAILED(hr)) {
        return hr;
    }
    // The target is initialised, not cleared: whatever it held before is not released. This comes
    // after GetBytes has succeeded, so on failure the variant stays untouched. From here on the
    // caller owns the array through the variant.
    VariantInit(bytes);
    bytes->vt = VT_ARRAY | VT_UI1;
    bytes->parray = array;
    return S_OK;
}

HRESULT ByteArray::put_Bytes(VARIANT bytes)
{
    SAFEARRAY* array = nullptr;
    if (HRESULT hr = byteArrayIn(bytes, array); FAILED(hr)) {
        return hr;
    }
    std::vector<std::uint8_t> copy;
    if (array != nullptr) {
        LONG lower = 0;
        LONG upper = -1;
        if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) {
            return E_INVALIDARG;
        }
        // Both bounds are inclusive: 0 and 3 give 4 bytes, 0 and -1 give none. The sum is done in
        // 64 bits because the bounds may span more than a LONG can hold.
        const long long count = static_cast<long long>(upper) - lower + 1;
        if (count > 0) {
            // Keeps the count within what get_Size can return as a LONG.
            if (count > std::numeric_limits<LONG>::max()) {
                return E_INVALIDARG;
            }
            void* data = nullptr;
            if (HRESULT hr = SafeArrayAccessData(array, &data); FAILED(hr)) {
                return hr;
            }
            try {
                const auto* first = static_cast<const std::uint8_t*>(data);
                copy.assign(first, first + count);
            } catch (const std::bad_alloc&) {
                // The array stays locked until it is unaccessed, so this path has to do it too
                // before leaving.
                SafeArrayUnaccessData(array);
                return E_OUTOFMEMORY;
            }
            SafeArrayUnaccessData(array);
        }
    }
    // The old bytes are freed after the lock, with `copy`.
    locked([&](ByteArrayState& state) { state.bytes.swap(copy); });
    return S_OK;
}

}  // namespace platform::reportserver
