// A list of property bags, as the server answers a request that reports on several parts of a
// report at once (each bag one part: its name and what the request asked about it). Header only;
// clients create the object by CLSID. The IID and CLSID are ours, made up once and kept stable.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/RequestInterfaces.h"

inline constexpr CLSID CLSID_PropertyBags = platform::com::guid("{3C1E6A52-9B0D-4F7E-8A21-5D6C4B9E0F13}");

namespace sa {

// An ordered list of bags; it holds the bags it is given, not copies.
struct IPQXPropertyBags : IDispatch {
    static constexpr IID iid = platform::com::guid("{8E4F2B17-6A3C-4D59-B0E8-1F7A9C2D5E64}");

    virtual HRESULT get_Count(LONG* count) = 0;
    // DISP_E_BADINDEX outside 0..Count-1.
    virtual HRESULT get_Item(LONG index, IPQXPropertyBag** bag) = 0;
    // Appends the bag itself; E_POINTER for null.
    virtual HRESULT Add(IPQXPropertyBag* bag) = 0;

protected:
    ~IPQXPropertyBags() = default;
};

}  // namespace sa
