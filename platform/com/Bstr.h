// BSTR: the length-prefixed UTF-16 string that crosses every interface. The pointer addresses the
// text; the 4 bytes before it hold the byte length (embedded NULs allowed) and a u'\0' follows it.
// A null BSTR is a valid empty string.
#pragma once

#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"

using BSTR = OLECHAR*;

// Null text gives nullptr.
PLATFORM_COM_C_API BSTR SysAllocString(const OLECHAR* text);
// Null text gives a zero-filled string of that length.
PLATFORM_COM_C_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
// Copies bytes, not characters; null text gives a zero-filled string of that many bytes.
PLATFORM_COM_C_API BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength);
// Replace *target with a copy of text (which may point into *target); TRUE on success, *target kept on failure.
PLATFORM_COM_C_API INT SysReAllocString(BSTR* target, const OLECHAR* text);
PLATFORM_COM_C_API INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length);
PLATFORM_COM_C_API UINT SysStringLen(BSTR text);
PLATFORM_COM_C_API UINT SysStringByteLen(BSTR text);
PLATFORM_COM_C_API void SysFreeString(BSTR text);

namespace platform::com {

// The characters of a BSTR, embedded NULs included; empty for nullptr.
PLATFORM_COM_API std::u16string_view bstrView(BSTR text);
// Null and empty compare equal, as callers that test for "no text" treat them alike.
PLATFORM_COM_API bool bstrEqual(BSTR a, BSTR b);

}  // namespace platform::com
