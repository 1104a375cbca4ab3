// VARIANT lifetime: init, clear and the deep copies.
#include "platform/com/Variant.h"

#include <cstring>

#include "platform/com/SafeArray.h"
#include "platform/com/Unknown.h"
#include "platform/com/VarTypeSize.h"

namespace {

// IDispatch derives singly from IUnknown, so its pointer is also an IUnknown pointer.
IUnknown* unknownOf(const VARIANT& v)
{
    // May return null for a variant tagged as an interface but holding none, so callers test the
    // result before AddRef or Release.
    return (v.vt & VT_TYPEMASK) == VT_DISPATCH ? reinterpret_cast<IUnknown*>(v.pdispVal) : v.punkVal;
}

// Size of the value a by-reference member points at, for the plain (non-owning) types.
std::size_t plainSize(VARTYPE vt)
{
    return platform::com::plainVarTypeSize(vt);
}

// Accepts a base type with optional array and by-reference flags. Empty and null are valid only
// bare, so VT_EMPTY | VT_BYREF is refused.
bool isKnownType(VARTYPE vt)
{
    VARTYPE base = vt & VT_TYPEMASK;
    if ((vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) != 0) {
        return false;
    }
    if (base == VT_EMPTY || base == VT_NULL) {
        return vt == base;
    }
    return plainSize(base) != 0 || base == VT_BSTR || base == VT_DISPATCH || base == VT_UNKNOWN || base == VT_DECIMAL ||
           base == VT_VARIANT;
}

}  // namespace

void VariantInit(VARIANT* v)
{
    if (v != nullptr) {
        v->vt = VT_EMPTY;
        v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    }
}

HRESULT VariantClear(VARIANT* v)
{
    if (v == nullptr) {
        return E_INVALIDARG;
    }
    if (!(v->vt & VT_BYREF)) {
        if (v->vt & VT_ARRAY) {
            // A failed destroy returns before the wipe below, so the variant keeps its tag and its
            // array pointer.
            HRESULT hr = SafeArrayDestroy(v->parray);
            if (FAILED(hr)) {
                return hr;
            }
        } else if (v->vt == VT_BSTR) {
            SysFreeString(v->bstrVal);
        } else if (v->vt == VT_UNKNOWN || v->vt == VT_DISPATCH) {
            if (IUnknown* unknown = unknownOf(*v)) {
                unknown->Release();
            }
        } else if (!isKnownType(v->vt)) {
            return DISP_E_BADVARTYPE;
        }
    }
    // Zeroing all 24 bytes also sets VT_EMPTY, which is 0, so clearing the same variant twice
    // releases nothing twice.
    std::memset(v, 0, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src)
{
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (dest == src) {
        return S_OK;
    }
    if (!isKnownType(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    // Build the copy first so that a failure leaves dest untouched.
    VARIANT copy;
    // Plain values and by-reference pointers are finished by this bitwise copy. For owning types
    // copy still aliases what src owns until the branches below replace or AddRef it, so the early
    // returns must not clear copy.
    std::memcpy(&copy, src, sizeof(VARIANT));
    if (!(src->vt & VT_BYREF)) {
        if (src->vt & VT_ARRAY) {
            HRESULT hr = SafeArrayCopy(src->parray, &copy.parray);
            if (FAILED(hr)) {
                return hr;
            }
        } else if (src->vt == VT_BSTR && src->bstrVal != nullptr) {
            // The explicit length keeps embedded null characters. A null BSTR skips this branch
            // and stays null under the VT_BSTR tag.
            copy.bstrVal = SysAllocStringLen(src->bstrVal, SysStringLen(src->bstrVal));
            if (copy.bstrVal == nullptr) {
                return E_OUTOFMEMORY;
            }
        } else if (src->vt == VT_UNKNOWN || src->vt == VT_DISPATCH) {
            if (IUnknown* unknown = unknownOf(*src)) {
                unknown->AddRef();
            }
        }
    }
    HRESULT hr = VariantClear(dest);
    if (FAILED(hr)) {
        // By now copy owns its contents, so they are released when dest cannot be cleared.
        VariantClear(&copy);
        return hr;
    }
    // Ownership moves to dest with the bytes; clearing copy afterwards would free what dest now
    // holds.
    std::memcpy(dest, &copy, sizeof(VARIANT));
    return S_OK;
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src)
{
    if (dest == nullptr || src == nullptr) {
        return E_INVALIDARG;
    }
    if (!(src->vt & VT_BYREF)) {
        return VariantCopy(dest, src);
    }
    if (src->byref == nullptr) {
        return E_INVALIDARG;
    }
    if (!isKnownType(src->vt)) {
        return DISP_E_BADVARTYPE;
    }
    VARTYPE target = src->vt & ~VT_BYREF;
    // A shallow view of the pointed-at value; VariantCopy then duplicates what it owns.
    VARIANT view;
    VariantInit(&view);
    if (target == VT_VARIANT) {
        const VARIANT* inner = src->pvarVal;
        if (inner->vt & VT_BYREF) {
            return E_INVALIDARG;  // a reference to a reference is not a value
        }
        // The view borrows whatever the inner variant owns and must never be cleared itself.
        std::memcpy(&view, inner, sizeof(VARIANT));
    } else if (target & VT_ARRAY) {
        view.vt = target;
        view.parray = *src->pparray;
    } else if (target == VT_DECIMAL) {
        // The DECIMAL overlays the tag, so the type has to be written after the value.
        view.decVal = *src->pdecVal;
        view.vt = VT_DECIMAL;
    } else if (target == VT_BSTR) {
        view.vt = VT_BSTR;
        view.bstrVal = *src->pbstrVal;
    } else if (target == VT_UNKNOWN || target == VT_DISPATCH) {
        view.vt = target;
        view.punkVal = *src->ppunkVal;
    } else {
        view.vt = target;
        // Copies only as many bytes as the referenced type has; reading a full 8 behind a pointer
        // to a VT_I2 would run past its storage.
        std::memcpy(&view.llVal, src->byref, plainSize(target));
    }
    if (dest == src) {
        // In place: the source slot is about to be overwritten, and it owned nothing (by-reference).
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = VariantCopy(&result, &view);
        if (SUCCEEDED(hr)) {
            // Overwrites the slot without clearing it, and only on success, so a failed copy
            // leaves the reference in place.
            std::memcpy(dest, &result, sizeof(VARIANT));
        }
        return hr;
    }
    return VariantCopy(dest, &view);
}
