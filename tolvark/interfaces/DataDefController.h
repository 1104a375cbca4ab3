// The data-definition controller family: the controller's dual interface, its class and event
// interface, and its sub-controllers. The report source reads the record filter's formula,
// changes it and sets parameter values through these; clients edit a report's data definition.
//
// The DISPIDs are the controllers' own, and so are three identifiers: the class's CLSID, the event
// interface's IID and the result-field controller's IID. Every other IID here (the controller's
// dual interface and the other sub-controllers', the parameter-field and filter controllers'
// included) is ours, made up once and kept stable, because the controllers' are not known here;
// the report source reaches those sub-controllers in-process only.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"

inline constexpr CLSID CLSID_DataDefController = platform::com::guid("{50912D04-4F19-4573-8848-CECE466590C7}");
// The controller's outgoing events (dispinterface): OnChanged ... OnEndTransaction, DISPIDs below.
inline constexpr IID DIID__IPQXDataDefControllerEvents = platform::com::guid("{8B4263B7-EB6F-4981-A407-9A570A9378AC}");

// The sub-controllers, one per kind of item. Each turns a client's argument (an index, an object,
// or a VARIANT holding either) into an index and hands the change to the data-definition
// controller that made it. A VARIANT item argument is a number (the index, range-checked) or an
// object (looked up among the items of that kind). Members are in slot order; DISPIDs in
// tolvark::dispid below.
struct IPQXResultFieldController : IDispatch {
    static constexpr IID iid = platform::com::guid("{D51C90B5-C95E-4F23-9282-91898ED27CAD}");

    // Adds Field at IndexToAdd (-1 appends); *pnIndexAdded (may be null) is where it stands.
    virtual HRESULT Add(LONG IndexToAdd, sa::IPQXField* Field, LONG* pnIndexAdded) = 0;
    virtual HRESULT Remove(VARIANT Field) = 0;
    virtual HRESULT Move(VARIANT Field, LONG IndexToMoveTo) = 0;

protected:
    ~IPQXResultFieldController() = default;
};

// Speaks in summary indexes: the n-th summary among the result fields.
struct IPQXSummaryFieldController : IDispatch {
    static constexpr IID iid = platform::com::guid("{3E7A1F42-9C58-4B06-A2D1-6F0B84C3E715}");

    // IndexToAdd past the last summary appends to the result fields.
    virtual HRESULT Add(LONG IndexToAdd, sa::IPQXField* SummaryField, LONG* pnIndexAdded) = 0;
    virtual HRESULT Remove(VARIANT SummaryField) = 0;
    virtual HRESULT ModifySummaryField(VARIANT OldSummaryField, sa::IPQXField* NewSummaryField) = 0;
    virtual HRESULT CanSummarizeOn(sa::IPQXField* Field, VARIANT_BOOL* result) = 0;
    // S_OK with false for a summary that would not pass the checks.
    virtual HRESULT CanEditSummaryField(sa::IPQXField* SummaryField, VARIANT_BOOL* result) = 0;

protected:
    ~IPQXSummaryFieldController() = default;
};

struct IPQXGroupController : IDispatch {
    static constexpr IID iid = platform::com::guid("{A4C92E17-5B3D-4F80-8E6A-1D27C5B9F034}");

    virtual HRESULT Add(LONG IndexToAdd, sa::IPQXGroup* Group, LONG* pnIndexAdded) = 0;
    virtual HRESULT Remove(VARIANT Group) = 0;
    virtual HRESULT Move(VARIANT Group, LONG IndexToMoveTo) = 0;
    virtual HRESULT Modify(VARIANT OldGroup, sa::IPQXGroup* NewGroup) = 0;
    virtual HRESULT CanGroupOn(sa::IPQXField* Field, VARIANT_BOOL* result) = 0;
    // The first group on a field of that name; S_FALSE with null when none.
    virtual HRESULT FindGroup(sa::IPQXField* ConditionField, sa::IPQXGroup** Group) = 0;

protected:
    ~IPQXGroupController() = default;
};

struct IPQXSortController : IDispatch {
    static constexpr IID iid = platform::com::guid("{6D15B8E3-0A47-4C29-B3F8-92E4A61D7C50}");

    virtual HRESULT Add(LONG IndexToAdd, sa::IPQXSort* Sort, LONG* pnIndexAdded) = 0;
    virtual HRESULT Remove(VARIANT Sort) = 0;
    virtual HRESULT Move(VARIANT Sort, LONG IndexToMoveTo) = 0;
    virtual HRESULT Modify(VARIANT OldSort, sa::IPQXSort* NewSort) = 0;
    virtual HRESULT CanSortOn(sa::IPQXField* Field, VARIANT_BOOL* result) = 0;
    virtual HRESULT CanTopNSortOn(sa::IPQXField* SummaryField, VARIANT_BOOL* result) = 0;
    // The first sort on a field of that name; S_FALSE with null when none.
    virtual HRESULT FindSort(sa::IPQXField* Field, sa::IPQXSort** Sort) = 0;

protected:
    ~IPQXSortController() = default;
};

