// The record-search result of the report server's client library: where the server found a record
// of a report (page, section, group) and whether it matched in full. The reply to a record-to-page
// request. Header only; clients create the object by CLSID. Its IID and CLSID are ours, made up
// once and kept stable, because the library's are not known here.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"

inline constexpr CLSID CLSID_RecordSearchResult = platform::com::guid("{67437148-09F7-42AE-89B4-DCD8C489931D}");

namespace sa {

// A fresh result reads page -1, section -1, no group path and not a full match.
struct IPQXRecordSearchResult : IDispatch {
    static constexpr IID iid = platform::com::guid("{5CD7BA26-586B-4B6A-BE2A-DE009A5D505F}");

    // A deep clone clones the group path as well, a shallow one shares it.
    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXRecordSearchResult** clone) = 0;
    virtual HRESULT CopyTo(IPQXRecordSearchResult* target, VARIANT_BOOL deepCopy) = 0;
    // Every property equal; group paths by their levels.
    virtual HRESULT Equals(IPQXRecordSearchResult* other, VARIANT_BOOL* equal) = 0;
    // "page p, section s, group <path>, full|partial".
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_PageNumber(LONG* pageNumber) = 0;
    virtual HRESULT put_PageNumber(LONG pageNumber) = 0;
    virtual HRESULT get_SectionNumber(LONG* sectionNumber) = 0;
    virtual HRESULT put_SectionNumber(LONG sectionNumber) = 0;
    // The path the result holds itself (null when it has none).
    virtual HRESULT get_GroupPath(IPQXGroupPath** groupPath) = 0;
    virtual HRESULT put_GroupPath(IPQXGroupPath* groupPath) = 0;
    // VARIANT_TRUE or VARIANT_FALSE; any non-zero value put stores true.
    virtual HRESULT get_IsFullMatch(VARIANT_BOOL* isFullMatch) = 0;
    virtual HRESULT put_IsFullMatch(VARIANT_BOOL isFullMatch) = 0;

protected:
    ~IPQXRecordSearchResult() = default;
};

}  // namespace sa
