// The group path of the report server's data-definition model: which group of a report's group
// tree a request is about. Each level is a VARIANT, either the zero-based number of a child group
// or a group's name; no level at all is the report level. Header only, so a client needs no link
// to the server library; it creates the object by CLSID.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

inline constexpr CLSID CLSID_GroupPath = platform::com::guid("{1AF8565B-1E0C-4582-9067-6A3F8AFB1794}");

namespace sa {

struct IPQXGroupPath : IDispatch {
    static constexpr IID iid = platform::com::guid("{FD51A748-3F89-11D3-A682-000000000000}");

    // Deep and shallow clones are alike: a path holds values only.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXGroupPath** clone) = 0;
    // The target keeps its identity and takes this path's levels.
    virtual HRESULT CopyTo(IPQXGroupPath* target, VARIANT_BOOL deepCopy) = 0;
    // Same levels in the same order: numbers by value, names case-sensitively.
    virtual HRESULT Equals(IPQXGroupPath* other, VARIANT_BOOL* equal) = 0;
    // The levels joined by "/" (an empty text for the report level): what a message naming the
    // path shows.
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The number of levels.
    virtual HRESULT get_Level(LONG* level) = 0;
    // A copy of the level at a zero-based index; DISP_E_BADINDEX outside 0..Level-1.
    virtual HRESULT get_Item(LONG index, VARIANT* level) = 0;
    // Appends a copy of the value, whatever its type: a reader of the path decides what it accepts.
    virtual HRESULT Add(VARIANT level) = 0;

protected:
    ~IPQXGroupPath() = default;
};

}  // namespace sa