struct IPQXFormulaFieldController : IDispatch {
    static constexpr IID iid = platform::com::guid("{F2803C6A-D914-47E5-8B2C-5A71E09D4F86}");

    // Appends the formula; *pnIndexAdded (may be null) is its index.
    virtual HRESULT Add(sa::IPQXFormulaField* FormulaField, LONG* pnIndexAdded) = 0;
    virtual HRESULT Remove(VARIANT FormulaField) = 0;
    virtual HRESULT Modify(VARIANT OldFormulaField, sa::IPQXFormulaField* NewFormulaField) = 0;
    // The server checks the formula; a parse error is S_FALSE with its text in *ErrMsg (may be null).
    virtual HRESULT Check(sa::IPQXFormulaField* FormulaField, BSTR* ErrMsg) = 0;
    virtual HRESULT CanSupportSyntax(LONG FormulaSyntax, VARIANT_BOOL* result) = 0;

protected:
    ~IPQXFormulaFieldController() = default;
};

struct IPQXParameterFieldController : IDispatch {
    static constexpr IID iid = platform::com::guid("{8646DCBC-48BC-485E-8DFB-A0E8ACEDA8E3}");

    // Appends the parameter field; null is E_POINTER.
    virtual HRESULT Add(sa::IPQXParameterField* ParameterField, LONG* pnIndexAdded) = 0;
    virtual HRESULT Remove(VARIANT ParameterField) = 0;
    virtual HRESULT Modify(VARIANT OldParameterField, sa::IPQXParameterField* NewParameterField) = 0;
    // Whether a parameter field may take values of that value kind.
    virtual HRESULT IsValidType(LONG FieldValueType, VARIANT_BOOL* result) = 0;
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

// One filter: the record filter (kind 1) or the group filter (kind 0).
struct IPQXFilterController : IDispatch {
    static constexpr IID iid = platform::com::guid("{60F5F91E-3358-4C7E-BFE3-29DC4038EF14}");

    // FilterItem is validated first; *pnIndexAdded starts as -1.
    virtual HRESULT AddItem(LONG IndexToAdd, sa::IPQXFilterItem* FilterItem, LONG* pnIndexAdded) = 0;
    virtual HRESULT RemoveItem(LONG IndexToRemove) = 0;
    // With Repair, the "AND"/"OR" left dangling goes too; *pnExtraItemRemoved is its index as the
    // filter stood before the call, -1 when none.
    virtual HRESULT RemoveItemEx(LONG IndexToRemove, VARIANT_BOOL Repair, LONG* pnExtraItemRemoved) = 0;
    virtual HRESULT MoveItem(LONG From, LONG To) = 0;
    virtual HRESULT ModifyItem(LONG Index, sa::IPQXFilterItem* NewFilterItem) = 0;
    // DISPID 6. Replaces the controller's filter (the record filter for the controller that
    // RecordFilterController hands out) with the given one, as one undoable change.
    virtual HRESULT Modify(sa::IPQXFilter* NewFilter) = 0;
    // S_OK with true when the filter may refer to Field, S_FALSE with false otherwise.
    virtual HRESULT CanFilterOn(sa::IPQXField* Field, VARIANT_BOOL* result) = 0;

protected:
    ~IPQXFilterController() = default;
};

struct IPQXDataDefController : IDispatch {
    static constexpr IID iid = platform::com::guid("{E479F2E8-5C63-489D-B0CE-125839706D7D}");

    // DISPID 1. The agent the changes and requests go through; a value that is no agent clears it.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // DISPID 2. The data definition the controller edits; S_OK with null when it holds none.
    virtual HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) = 0;
    virtual HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) = 0;
    // DISPID 3. The report's database model, where database fields are resolved.
    virtual HRESULT get_Database(sa::IPQXDatabase** database) = 0;
    virtual HRESULT put_Database(sa::IPQXDatabase* database) = 0;
    // DISPID 7. The language of the error texts.
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    // DISPIDs 110, 111. Kept for older clients; they connect nothing (listen on the connection point).
    virtual HRESULT Advise(IUnknown* source) = 0;
    virtual HRESULT Unadvise(IUnknown* source) = 0;
    // DISPIDs 4, 5. A server transaction through the agent; E_UNEXPECTED without one.
    virtual HRESULT BeginTransaction() = 0;
    virtual HRESULT EndTransaction() = 0;
    // DISPID 6. None is handed out as null; a put of an object that is no undo manager clears the
    // held one and fails with the query's code.
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // DISPIDs 10 to 17. The sub-controller of each kind of item, made on first use and kept.
    virtual HRESULT get_ResultFieldController(IPQXResultFieldController** controller) = 0;
    virtual HRESULT get_SummaryFieldController(IPQXSummaryFieldController** controller) = 0;
    virtual HRESULT get_GroupController(IPQXGroupController** controller) = 0;
    virtual HRESULT get_SortController(IPQXSortController** controller) = 0;
    virtual HRESULT get_FormulaFieldController(IPQXFormulaFieldController** controller) = 0;
    virtual HRESULT get_ParameterFieldController(IPQXParameterFieldController** controller) = 0;
    virtual HRESULT get_RecordFilterController(IPQXFilterController** controller) = 0;
    virtual HRESULT get_GroupFilterController(IPQXFilterController** controller) = 0;
    // DISPID 100. Empties the data definition item by item, each removal its own change; with
    // bClientOnly nothing is sent and nothing is filed.
    virtual HRESULT ResetData(VARIANT_BOOL bClientOnly) = 0;
    // DISPID 101. Fills a data definition that holds at most parameter fields from DataDefinition,
    // item by item, each addition its own change; null is E_INVALIDARG.
    virtual HRESULT UpdateData(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL bClientOnly) = 0;

