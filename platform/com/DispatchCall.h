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

// Frees the strings of an EXCEPINFO and zeroes it, so one can be reused or dropped without a leak.
PLATFORM_COM_API void clearExcepInfo(EXCEPINFO* excepInfo) noexcept;

}  // namespace platform::com
