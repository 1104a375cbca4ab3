// The custom functions of a report as the report server's model hands them out: a collection of
// functions, each a name, the syntax its body is written in and the body. Header only; clients
// create the objects by CLSID.
//
// The two IIDs are the model's own; the CLSIDs are ours, made up once and kept stable, because the
// model's classes are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_CustomFunction = platform::com::guid("{52585926-1096-4760-A971-979BD31EEB8C}");
inline constexpr CLSID CLSID_CustomFunctions = platform::com::guid("{F0C118CB-DE4C-4AE4-92FF-24D65BF284E6}");

namespace sa {

// One custom function. Its Text is the function's body, so the one-line description every model
// object gives is named Description here.
struct IPQXCustomFunction : IDispatch {
    static constexpr IID iid = platform::com::guid("{002F59FF-CD86-480C-8AB1-3B889698C72A}");

    // A function holds no other objects: a deep and a shallow clone are alike.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXCustomFunction** clone) = 0;
    virtual HRESULT CopyTo(IPQXCustomFunction* target, VARIANT_BOOL deepCopy) = 0;
    // The same name (case-sensitively), syntax and body.
    virtual HRESULT Equals(IPQXCustomFunction* other, VARIANT_BOOL* equal) = 0;
    // "name (syntax n)".
    virtual HRESULT get_Description(BSTR* description) = 0;
    virtual HRESULT get_Name(BSTR* name) = 0;
    virtual HRESULT put_Name(BSTR name) = 0;
    // The language the body is written in (1 and 2 are the two the report knows); a new function
    // has 1.
    virtual HRESULT get_Syntax(LONG* syntax) = 0;
    virtual HRESULT put_Syntax(LONG syntax) = 0;
    // The body.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT put_Text(BSTR text) = 0;

protected:
    ~IPQXCustomFunction() = default;
};

// The report's custom functions, in order.
struct IPQXCustomFunctions : IDispatch {
    static constexpr IID iid = platform::com::guid("{64F659C5-AF70-47F9-B751-C3245589D4F5}");

    // A deep clone clones every function, a shallow one shares them.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXCustomFunctions** clone) = 0;
    virtual HRESULT CopyTo(IPQXCustomFunctions* target, VARIANT_BOOL deepCopy) = 0;
    // The same number of functions, equal in order.
    virtual HRESULT Equals(IPQXCustomFunctions* other, VARIANT_BOOL* equal) = 0;
    // The functions' descriptions joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1. The item is the function held, not a copy.
    virtual HRESULT get_Item(LONG index, IPQXCustomFunction** function) = 0;
    // The index of the first function of that name compared without regard to case, or -1 when
    // there is none.
    virtual HRESULT FindByName(BSTR name, LONG* index) = 0;
    // Appends the function itself, not a copy.
    virtual HRESULT Add(IPQXCustomFunction* function) = 0;

protected:
    ~IPQXCustomFunctions() = default;
};

}  // namespace sa
