// A list of texts as the report server's model hands it out (the field names of a table link,
// the names of subreports). Header only; clients create the object by CLSID.
//
// The IID is the model's own; the CLSID is ours, made up once and kept stable, because the
// model's class is not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"

inline constexpr CLSID CLSID_Strings = platform::com::guid("{F86B684A-75EF-4864-B8B7-4BA1F8A8CBCF}");

namespace sa {

// An ordered list of texts.
struct IPQXStrings : IDispatch {
    static constexpr IID iid = platform::com::guid("{ED338191-7EA3-11D4-9E22-00902741EE80}");

    // Texts hold no objects: a deep and a shallow clone are alike.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXStrings** clone) = 0;
    virtual HRESULT CopyTo(IPQXStrings* target, VARIANT_BOOL deepCopy) = 0;
    // The same texts in the same order, case-sensitively.
    virtual HRESULT Equals(IPQXStrings* other, VARIANT_BOOL* equal) = 0;
    // The texts joined by "; ", "(empty)" for none.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    // A new BSTR the caller frees; DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, BSTR* text) = 0;
    // Appends a copy of the text (null is the empty text).
    virtual HRESULT Add(BSTR text) = 0;

protected:
    ~IPQXStrings() = default;
};

}  // namespace sa
