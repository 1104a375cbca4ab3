// The database controller's dual interface, as far as its callers in this library reach it so
// far: the report source reads whether the controller holds a database model, asks it for the
// log-ons to prompt for and hands it log-ons to set.
//
// The slots are partial: the controller's own issue completes the interface in place, members in
// the controller's slot order, so these three then take their places among the rest. The DISPIDs
// are the controller's own and stay as they are.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"

struct IPQXDatabaseController : IDispatch {
    static constexpr IID iid = platform::com::guid("{58486784-55AA-4139-BCA1-F4710B199E31}");

    // DISPID 2. The controller's local copy of the report's database model; S_OK with null when it
    // holds none.
    virtual HRESULT get_Database(sa::IPQXDatabase** database) = 0;
    // DISPID 42. The distinct log-ons of the report. PromptProperties (may be null, the default)
    // carries "All", "IncludeOndemandSubreport" (non-zero is true) and "ReportName". A new
    // collection the caller releases; S_OK with null is possible and handed on as it is.
    virtual HRESULT GetConnectionInfos(sa::IPQXPropertyBag* PromptProperties, sa::IPQXConnectionInfos** infos) = 0;
    // DISPID 43. Sets the user name and password of every matching log-on; null is E_INVALIDARG.
    virtual HRESULT SetConnectionInfos(sa::IPQXConnectionInfos* infos) = 0;

protected:
    ~IPQXDatabaseController() = default;
};

// The DISPIDs, for dispatch tables of the controller and of its stand-ins.
namespace tolvark::dispid::database_controller {
inline constexpr DISPID Database = 2;
inline constexpr DISPID GetConnectionInfos = 42;
inline constexpr DISPID SetConnectionInfos = 43;
}  // namespace tolvark::dispid::database_controller
