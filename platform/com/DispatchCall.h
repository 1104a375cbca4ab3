// Calling a member through IDispatch from C++: event firing and tests pass the arguments in their
// natural order and this puts them into the reversed DISPPARAMS the interface expects.
//
//     VARIANT args[2];
//     args[0].vt = VT_I4;  args[0].lVal = 7;          // first argument
//     args[1].vt = VT_BSTR; args[1].bstrVal = text;   // second argument (still owned by the caller)
//     VARIANT result;
//     VariantInit(&result);
//     HRESULT hr = platform::com::invoke(sink, 0x60030001, DISPATCH_METHOD, args, &result);
//     VariantClear(&result);
//
// A property put passes the new value as the last argument; the DISPID_PROPERTYPUT name is added here.
// A by-reference argument points at the caller's variable, which the member writes through to:
//
//     LONG errorCode = 0;
//     VARIANT errorInfo;
//     VariantInit(&errorInfo);
//     VARIANT args[] = {kind, item, byReference(&errorCode), byReference(&errorInfo)};
//     ... invoke(sink, 6, DISPATCH_METHOD, args, nullptr) ...
//     VariantClear(&errorInfo);  // the caller owns what the member left there
#pragma once

#include <span>

#include "platform/com/ComApi.h"
#include "platform/com/Dispatch.h"

namespace platform::com {

// The arguments stay the caller's: nothing is copied deeply or freed. result, excepInfo and argErr
// may be null, as for IDispatch::Invoke; argErr counts in the reversed order Invoke sees. A null
// target gives E_POINTER.
PLATFORM_COM_API HRESULT invoke(IDispatch* target, DISPID dispId, WORD flags, std::span<const VARIANT> args,
                                VARIANT* result, LCID lcid = LOCALE_USER_DEFAULT, EXCEPINFO* excepInfo = nullptr,
                                UINT* argErr = nullptr) noexcept;

// An argument that refers to *target as VT_BYREF|vt. A VARIANT_BOOL is a short in C++, so its
// reference names VT_BOOL explicitly: byReference(VT_BOOL, &flag).
inline VARIANT byReference(VARTYPE vt, void* target) noexcept
{
    VARIANT argument{};
    argument.vt = static_cast<VARTYPE>(VT_BYREF | vt);
    argument.byref = target;
    return argument;
}
inline VARIANT byReference(LONG* target) noexcept
{
    return byReference(VT_I4, target);
}
inline VARIANT byReference(BSTR* target) noexcept
{
    return byReference(VT_BSTR, target);
}
inline VARIANT byReference(VARIANT* target) noexcept
{
    return byReference(VT_VARIANT, target);
}

// Frees the strings of an EXCEPINFO and zeroes it, so one can be reused or dropped without a leak.
PLATFORM_COM_API void clearExcepInfo(EXCEPINFO* excepInfo) noexcept;

}  // namespace platform::com
