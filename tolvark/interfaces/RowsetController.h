// The rowset controller's dual interface, as far as its callers in this library reach it so far:
// the report source asks it to drop and fetch its rows again after a refresh.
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

protected:
    ~IPQXRowsetController() = default;
};

namespace tolvark::dispid::rowset_controller {
inline constexpr DISPID Refresh = 18;
}  // namespace tolvark::dispid::rowset_controller
