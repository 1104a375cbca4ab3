// SAFEARRAY operations driven by the input: creation with any bounds, element access, redim and
// copy. A size that memory cannot address must be refused (never wrapped into a small block an
// index then writes past); a size that could be allocated but is large is not tried, so a run
// never exhausts the machine.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/ByteReader.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/com/SafeArray.h"

#include <cstring>
#include <vector>

namespace vurno::fuzz {

namespace {

constexpr VARTYPE types[] = {VT_UI1, VT_I2, VT_I4, VT_R8, VT_BSTR, VT_VARIANT};
// The largest array a run makes.
constexpr unsigned __int128 largestBytes = 16u << 20;
// What memory can address: larger sizes must be refused.
constexpr unsigned __int128 addressable = static_cast<unsigned __int128>(PTRDIFF_MAX);

unsigned __int128 bytesOf(const std::vector<SAFEARRAYBOUND>& bounds, ULONG elementSize)
{
    // A dimension of no elements makes an empty array, however large the others are.
    for (const SAFEARRAYBOUND& bound : bounds) {
        if (bound.cElements == 0) {
            return 0;
        }
    }
    unsigned __int128 bytes = elementSize;
    for (const SAFEARRAYBOUND& bound : bounds) {
        bytes *= bound.cElements;
        if (bytes > addressable) {
            return addressable + 1;
        }
    }
    return bytes;
}

ULONG sizeOf(VARTYPE vt)
{
    switch (vt) {
        case VT_UI1:
            return 1;
        case VT_I2:
            return 2;
        case VT_I4:
            return 4;
        case VT_R8:
            return 8;
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return sizeof(void*);
    }
}

void putOne(SAFEARRAY* array, VARTYPE vt, LONG* indices, std::uint32_t value)
{
    HRESULT hr = S_OK;
    if (vt == VT_BSTR) {
        BSTR text = SysAllocString(u"x");
        hr = SafeArrayPutElement(array, indices, text);
        SysFreeString(text);
    } else if (vt == VT_VARIANT) {
        VARIANT number;
        VariantInit(&number);
        number.vt = VT_I4;
        number.lVal = static_cast<LONG>(value);
        hr = SafeArrayPutElement(array, indices, &number);
    } else {
        // Room for the widest member, with the number in its first bytes whatever the member's size.
        alignas(8) unsigned char slot[8] = {};
        std::memcpy(slot, &value, sizeof value);
        hr = SafeArrayPutElement(array, indices, slot);
    }
    fuzzCheck(hr == S_OK || hr == DISP_E_BADINDEX || hr == E_OUTOFMEMORY, "a put gave an unexpected code");
}

void getOne(SAFEARRAY* array, VARTYPE vt, LONG* indices)
{
    alignas(VARIANT) unsigned char slot[sizeof(VARIANT)] = {};
    const HRESULT hr = SafeArrayGetElement(array, indices, slot);
    fuzzCheck(hr == S_OK || hr == DISP_E_BADINDEX || hr == E_OUTOFMEMORY, "a get gave an unexpected code");
    if (hr == S_OK && vt == VT_BSTR) {
        SysFreeString(*reinterpret_cast<BSTR*>(slot));
    } else if (hr == S_OK && vt == VT_VARIANT) {
        VariantClear(reinterpret_cast<VARIANT*>(slot));
    }
}

}  // namespace

int fuzzSafeArray(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    const VARTYPE vt = types[in.byte() % std::size(types)];
    const UINT dims = 1 + in.byte() % 4;
    std::vector<SAFEARRAYBOUND> bounds(dims);
    for (SAFEARRAYBOUND& bound : bounds) {
        bound.cElements = in.u32();
        bound.lLbound = static_cast<LONG>(in.u32());
    }
    const unsigned __int128 bytes = bytesOf(bounds, sizeOf(vt));
    if (bytes > largestBytes && bytes <= addressable) {
        return 0;  // could be made, but too large for a run
    }
    SAFEARRAY* array = SafeArrayCreate(vt, dims, bounds.data());
    if (bytes > addressable) {
        fuzzCheck(array == nullptr, "an array too large to address was made");
        SafeArrayDestroy(array);
        return 0;
    }
    if (array == nullptr) {
        return 0;
    }
    std::vector<LONG> indices(dims);
    while (!in.done()) {
        const std::uint8_t op = in.byte() % 4;
        for (LONG& index : indices) {
            index = static_cast<LONG>(in.u32());
        }
        if (op == 0) {
            putOne(array, vt, indices.data(), in.u32());
        } else if (op == 1) {
            getOne(array, vt, indices.data());
        } else if (op == 2) {
            SAFEARRAYBOUND last{in.u32(), static_cast<LONG>(in.u32())};
            std::vector<SAFEARRAYBOUND> grown(array->rgsabound, array->rgsabound + array->cDims);
            grown[0] = last;
            const unsigned __int128 grownBytes = bytesOf(grown, sizeOf(vt));
            if (grownBytes > largestBytes && grownBytes <= addressable) {
                continue;
            }
            const HRESULT hr = SafeArrayRedim(array, &last);
            if (grownBytes > addressable) {
                fuzzCheck(hr == E_OUTOFMEMORY, "a redim too large to address was not refused");
            } else {
                fuzzCheck(hr == S_OK || hr == E_OUTOFMEMORY, "a redim gave an unexpected code");
            }
        } else {
            SAFEARRAY* copy = nullptr;
            const HRESULT hr = SafeArrayCopy(array, &copy);
            fuzzCheck(hr == S_OK || hr == E_OUTOFMEMORY, "a copy gave an unexpected code");
            SafeArrayDestroy(copy);
        }
    }
    fuzzCheck(SafeArrayDestroy(array) == S_OK, "an array could not be destroyed");
    return 0;
}

}  // namespace vurno::fuzz
