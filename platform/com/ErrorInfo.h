// Per-thread error information: the rich error a method leaves on its thread next to the HRESULT
// it returns, and the error object that carries it. One slot per thread for the whole process,
// because the runtime is a single shared library.
#pragma once

#include <string_view>

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"

// Replaces this thread's error information: the new object is AddRef'd, the old one released;
// nullptr clears. reserved must be 0.
PLATFORM_COM_C_API HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* errorInfo);
// Hands this thread's error information (and its reference) to the caller and clears the slot,
// so the same error is never reported twice. S_FALSE and nullptr when there is none.
PLATFORM_COM_C_API HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** errorInfo);
// A new, empty error object; query it for IErrorInfo before passing it to SetErrorInfo.
PLATFORM_COM_C_API HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo);

namespace platform::com {

// Fills a new error object with the interface, source and description, sets it on this thread and
// returns hr, so a method can end with `return reportError(E_FAIL, IID_X, u"Source", u"text");`.
PLATFORM_COM_API HRESULT reportError(HRESULT hr, REFIID iid, std::u16string_view source,
                                     std::u16string_view description);

}  // namespace platform::com
