// CloneableUtil: what every value object's frame shares apart from its class (cloneable.h,
// valuemethods.h, isxmlserializableimpl.h), compiled once in cloneable.cpp.
#pragma once

#include <exception>
#include <source_location>
#include <string_view>

#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/valueproperties.h"

// What every cloneable class shares, apart from its table: the answers that do not depend on the
// class, compiled once.
class CloneableUtil {
protected:
    CloneableUtil() = default;
    ~CloneableUtil() = default;

    // Same object: the same identity (IUnknown); two nulls are the same.
    static bool IsSameObject(IUnknown* a, IUnknown* b) noexcept;
    // A null out-pointer of a getter: E_POINTER, reported (language 1024, unit, line) when the
    // table line says so.
    static HRESULT NullOutResult(valueobject::NullOut how, std::string_view unit,
                                 const std::source_location& where) noexcept;
    // A getter's failure other than a null pointer (E_OUTOFMEMORY), reported the same way.
    static HRESULT GetterFailure(HRESULT hr, valueobject::NullOut how, std::string_view unit,
                                 const std::source_location& where) noexcept;
    // A copy of text for a getter; an empty text becomes the null string when emptyReadsAsNull,
    // a null text otherwise an empty one. E_OUTOFMEMORY when the copy cannot be made.
    static HRESULT TextOut(const SABstr& text, bool emptyReadsAsNull, BSTR* out) noexcept;
    // The class's name for ClassName: its version-independent ProgID (an empty text when none).
    static HRESULT ClassNameOut(std::string_view progId, BSTR* out) noexcept;
    // The HRESULT of an exception caught at an operation's boundary; a _com_error's error
    // object becomes the thread's error information.
    static HRESULT FailureOf(std::exception_ptr error) noexcept;
};
