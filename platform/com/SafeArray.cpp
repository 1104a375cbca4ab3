// SAFEARRAY creation, element access, locking, copy and redimensioning.
#include "platform/com/SafeArray.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/com/Unknown.h"
#include "platform/com/VarTypeSize.h"

namespace {

// The VARTYPE is kept in a prefix before the header, as the classic layout does, so that the
// header itself keeps its published shape.
constexpr std::size_t prefixSize = 16;

// Gives the bytes one element takes in the data block, or 0 for a type an array cannot hold;
// SafeArrayCreate turns that 0 into a null result. Plain types are answered by plainVarTypeSize,
// and the switch adds the types it leaves out. BSTR and interface elements are stored as bare
// pointers, hence sizeof(void*).
ULONG elementSize(VARTYPE vt)
{
    if (const std::size_t plain = platform::com::plainVarTypeSize(vt))
        return static_cast<ULONG>(plain);
    switch (vt) {
        case VT_DECIMAL:
            return sizeof(DECIMAL);
        case VT_BSTR:
        case VT_UNKNOWN:
        case VT_DISPATCH:
            return sizeof(void*);
        case VT_VARIANT:
            return sizeof(VARIANT);
        default:
            return 0;
    }
}

// Picks the ownership flag that releaseElements and copyElement later branch on. A type that owns
// something must get a flag here, or its elements would be copied bit by bit and never released.
// Plain types get 0.
USHORT featuresFor(VARTYPE vt)
{
    switch (vt) {
        case VT_BSTR:
            return FADF_BSTR;
        case VT_VARIANT:
            return FADF_VARIANT;
        case VT_UNKNOWN:
            return FADF_UNKNOWN;
        case VT_DISPATCH:
            return FADF_DISPATCH;
        default:
            return 0;
    }
}

// Steps back over the prefix to reach the type, so it is valid only for a header made by
// allocateHeader.
VARTYPE& storedType(SAFEARRAY* array)
{
    return *reinterpret_cast<VARTYPE*>(reinterpret_cast<char*>(array) - prefixSize);
}

// The number of elements the bounds hold, or nullopt when it, or its size in bytes, does not fit
// in memory's addresses: every size is computed here, so no product can wrap into a small one.
std::optional<std::size_t> checkedCount(const SAFEARRAYBOUND* bounds, USHORT dims, ULONG elementBytes)
{
    // Starting at 1 makes zero dimensions count as one element, which SafeArrayRedim relies on for
    // a one-dimensional array. Bounds of 3 and 4 give 12, and a bound of 0 makes the whole count
    // 0.
    std::size_t count = 1;
    for (USHORT i = 0; i < dims; ++i) {
        if (__builtin_mul_overflow(count, static_cast<std::size_t>(bounds[i].cElements), &count)) {
            return std::nullopt;
        }
    }
    std::size_t bytes = 0;
    // The cap is PTRDIFF_MAX rather than SIZE_MAX because pointers into the data are subtracted
    // from each other, and that difference must fit.
    if (__builtin_mul_overflow(count, static_cast<std::size_t>(elementBytes), &bytes) ||
        bytes > static_cast<std::size_t>(PTRDIFF_MAX)) {
        return std::nullopt;
    }
    return count;
}

// The element count of an array made here, whose bounds were checked when it was made or redimensioned.
std::size_t elementCount(const SAFEARRAY* array)
{
    return checkedCount(array->rgsabound, array->cDims, array->cbElements).value_or(0);
}

// Interfaces are released through IUnknown; IDispatch derives from it singly, so the pointer is the same.
IUnknown* asUnknown(void* slot)
{
    return *static_cast<IUnknown**>(slot);
}

// Frees what the elements in [first, first + count) own, leaving the slots zeroed.
void releaseElements(SAFEARRAY* array, std::size_t first, std::size_t count)
{
    char* data = static_cast<char*>(array->pvData);
    // Plain elements own nothing: the range is zeroed at once (a page of bytes is 256K elements).
    if ((array->fFeatures & (FADF_BSTR | FADF_VARIANT | FADF_UNKNOWN | FADF_DISPATCH)) == 0) {
        std::memset(data + first * array->cbElements, 0, count * array->cbElements);
        return;
    }
    // Zeroing each slot after its release lets the same range be released again without a double
    // free, as happens when SafeArrayRedim drops elements, fails to reallocate and the array is
    // destroyed later.
    for (std::size_t i = first; i < first + count; ++i) {
        void* slot = data + i * array->cbElements;
        if (array->fFeatures & FADF_BSTR) {
            SysFreeString(*static_cast<BSTR*>(slot));
        } else if (array->fFeatures & FADF_VARIANT) {
            VariantClear(static_cast<VARIANT*>(slot));
        } else if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
            if (IUnknown* unknown = asUnknown(slot)) {
                unknown->Release();
            }
        }
        std::memset(slot, 0, array->cbElements);
    }
}

