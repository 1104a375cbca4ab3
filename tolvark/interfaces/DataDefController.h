// The data-definition controller family as far as its callers in this library reach it so far:
// the controller's data definition and two of its field sub-controllers, the parameter-field
// controller (prompting fields, current values) and the filter controller (replacing a filter).
// The report source reads the record filter's formula, changes it and sets parameter values
// through these.
//
// The slots are partial: each controller's own issue completes its interface in place, members in
// the controller's slot order, so the members here then take their places among the rest. The
// DISPIDs are the controllers' own and stay as they are. The IIDs are ours, made up once and kept
// stable, because the controllers' are not known here.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"

struct IPQXParameterFieldController : IDispatch {
    static constexpr IID iid = platform::com::guid("{8646DCBC-48BC-485E-8DFB-A0E8ACEDA8E3}");

    // DISPID 50. The parameter fields to prompt for. PromptProperties (may be null, the default)
    // carries "All", "IncludeOndemandSubreport" (non-zero is true), "ReportName" and "Options". A
    // new collection the caller releases; S_OK with null is possible and handed on as it is.
    virtual HRESULT GetPromptParameterFields(sa::IPQXPropertyBag* PromptProperties, sa::IPQXFields** fields) = 0;
    // DISPID 51. Sets the current values of the named parameter field of the named report (empty:
    // the main report) as one undoable change. A null ParameterFieldName or Values is E_POINTER.
    virtual HRESULT SetCurrentValues(BSTR ReportName, BSTR ParameterFieldName, sa::IPQXValues* Values) = 0;

protected:
    ~IPQXParameterFieldController() = default;
};

struct IPQXFilterController : IDispatch {
    static constexpr IID iid = platform::com::guid("{60F5F91E-3358-4C7E-BFE3-29DC4038EF14}");

    // DISPID 6. Replaces the controller's filter (the record filter for the controller that
    // RecordFilterController hands out) with the given one, as one undoable change.
    virtual HRESULT Modify(sa::IPQXFilter* NewFilter) = 0;

protected:
    ~IPQXFilterController() = default;
};

struct IPQXDataDefController : IDispatch {
    static constexpr IID iid = platform::com::guid("{E479F2E8-5C63-489D-B0CE-125839706D7D}");

    // DISPID 2. The data definition the controller edits; S_OK with null when it holds none.
    virtual HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) = 0;
    // DISPID 15. The parameter-field sub-controller, made on first use and kept.
    virtual HRESULT get_ParameterFieldController(IPQXParameterFieldController** controller) = 0;
    // DISPID 16. The filter sub-controller of the record filter, made on first use and kept.
    virtual HRESULT get_RecordFilterController(IPQXFilterController** controller) = 0;

protected:
    ~IPQXDataDefController() = default;
};

// The DISPIDs, for dispatch tables of the controllers and of their stand-ins.
namespace tolvark::dispid::datadef_controller {
inline constexpr DISPID DataDefinition = 2;
inline constexpr DISPID ParameterFieldController = 15;
inline constexpr DISPID RecordFilterController = 16;
}  // namespace tolvark::dispid::datadef_controller
namespace tolvark::dispid::parameter_field_controller {
inline constexpr DISPID GetPromptParameterFields = 50;
inline constexpr DISPID SetCurrentValues = 51;
}  // namespace tolvark::dispid::parameter_field_controller
namespace tolvark::dispid::filter_controller {
inline constexpr DISPID Modify = 6;
}  // namespace tolvark::dispid::filter_controller