protected:
    ~IPQXDataDefController() = default;
};

// The DISPIDs, for dispatch tables of the controllers and of their stand-ins.
namespace tolvark::dispid::datadef_controller {
inline constexpr DISPID RemoteAgent = 1;
inline constexpr DISPID DataDefinition = 2;
inline constexpr DISPID Database = 3;
inline constexpr DISPID BeginTransaction = 4;
inline constexpr DISPID EndTransaction = 5;
inline constexpr DISPID UndoManager = 6;
inline constexpr DISPID LocaleID = 7;
inline constexpr DISPID ResultFieldController = 10;
inline constexpr DISPID SummaryFieldController = 11;
inline constexpr DISPID GroupController = 12;
inline constexpr DISPID SortController = 13;
inline constexpr DISPID FormulaFieldController = 14;
inline constexpr DISPID ParameterFieldController = 15;
inline constexpr DISPID RecordFilterController = 16;
inline constexpr DISPID GroupFilterController = 17;
inline constexpr DISPID ResetData = 100;
inline constexpr DISPID UpdateData = 101;
inline constexpr DISPID Advise = 110;
inline constexpr DISPID Unadvise = 111;
}  // namespace tolvark::dispid::datadef_controller
// The events' DISPIDs.
namespace tolvark::dispid::datadef_controller_events {
inline constexpr DISPID OnChanged = 1;
inline constexpr DISPID OnAdded = 2;
inline constexpr DISPID OnRemoved = 3;
inline constexpr DISPID OnMoved = 4;
inline constexpr DISPID OnChanging = 5;
inline constexpr DISPID OnAdding = 6;
inline constexpr DISPID OnRemoving = 7;
inline constexpr DISPID OnMoving = 8;
inline constexpr DISPID OnBeginTransaction = 9;
inline constexpr DISPID OnEndTransaction = 10;
}  // namespace tolvark::dispid::datadef_controller_events
namespace tolvark::dispid::result_field_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID Move = 3;
}  // namespace tolvark::dispid::result_field_controller
namespace tolvark::dispid::summary_field_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID ModifySummaryField = 3;
inline constexpr DISPID CanSummarizeOn = 4;
inline constexpr DISPID CanEditSummaryField = 6;
}  // namespace tolvark::dispid::summary_field_controller
namespace tolvark::dispid::group_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID Move = 3;
inline constexpr DISPID Modify = 4;
inline constexpr DISPID CanGroupOn = 5;
inline constexpr DISPID FindGroup = 6;
}  // namespace tolvark::dispid::group_controller
namespace tolvark::dispid::sort_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID Move = 3;
inline constexpr DISPID Modify = 4;
inline constexpr DISPID CanSortOn = 5;
inline constexpr DISPID CanTopNSortOn = 6;
inline constexpr DISPID FindSort = 8;
}  // namespace tolvark::dispid::sort_controller
namespace tolvark::dispid::formula_field_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID Modify = 3;
inline constexpr DISPID Check = 4;
inline constexpr DISPID CanSupportSyntax = 5;
}  // namespace tolvark::dispid::formula_field_controller
namespace tolvark::dispid::parameter_field_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID Modify = 3;
inline constexpr DISPID IsValidType = 4;
inline constexpr DISPID GetPromptParameterFields = 50;
inline constexpr DISPID SetCurrentValues = 51;
}  // namespace tolvark::dispid::parameter_field_controller
namespace tolvark::dispid::filter_controller {
inline constexpr DISPID AddItem = 1;
inline constexpr DISPID RemoveItem = 2;
inline constexpr DISPID RemoveItemEx = 3;
inline constexpr DISPID MoveItem = 4;
inline constexpr DISPID ModifyItem = 5;
inline constexpr DISPID Modify = 6;
inline constexpr DISPID CanFilterOn = 7;
}  // namespace tolvark::dispid::filter_controller