// Copies one element into a zeroed destination slot, duplicating what the element owns.
HRESULT copyElement(const SAFEARRAY* array, const void* from, void* to)
{
    if (array->fFeatures & FADF_BSTR) {
        BSTR text = *static_cast<const BSTR*>(from);
        BSTR copy = nullptr;
        if (text != nullptr) {
            // The length is passed explicitly because a BSTR may contain null characters, at which
            // a terminator search would stop short. A null source stays null and is not an error.
            copy = SysAllocStringLen(text, SysStringLen(text));
            if (copy == nullptr) {
                return E_OUTOFMEMORY;
            }
        }
        *static_cast<BSTR*>(to) = copy;
        return S_OK;
    }
    if (array->fFeatures & FADF_VARIANT) {
        VariantInit(static_cast<VARIANT*>(to));
        return VariantCopy(static_cast<VARIANT*>(to), static_cast<const VARIANT*>(from));
    }
    std::memcpy(to, from, array->cbElements);
    // The pointer bits are already copied, so the added reference belongs to the destination slot.
    // Both slots then name the same object; the object itself is not duplicated.
    if (array->fFeatures & (FADF_UNKNOWN | FADF_DISPATCH)) {
        if (IUnknown* unknown = asUnknown(to)) {
            unknown->AddRef();
        }
    }
    return S_OK;
}

// Allocates prefix, header and bounds as one zeroed block, so the lock count, data pointer and
// bounds start at zero. The caller fills in the bounds and the data. dims must be at least 1.
SAFEARRAY* allocateHeader(VARTYPE vt, UINT dims)
{
    // SAFEARRAY already contains one bound, so only dims - 1 more are added: three dimensions need
    // two extra.
    std::size_t size = prefixSize + sizeof(SAFEARRAY) + (dims - 1) * sizeof(SAFEARRAYBOUND);
    char* block = static_cast<char*>(std::calloc(1, size));
    if (block == nullptr) {
        return nullptr;
    }
    auto* array = reinterpret_cast<SAFEARRAY*>(block + prefixSize);
    storedType(array) = vt;
    array->cDims = static_cast<USHORT>(dims);
    array->cbElements = elementSize(vt);
    array->fFeatures = static_cast<USHORT>(FADF_HAVEVARTYPE | featuresFor(vt));
    return array;
}

// The allocation begins at the prefix, so that address, not the header's, goes back to free. The
// data block is left alone and must be released beforehand.
void freeHeader(SAFEARRAY* array)
{
    std::free(reinterpret_cast<char*>(array) - prefixSize);
}

}  // namespace

// Builds the header first, then checks the size and allocates the data, undoing the header if
// either step fails. The upper limit on dims comes from cDims, which is a USHORT.
SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds)
{
    if (dims == 0 || dims > 0xFFFF || bounds == nullptr || elementSize(vt) == 0) {
        return nullptr;
    }
    SAFEARRAY* array = allocateHeader(vt, dims);
    if (array == nullptr) {
        return nullptr;
    }
    // The caller lists dimension 1 first; the header stores the last dimension first.
    for (UINT i = 0; i < dims; ++i) {
        // Bounds given as {3, 4} are stored as rgsabound[0] = 4 and rgsabound[1] = 3.
        array->rgsabound[dims - 1 - i] = bounds[i];
    }
    const std::optional<std::size_t> count = checkedCount(array->rgsabound, array->cDims, array->cbElements);
    if (!count) {
        freeHeader(array);
        return nullptr;
    }
    // An array with no elements is valid and keeps a null pvData. Otherwise the zeroed block is a
    // proper initial state for each type: null strings and interfaces, empty variants, zero
    // numbers.
    if (*count > 0) {
        array->pvData = std::calloc(*count, array->cbElements);
        if (array->pvData == nullptr) {
            freeHeader(array);
            return nullptr;
        }
    }
    return array;
}

SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count)
{
    SAFEARRAYBOUND bound{count, lowerBound};
    return SafeArrayCreate(vt, 1, &bound);
}

// Elements are released before their block, and the block before the header, since each step needs
// the next one's fields. A locked array is refused with nothing changed.
HRESULT SafeArrayDestroy(SAFEARRAY* array)
{
    if (array == nullptr) {
        return S_OK;
    }
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    if (array->pvData != nullptr) {
        releaseElements(array, 0, elementCount(array));
        std::free(array->pvData);
    }
    freeHeader(array);
    return S_OK;
}

