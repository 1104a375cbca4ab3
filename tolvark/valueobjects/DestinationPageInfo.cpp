// The destination page info's accessors, dispatch table and creation for the report source.
#include "tolvark/valueobjects/DestinationPageInfo.h"

#include "platform/com/DispatchTable.h"

namespace tolvark {

// Hands a record's place in the paged report to clients through four properties that have getters
// but no setters in the table. The report source calls createNew, fills the fields through the
// header's inline setters and passes the object on; from then on the getters read those fields.
const platform::com::DispatchTable<CDestinationPageInfo>& CDestinationPageInfo::dispatchTable()
{
    using platform::com::boolValue;
    using platform::com::property;
    static const platform::com::DispatchTable<CDestinationPageInfo> table{
        property(u"PageNumber", 1, &CDestinationPageInfo::get_PageNumber),
        property(u"SectionNumber", 2, &CDestinationPageInfo::get_SectionNumber),
        property(u"GroupPath", 3, &CDestinationPageInfo::get_GroupPath),
        property(u"IsFullMatch", 4, &CDestinationPageInfo::get_IsFullMatch, boolValue),
    };
    return table;
}

HRESULT CDestinationPageInfo::createNew(platform::com::ComPtr<IPQXDestinationPageInfo>& info) noexcept
{
    // Drops the caller's earlier object first, so a failed creation cannot leave it looking like
    // the new one.
    info = {};
    return Create(nullptr, IPQXDestinationPageInfo::iid, info.putVoid());
}

HRESULT CDestinationPageInfo::get_PageNumber(LONG* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = pageNumber_;
    return S_OK;
}

HRESULT CDestinationPageInfo::get_SectionNumber(LONG* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = sectionNumber_;
    return S_OK;
}

HRESULT CDestinationPageInfo::get_GroupPath(sa::IPQXGroupPath** value)
{
    // The temporary ComPtr takes its own reference and detach passes it to the caller, who must
    // release it. Without a group path the caller gets null and S_OK.
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = platform::com::ComPtr<sa::IPQXGroupPath>(groupPath_).detach();
    return S_OK;
}

HRESULT CDestinationPageInfo::get_IsFullMatch(VARIANT_BOOL* value)
{
    // VARIANT_TRUE is -1, so the bool is translated: stored directly, true would arrive as 1.
    if (value == nullptr) {
        return E_POINTER;
    }
    *value = isFullMatch_ ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

}  // namespace tolvark
