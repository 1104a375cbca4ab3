// Reading Invoke's arguments: by-reference values are followed without copying, values of the
// wanted type are used in place, and only the others are coerced (with the caller's locale).
#include "platform/com/DispatchArgument.h"

#include <cstring>

#include "platform/com/VarTypeSize.h"

namespace platform::com::detail {

namespace {

// A by-value view of a by-reference argument that is not VT_BYREF|VT_VARIANT. The view borrows:
// strings, interfaces and arrays stay the caller's.
HRESULT viewThroughReference(const VARIANT& argument, VARIANT& view) noexcept
{
    const VARTYPE target = argument.vt & ~VT_BYREF;
    if (target & VT_ARRAY) {
        view.vt = target;
        view.parray = *argument.pparray;
    } else if (target == VT_DECIMAL) {
        view.decVal = *argument.pdecVal;  // overlays vt, so the type is set afterwards
        view.vt = VT_DECIMAL;
    } else if (target == VT_BSTR) {
        view.vt = VT_BSTR;
        view.bstrVal = *argument.pbstrVal;
    } else if (target == VT_UNKNOWN || target == VT_DISPATCH) {
        view.vt = target;
        view.punkVal = *argument.ppunkVal;
    } else if (const std::size_t size = plainVarTypeSize(target); size != 0) {
        view.vt = target;
        std::memcpy(&view.llVal, argument.byref, size);
    } else {
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

}  // namespace

HRESULT DispatchArgument::load(const VARIANT& argument, VARTYPE vt, LCID lcid) noexcept
{
    const VARIANT* source = &argument;
    if (argument.vt & VT_BYREF) {
        if (argument.byref == nullptr) {
            return DISP_E_TYPEMISMATCH;
        }
        if ((argument.vt & ~VT_BYREF) == VT_VARIANT) {
            source = argument.pvarVal;
            if (source->vt & VT_BYREF) {
                return DISP_E_TYPEMISMATCH;  // a reference to a reference is not a value
            }
        } else {
            if (HRESULT hr = viewThroughReference(argument, value_); FAILED(hr)) {
                return hr;
            }
            source = &value_;
        }
    }
    if (vt == VT_VARIANT || source->vt == vt) {
        view_ = source;
        return S_OK;
    }
    VARIANT converted;
    VariantInit(&converted);
    if (HRESULT hr = VariantChangeTypeEx(&converted, source, lcid, 0, vt); FAILED(hr)) {
        return hr;
    }
    // Whatever value_ held was a borrowed view, so overwriting it frees nothing.
    value_ = converted;
    view_ = &value_;
    owned_ = true;
    return S_OK;
}

void DispatchArgument::setMissing() noexcept
{
    value_.vt = VT_ERROR;
    value_.scode = DISP_E_PARAMNOTFOUND;
    view_ = &value_;
}

void DispatchArgument::setValue(const VARIANT& plain) noexcept
{
    value_ = plain;
    view_ = &value_;
}

HRESULT DispatchArgument::setText(std::u16string_view text) noexcept
{
    BSTR copy = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (copy == nullptr) {
        return E_OUTOFMEMORY;
    }
    value_.vt = VT_BSTR;
    value_.bstrVal = copy;
    view_ = &value_;
    owned_ = true;
    return S_OK;
}

bool DispatchCall::missing(unsigned index) const noexcept
{
    if (index >= count_) {
        return true;
    }
    const VARIANT& argument = args_[count_ - 1 - index];
    return argument.vt == VT_ERROR && argument.scode == DISP_E_PARAMNOTFOUND;
}

HRESULT DispatchCall::load(unsigned index, VARTYPE vt, DispatchArgument& out) noexcept
{
    if (index >= count_) {
        out.setMissing();  // the table let the call through, so this parameter is optional
        return S_OK;
    }
    if (HRESULT hr = out.load(args_[count_ - 1 - index], vt, lcid_); FAILED(hr)) {
        return fail(index, hr);
    }
    return S_OK;
}

HRESULT DispatchCall::loadInterface(unsigned index, REFIID iid, void** out) noexcept
{
    *out = nullptr;
    DispatchArgument argument;
    if (HRESULT hr = load(index, VT_VARIANT, argument); FAILED(hr)) {
        return hr;
    }
    const VARIANT& value = argument.get();
    if (value.vt != VT_UNKNOWN && value.vt != VT_DISPATCH) {
        return fail(index, DISP_E_TYPEMISMATCH);
    }
    if (value.punkVal == nullptr) {
        return S_OK;  // Nothing is a valid object argument
    }
    if (FAILED(value.punkVal->QueryInterface(iid, out))) {
        return fail(index, DISP_E_TYPEMISMATCH);
    }
    return S_OK;
}

HRESULT DispatchCall::loadReference(unsigned index, VARTYPE vt, void** out) noexcept
{
    *out = nullptr;
    const VARIANT& argument = args_[count_ - 1 - index];
    if ((argument.vt & VT_BYREF) == 0 || argument.byref == nullptr) {
        return fail(index, DISP_E_TYPEMISMATCH);  // a value cannot be written back to its caller
    }
    const VARTYPE target = argument.vt & ~VT_BYREF;
    if (target == vt) {
        *out = argument.byref;
        return S_OK;
    }
    if (target != VT_VARIANT) {
        return fail(index, DISP_E_TYPEMISMATCH);
    }
    // A variable of a late-bound caller: the member writes into the VARIANT, which must hold a vt.
    VARIANT& held = *argument.pvarVal;
    if (held.vt == (VT_BYREF | vt) && held.byref != nullptr) {
        *out = held.byref;  // a variable that is itself a reference to one of the right type
        return S_OK;
    }
    if (held.vt & VT_BYREF) {
        return fail(index, DISP_E_TYPEMISMATCH);
    }
    if (held.vt == VT_EMPTY) {
        held.llVal = 0;  // as wide as a pointer: a null BSTR or interface, a zero number
        held.vt = vt;
    } else if (held.vt != vt) {
        if (HRESULT hr = VariantChangeTypeEx(&held, &held, lcid_, 0, vt); FAILED(hr)) {
            return fail(index, hr);
        }
    }
    *out = &held.llVal;  // every value member of the union starts here
    return S_OK;
}

HRESULT DispatchCall::fail(unsigned index, HRESULT hr) noexcept
{
    argumentFailed_ = true;
    if (argErr_ != nullptr) {
        *argErr_ = count_ - 1 - index;
    }
    return hr;
}

}  // namespace platform::com::detail
