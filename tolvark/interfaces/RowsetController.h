// The rowset controller's dual interface, as far as its callers in this library reach it so far:
// the report source asks it to drop and fetch its rows again after a refresh; the data-definition
// controller reads its refresh options and listens to its cache-status events.
//
// The slots are partial: the controller's own issue completes the interface in place, members in
// the controller's slot order, so Refresh then takes its place among the rest. The DISPID is the
// controller's own and stays as it is. The IID is ours, made up once and kept stable, because the
// controller's is not known here.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"

struct IPQXRowsetController : IDispatch {
    static constexpr IID iid = platform::com::guid("{DE08892B-C7F9-4433-B1F5-CA33E14B9A79}");

    // DISPID 18. Drops the controller's cached rows and totallers and has the server fetch them anew.
    virtual HRESULT Refresh() = 0;
    // DISPID 47. What a refresh keeps: RefreshOptions flags (1: the parameters' current values go).
    virtual HRESULT get_RefreshOptions(LONG* options) = 0;
    virtual HRESULT put_RefreshOptions(LONG options) = 0;

protected:
    ~IPQXRowsetController() = default;
};

namespace tolvark::dispid::rowset_controller {
inline constexpr DISPID Refresh = 18;
inline constexpr DISPID RefreshOptions = 47;
}  // namespace tolvark::dispid::rowset_controller

// The controller's events (a dispinterface).
inline constexpr IID DIID__IPQXRowsetControllerEvents = platform::com::guid("{503575AF-433C-11D3-8C41-00A0C9E71919}");

namespace tolvark::dispid::rowset_events {
// (LONG EventType, VARIANT GroupPath), after the cache changed.
inline constexpr DISPID OnCacheStatusChanged = 4;
// (LONG EventType, VARIANT GroupPath), before the cache changes.
inline constexpr DISPID OnCacheStatusChanging = 10;
}  // namespace tolvark::dispid::rowset_events

// What happens to the rowset controller's cache (the events' EventType).
namespace tolvark::cache_status {
inline constexpr LONG rowsetDirty = 1;
inline constexpr LONG totallerDirty = 2;
inline constexpr LONG clientSideClear = 3;
inline constexpr LONG serverSideClear = 4;  // a refresh: the server drops its rows too
}  // namespace tolvark::cache_status

// RefreshOptions flags.
namespace tolvark::refresh_options {
inline constexpr LONG clearParameterCurrentValues = 1;
}  // namespace tolvark::refresh_options