UINT SafeArrayGetDim(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cDims;
}

UINT SafeArrayGetElemsize(SAFEARRAY* array)
{
    return array == nullptr ? 0 : array->cbElements;
}

HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound)
{
    if (array == nullptr || lowerBound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim == 0 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    *lowerBound = array->rgsabound[array->cDims - dim].lLbound;
    return S_OK;
}

HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound)
{
    if (array == nullptr || upperBound == nullptr) {
        return E_INVALIDARG;
    }
    if (dim == 0 || dim > array->cDims) {
        return DISP_E_BADINDEX;
    }
    // Dimension 1 sits at the end of rgsabound, so dimension dim is found at cDims - dim. The sum
    // is done in 64 bits to keep signed and unsigned 32-bit values from mixing: lower bound -2
    // with 5 elements gives 2, and an empty dimension gives one less than its lower bound.
    const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - dim];
    *upperBound = static_cast<LONG>(static_cast<std::int64_t>(bound.lLbound) + bound.cElements - 1);
    return S_OK;
}

HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt)
{
    if (array == nullptr || vt == nullptr) {
        return E_INVALIDARG;
    }
    *vt = storedType(array);
    return S_OK;
}

HRESULT SafeArrayLock(SAFEARRAY* array)
{
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    // The classic limit: the count is checked so a runaway caller gets an error, not a wrap.
    if (array->cLocks >= 0xFFFF) {
        return E_UNEXPECTED;
    }
    ++array->cLocks;
    return S_OK;
}

HRESULT SafeArrayUnlock(SAFEARRAY* array)
{
    if (array == nullptr) {
        return E_INVALIDARG;
    }
    if (array->cLocks == 0) {
        return E_UNEXPECTED;
    }
    --array->cLocks;
    return S_OK;
}

// Success takes one lock, which the caller must give back before the array can be destroyed or
// redimensioned. An empty array succeeds with a null data pointer.
HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data)
{
    if (array == nullptr || data == nullptr) {
        return E_INVALIDARG;
    }
    HRESULT hr = SafeArrayLock(array);
    *data = SUCCEEDED(hr) ? array->pvData : nullptr;
    return hr;
}

HRESULT SafeArrayUnaccessData(SAFEARRAY* array)
{
    return SafeArrayUnlock(array);
}

// Turns the indices into an offset, dimension 1 first, multiplying the stride by each dimension's
// size. For a 3 by 4 array with zero lower bounds, indices {2, 1} give 2 * 1 + 1 * 3 = 5. No lock
// is taken, so the pointer lasts only until the data is reallocated or freed.
HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element)
{
    if (array == nullptr || indices == nullptr || element == nullptr) {
        return E_INVALIDARG;
    }
    *element = nullptr;
    std::size_t offset = 0;
    std::size_t stride = 1;
    for (USHORT k = 0; k < array->cDims; ++k) {
        const SAFEARRAYBOUND& bound = array->rgsabound[array->cDims - 1 - k];
        std::int64_t position = static_cast<std::int64_t>(indices[k]) - bound.lLbound;
        if (position < 0 || position >= static_cast<std::int64_t>(bound.cElements)) {
            return DISP_E_BADINDEX;
        }
        // Bounded by the element count, which was checked when the array was made; an array
        // whose header a caller changed is refused rather than addressed past its data.
        std::size_t step = 0;
        if (__builtin_mul_overflow(static_cast<std::size_t>(position), stride, &step) ||
            __builtin_add_overflow(offset, step, &offset) ||
            __builtin_mul_overflow(stride, static_cast<std::size_t>(bound.cElements), &stride)) {
            return DISP_E_BADINDEX;
        }
    }
    *element = static_cast<char*>(array->pvData) + offset * array->cbElements;
    return S_OK;
}

// The buffer must hold at least cbElements bytes. Whatever it held before is overwritten without
// being released.
HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value)
{
    if (value == nullptr) {
        return E_INVALIDARG;
    }
    void* slot = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(array, indices, &slot);
    if (FAILED(hr)) {
        return hr;
    }
    // The copy functions expect a clean destination; the caller's slot is output only.
    std::memset(value, 0, array->cbElements);
    return copyElement(array, slot, value);
}

HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value)
{
    void* slot = nullptr;
    HRESULT hr = SafeArrayPtrOfIndex(array, indices, &slot);
    if (FAILED(hr)) {
        return hr;
    }
    // Null is a legal string or interface element and simply empties the slot; for other types it
    // would be a missing address.
    if (value == nullptr && !(array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH))) {
        return E_INVALIDARG;
    }
    // BSTR and interface elements are passed as the pointer itself, the rest by address.
    alignas(VARIANT) unsigned char fresh[sizeof(VARIANT)] = {};
    const void* from = value;
    void* pointerValue = value;
    if (array->fFeatures & (FADF_BSTR | FADF_UNKNOWN | FADF_DISPATCH)) {
        from = &pointerValue;
    }
    // The new value is duplicated before the old one is released, so a failed copy leaves the slot
    // intact, and storing an element over itself does not free it first.
    hr = copyElement(array, from, fresh);
    if (FAILED(hr)) {
        return hr;
    }
    // Recovers the flat index from the byte distance: 40 bytes into 8-byte elements is index 5.
    auto index =
        static_cast<std::size_t>(static_cast<char*>(slot) - static_cast<char*>(array->pvData)) / array->cbElements;
    releaseElements(array, index, 1);
    // Ownership moves from fresh into the slot with the bytes, so fresh must not be released
    // afterwards.
    std::memcpy(slot, fresh, array->cbElements);
    return S_OK;
}

HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out)
{
    if (out == nullptr) {
        return E_INVALIDARG;
    }
    *out = nullptr;
    if (array == nullptr) {
        return S_OK;
    }
    // The new header starts with a lock count of zero, so copying a locked array yields an
    // unlocked one.
    SAFEARRAY* copy = allocateHeader(storedType(array), array->cDims);
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    copy->fFeatures = array->fFeatures;
    copy->cbElements = array->cbElements;
    std::memcpy(copy->rgsabound, array->rgsabound, array->cDims * sizeof(SAFEARRAYBOUND));
    const std::optional<std::size_t> checked = checkedCount(array->rgsabound, array->cDims, array->cbElements);
    if (!checked) {
        freeHeader(copy);
        return E_OUTOFMEMORY;
    }
    const std::size_t count = *checked;
    if (count > 0) {
        copy->pvData = std::calloc(count, copy->cbElements);
        if (copy->pvData == nullptr) {
            freeHeader(copy);
            return E_OUTOFMEMORY;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        HRESULT hr = copyElement(array, static_cast<char*>(array->pvData) + i * array->cbElements,
                                 static_cast<char*>(copy->pvData) + i * copy->cbElements);
        if (FAILED(hr)) {
            // Slots not yet reached are still zero from calloc, so destroying the partial copy
            // releases just the elements already duplicated.
            SafeArrayDestroy(copy);
            return hr;
        }
    }
    *out = copy;
    return S_OK;
}

HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastBound)
{
    if (array == nullptr || lastBound == nullptr) {
        return E_INVALIDARG;
    }
    if (array->cLocks > 0) {
        return DISP_E_ARRAYISLOCKED;
    }
    const std::size_t oldCount = elementCount(array);
    // Every dimension but the last (stored first) keeps its size; the last one varies slowest.
    const std::optional<std::size_t> inner =
        checkedCount(array->rgsabound + 1, static_cast<USHORT>(array->cDims - 1), array->cbElements);
    std::size_t newCount = 0;
    std::size_t newBytes = 0;
    // The new size is fully checked before anything is touched. Growing a 3 by 4 array to 3 by 6
    // has inner = 3, so the count goes from 12 to 18.
    if (!inner || __builtin_mul_overflow(*inner, static_cast<std::size_t>(lastBound->cElements), &newCount) ||
        __builtin_mul_overflow(newCount, static_cast<std::size_t>(array->cbElements), &newBytes) ||
        newBytes > static_cast<std::size_t>(PTRDIFF_MAX)) {
        return E_OUTOFMEMORY;
    }
    // Dropped elements must be released while the old block still holds them. If realloc then
    // fails, the old bounds remain and the dropped slots read as zero.
    if (newCount < oldCount) {
        releaseElements(array, newCount, oldCount - newCount);
    }
    void* data = nullptr;
    if (newCount > 0) {
        data = std::realloc(array->pvData, newCount * array->cbElements);
        if (data == nullptr) {
            return E_OUTOFMEMORY;
        }
        // realloc leaves the added tail uninitialized; without zeroing, a later release would
        // treat garbage as owned pointers.
        if (newCount > oldCount) {
            std::memset(static_cast<char*>(data) + oldCount * array->cbElements, 0,
                        (newCount - oldCount) * array->cbElements);
        }
    } else {
        std::free(array->pvData);
    }
    array->pvData = data;
    // The bound changes only once the data matches it, and it brings its own lower bound along.
    array->rgsabound[0] = *lastBound;
    return S_OK;
}
