// CDataDefController: lets a report client change the data definition of a report on the server
// (result and summary fields, groups, sorts, the record and group filters, parameter and formula
// fields) as undoable changes. It keeps the client's local copy of the data definition; each change
// becomes one of the data-definition actions (tolvark/action_datadef_*.h), which the controller
// submits as a unit on the client's undo manager through the remote agent. The actions commit
// through the members below: they fire the controller's before-change event (a veto point), change
// the local copy through the collection operations and fire the after-change event.
//
// Locking: every member runs in the lock-free frame; the references the controller holds are copied
// under its lock in short steps, and the local copy (model objects with locks of their own) is
// changed, events fire and requests go out with no lock of the controller's held (sinks and the
// agent call back in).
//
// The member files: datadefcontroller.cpp (interface, the sub-controllers it hands out, transactions,
// events, submit and send, reset and update), datadefcontroller_items.cpp (the collection operations
// the actions call, with the resolving of a client's fields to the definition's own).
#pragma once

#include <atomic>
#include <functional>
#include <source_location>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Site.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "shared/lib/controllereventsink.h"
#include "shared/lib/controllerobject.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/rccontrollerutil.h"
#include "tolvark/interfaces/DataDefController.h"

namespace tolvark {

class CResultFieldController;
class CSummaryFieldController;
class CGroupController;
class CSortController;
class CFormulaFieldController;
class CParameterFieldController;
class CFilterController;

// What an item of the data definition is, the first argument of every event and action.
namespace datadef_type {
inline constexpr LONG unknown = 0;
inline constexpr LONG resultField = 1;
inline constexpr LONG group = 2;
inline constexpr LONG sort = 3;
inline constexpr LONG filter = 4;       // an item of the record filter
inline constexpr LONG groupFilter = 5;  // an item of the group filter
inline constexpr LONG parameterField = 6;
inline constexpr LONG formulaField = 7;
inline constexpr LONG parameterFieldCurrentValues = 8;
}  // namespace datadef_type

// Which filter: the group filter is 0, the record filter 1; any other value names none.
namespace filter_kind {
inline constexpr LONG group = 0;
inline constexpr LONG record = 1;
}  // namespace filter_kind

class CDataDefController final
    : public RCControllerUtil<CDataDefController, IPQXDataDefController,
                              platform::com::Events<DIID__IPQXDataDefControllerEvents>, platform::com::ObjectWithSite> {
public:
    static constexpr CLSID clsid = CLSID_DataDefController;
    static constexpr std::string_view unitName = "datadefcontroller";

    static const platform::com::DispatchTable<CDataDefController>& dispatchTable();

    // A controller another controller contains (the report-definition controller's own), made
    // outside the class table; it counts as a live object of the module like any other. Raises
    // _com_error when it cannot be made.
    static platform::com::ComPtr<CDataDefController> createContained();

    // IPQXDataDefController (the five shared members come from RCControllerUtil).
    HRESULT get_DataDefinition(sa::IPQXDataDefinition** definition) override;
    HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) override;
    HRESULT get_Database(sa::IPQXDatabase** database) override;
    HRESULT put_Database(sa::IPQXDatabase* database) override;
    HRESULT BeginTransaction() override;
    HRESULT EndTransaction() override;
    // The sub-controllers: each made on first request and the same object after that.
    HRESULT get_ResultFieldController(IPQXResultFieldController** controller) override;
    HRESULT get_SummaryFieldController(IPQXSummaryFieldController** controller) override;
    HRESULT get_GroupController(IPQXGroupController** controller) override;
    HRESULT get_SortController(IPQXSortController** controller) override;
    HRESULT get_FormulaFieldController(IPQXFormulaFieldController** controller) override;
    HRESULT get_ParameterFieldController(IPQXParameterFieldController** controller) override;
    HRESULT get_RecordFilterController(IPQXFilterController** controller) override;
    HRESULT get_GroupFilterController(IPQXFilterController** controller) override;
    HRESULT ResetData(VARIANT_BOOL bClientOnly) override;
    HRESULT UpdateData(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL bClientOnly) override;

    // ---- Running changes and requests. Each throws _com_error; none holds the lock on return. ----

    // Runs an action made and set up by the caller: with clientOnly only its forward commit (events
    // and the local copy; nothing sent or filed); otherwise as a unit with the remote agent as its
    // processor on the undo manager. A change that is to reach the server without an agent fails
    // with 16897 before anything runs.
    void SubmitAction(IUnknown* action, bool clientOnly);
    // Sends a request and waits for its reply; 16897 without an agent; a failing reply status is
    // raised with the reply's own error.
    platform::com::ComPtr<IPQXResultInfo> SendRequest(LONG id, LONG flags, IUnknown* request);

    // ---- Events, fired with no lock held. kind is a datadef_type value. ----

    // The before-change events hand back a sink's veto for the action to raise.
    platform::com::VetoResult fireAdding(LONG kind, LONG index, IDispatch* element);
    platform::com::VetoResult fireRemoving(LONG kind, LONG index, IDispatch* element);
    platform::com::VetoResult fireChanging(LONG kind, LONG index, IDispatch* element);
    platform::com::VetoResult fireMoving(LONG kind, LONG from, LONG to, IDispatch* element);
    void fireMoved(LONG kind, LONG from, LONG to, IDispatch* element);
    // The after-change notifications mark the definition modified (not for current values, kind 8).
    void notifyAdded(LONG kind, LONG index, IDispatch* element);
    void notifyRemoved(LONG kind, LONG index, IDispatch* element);
    void notifyChanged(LONG kind, LONG index, IDispatch* element);
    // Whether a change has been notified (or marked) since the controller was made.
    bool modified() const;
    // Marks the definition modified: a containing controller's change of the layout counts too.
    void markModified() noexcept;

    // ---- The local copy's collections, as the actions change them ----
    // Without a data definition every one raises E_POINTER. Reads give the object itself. An insert
    // at -1 appends and gives the index used; the element is first resolved: the fields it refers to
    // become the definition's own objects (not found: 16957 to 16963, 17007, 17008 as the kind is),
    // so that the definition never holds a client's object. A modify copies the content deeply into
    // the element there, which keeps its identity, after resolving. A bad index is the collection's
    // DISP_E_BADINDEX.

    platform::com::ComPtr<sa::IPQXField> GetResultField(LONG index);
    platform::com::ComPtr<sa::IPQXGroup> GetGroup(LONG index);
    platform::com::ComPtr<sa::IPQXSort> GetSort(LONG index);
    // Null when the item is not a parameter (formula) field.
    platform::com::ComPtr<sa::IPQXParameterField> GetParameterField(LONG index);
    platform::com::ComPtr<sa::IPQXFormulaField> GetFormulaField(LONG index);
    // Null for a kind that names no filter, or a definition without that filter.
    platform::com::ComPtr<sa::IPQXFilter> GetFilter(LONG filterKind);
    // E_POINTER when the definition has no such filter.
    platform::com::ComPtr<sa::IPQXFilterItem> GetFilterItem(LONG filterKind, LONG index);

    LONG InsertResultField(LONG index, sa::IPQXField* field);
    LONG InsertGroup(LONG index, sa::IPQXGroup* group);
    LONG InsertSort(LONG index, sa::IPQXSort* sort);
    LONG InsertParameterField(LONG index, sa::IPQXParameterField* field);
    LONG InsertFormulaField(LONG index, sa::IPQXFormulaField* field);
    LONG InsertFilterItem(LONG filterKind, LONG index, sa::IPQXFilterItem* item);

    void RemoveResultFieldAt(LONG index);
    void RemoveGroupAt(LONG index);
    void RemoveSortAt(LONG index);
    void RemoveParameterFieldAt(LONG index);
    void RemoveFormulaFieldAt(LONG index);
    void RemoveFilterItem(LONG filterKind, LONG index);

    // Each gives the index where the item now stands.
    LONG MoveResultFieldTo(LONG from, LONG to);
    LONG MoveGroupTo(LONG from, LONG to);
    LONG MoveSortTo(LONG from, LONG to);
    LONG MoveFilterItem(LONG filterKind, LONG from, LONG to);

    void ModifyResultFieldAt(LONG index, sa::IPQXField* field);
    void ModifyGroupAt(LONG index, sa::IPQXGroup* group);
    void ModifySortAt(LONG index, sa::IPQXSort* sort);
    void ModifyParameterFieldAt(LONG index, sa::IPQXParameterField* field);
    void ModifyFormulaFieldAt(LONG index, sa::IPQXFormulaField* field);
    void ModifyFilterItem(LONG filterKind, LONG index, sa::IPQXFilterItem* item);
    // Copies filter into the held one of that kind, which keeps its identity; with none held a deep
    // copy is installed; null removes it. The fields of its items are resolved first.
    void SetFilter(LONG filterKind, sa::IPQXFilter* filter);

    // ---- Finders (read only; none fails for a missing match) ----

    // The definition's own field that stands for field: a database field (or a stored-procedure
    // parameter, parameter type 1 or 2) is the database's field of its name; any other field is
    // found by name among the result fields, then the parameter fields, then the formula fields (a
    // parameter or formula field among its own kind first).
    // Null when there is none. Raises E_POINTER without a data definition.
    platform::com::ComPtr<sa::IPQXField> FindDataDefField(sa::IPQXField* field);
    // The definition's own field that a report object names by formula name: "{Alias.Name}" the
    // field of that name in the table of that alias (the alias is all before the last "."; without
    // one, the first table that has the field), any other name the first result, parameter or
    // formula field whose formula name (fieldutil::FormulaName) it is, without regard to case.
    // Null for an empty name or none. Raises E_POINTER without a data definition.
    platform::com::ComPtr<sa::IPQXField> FindDataDefField(BSTR formulaName);
    // The field of that name in the first table of the database that has one; null for a null or
    // empty name, or without a database.
    platform::com::ComPtr<sa::IPQXField> FindDatabaseField(BSTR name);
    // The index of the first group from start whose condition field has field's name (without
    // regard to case); -1 for none or a null field.
    LONG FindGroupByField(LONG start, sa::IPQXField* field);

    // ---- The owner's operations the field controllers call (each throws _com_error) ----
    // Each section belongs to one source file; its members are declared there in one block.

    // -- Finders, getters, predicates, index-or-raise (datadefcontroller_find.cpp) --

    // Finders: an index counted from 0, -1 when nothing matches; names compare without case; a
    // start index searches from there upward. A null field matches nothing.
    LONG FindResultFieldIndex(sa::IPQXField* field);
    LONG FindResultFieldByName(BSTR name);
    LONG FindSortByField(LONG start, sa::IPQXField* field);
    // The first sort from start whose sort field is a summary grouped on the field's name.
    LONG FindSummarySortByGroupField(LONG start, sa::IPQXField* field);
    LONG FindSummaryFieldBySummarizedField(LONG start, sa::IPQXField* field);
    LONG FindSummaryFieldByGroup(LONG start, sa::IPQXGroup* group);
    // The first result field from start that is the group-name field of the group.
    LONG FindGroupNameFieldByGroup(LONG start, sa::IPQXGroup* group);
    // The first parameter field from start equal (by content) to field.
    LONG FindParameterField(LONG start, sa::IPQXField* field);
    LONG FindParameterFieldByName(sa::IPQXField* field);
    LONG FindFormulaFieldByName(sa::IPQXField* field);
    LONG FindFilterItemByField(LONG filterKind, LONG start, sa::IPQXField* field);

    // Predicates; a null field answers false.
    bool CanGroupOn(sa::IPQXField* field);
    bool CanSummarizeOn(sa::IPQXField* field);
    bool CanSortOn(sa::IPQXField* field);
    bool CanTopNSortOn(sa::IPQXField* field);
    bool CanSortOnField(sa::IPQXField* field);
    bool CanTopNSortOnField(sa::IPQXField* field);

    // Index-or-raise: a VARIANT holding an object (looked up) or a number (converted; negative is
    // E_INVALIDARG). Absent objects raise the kind's not-found error.
    LONG GetResultFieldIndex(const VARIANT& field);
    // The result-field index of a summary given as an object or by its position among the summaries.
    LONG ValidateMoveResultField(const VARIANT& field);
    // The result-field index of each summary in the order of the result fields: a summary's position
    // among the summaries, as the summary controller counts them, is its place here.
    std::vector<LONG> SummaryIndexes();
    LONG GetGroupIndex(const VARIANT& group);
    LONG GetSortIndex(const VARIANT& sort);
    LONG GetParameterFieldIndex(const VARIANT& field);
    LONG GetFormulaFieldIndex(const VARIANT& field);

    // -- Filters: items, repair, validation, the filter's own change (datadefcontroller_filter.cpp) --

    // Whether the record (group) filter may refer to the field; a null field answers false.
    bool IsRecordFilterField(sa::IPQXField* field);
    bool IsGroupFilterField(sa::IPQXField* field);
    // Removes the item at index; with repair also its dangling "AND"/"OR" neighbour. Gives the index
    // (before the call) of the operator removed with it, -1 when none. DISP_E_BADINDEX on a bad index.
    LONG RemoveFilterItemWithOperator(LONG filterKind, LONG index, bool repair = true);
    // Build and submit the range-item actions for that filter; the add gives the new index.
    LONG SubmitAddFilterItem(LONG filterKind, sa::IPQXFilter* filter, LONG index, sa::IPQXFilterItem* item);
    void SubmitMoveFilterItem(LONG filterKind, sa::IPQXFilter* filter, LONG from, LONG to);
    void SubmitModifyFilterItem(LONG filterKind, sa::IPQXFilter* filter, LONG index, sa::IPQXFilterItem* item);
    // The filter controllers' operations: item validated first; E_POINTER for a null item.
    LONG AddFilterItem(LONG filterKind, LONG index, IUnknown* item);
    // Equal indexes do nothing.
    void MoveFilterItemChecked(LONG filterKind, LONG from, LONG to);
    // DISP_E_BADINDEX for an index outside the filter.
    void ModifyFilterItemChecked(LONG filterKind, LONG index, IUnknown* item);
    void ModifyFilter(LONG filterKind, sa::IPQXFilter* filter);
    // E_INVALIDARG for a kind that names no filter; false for what is no field.
    bool CanFilterOn(LONG filterKind, IUnknown* field);
    // Raises qxErrInvalidFilterItem with the rule broken.
    void ValidateFilterItem(LONG filterKind, sa::IPQXFilterItem* item);

    // -- Result fields, summaries, groups, sorts, parameters and their rules (datadefcontroller_operations.cpp,
    //    datadefcontroller_rules.cpp) --
    // Each change is its own submitted action (sent to the server); an index of -1 appends. The adds
    // give the index where the new item finally stands. A bad index is DISP_E_BADINDEX.

    LONG AddResultField(LONG index, sa::IPQXField* field);
    // A summary's group-filter items (with their operators) and its sorts go first.
    void RemoveResultField(LONG index);
    void MoveResultField(LONG from, LONG to);
    // Modifies the summary at index; the group-filter items and sorts that refer to it are told.
    void ModifySummaryField(LONG index, sa::IPQXField* field);
    // A sortable condition field gets its sort (added at the end, or placed for the new group).
    LONG AddGroup(LONG index, sa::IPQXGroup* group);
    // The group's sorts, group-filter items and summaries go first.
    void RemoveGroup(LONG index);
    // reorder: the public entry's move, which places the group's sort; the rules pass it clear.
    void MoveGroup(LONG from, LONG to, bool reorder);
    void ModifyGroup(LONG index, sa::IPQXGroup* group);
    LONG AddSort(LONG index, sa::IPQXSort* sort);
    // direction: the sort direction of the new sort (a Top N sort for a summary field).
    LONG AddSortOnField(LONG index, sa::IPQXField* field, LONG direction);
    void RemoveSort(LONG index);
    // reorder: the public entry's move, which brings the groups into line; the rules pass it clear.
    void MoveSort(LONG from, LONG to, bool reorder);
    void ModifySort(LONG index, sa::IPQXSort* sort);
    LONG AddParameterField(LONG index, sa::IPQXParameterField* field);
    // Only report parameters can go; every use of the field goes first.
    void RemoveParameterField(LONG index);
    // Nothing is sent for an equal field; a change of current values only is a current-values change.
    void ModifyParameterField(LONG index, sa::IPQXParameterField* field);
    // Removes everything that refers to field, then field itself when it is a result field. Without
    // withParameters the parameter fields equal to it are left (a table's own parameters go by
    // their own client-only removal, which a stored procedure's would refuse as a report parameter).
    void RemoveFieldUses(sa::IPQXField* field, bool withParameters = true);
    // Every parameter field that browses the values of field stops doing so (one modify each).
    void ClearBrowseFieldsOn(sa::IPQXField* field);

    // The rules that keep sorts in step with groups (datadefcontroller_rules.cpp). Their own moves
    // pass the reorder flag clear, so that no rule starts another.
    // Removes the sorts that belong to field's group and gives index moved down past those removed.
    LONG RemoveSortsOnField(sa::IPQXField* field, LONG index);
    // The sorts of groups to the front, in group order (a group's plain sort before its summary sort).
    void ReorderGroupSorts();
    // Places the sort of the group at groupIndex (out of range: the last group), then reorders.
    void MoveGroupSortIntoPlace(LONG groupIndex);
    // The moves the alignment makes: a sort from one place to another without bringing the groups
    // into line, and a group from one place to another without placing its sort. A controller that
    // keeps more than the data definition in step (the report definition's areas) gives its own.
    struct GroupSortMoves {
        std::function<void(LONG from, LONG to)> moveSort;
        std::function<void(LONG from, LONG to)> moveGroup;
    };
    // The groups that have sorts take the order of their sorts, then reorders; with this
    // controller's own moves, or with those given.
    void AlignGroupsWithSorts();
    void AlignGroupsWithSorts(const GroupSortMoves& moves);

    // -- Validation of summaries, groups, sorts and parameters; formulas (datadefcontroller_validate.cpp,
    //    datadefcontroller_formula.cpp) --
    // Each check raises the first rule that fails and changes nothing. The extra rules that only
    // an add or a modify has (a duplicate group, sort or parameter, a bad index, a changed
    // condition or sort field) are the operations' own (datadefcontroller_operations.cpp), which
    // run them in their own order around these checks.

    // A summary's operation, summarized field and, with groupMustExist, its group being defined.
    void ValidateSummaryField(sa::IPQXSummaryField* summary, bool groupMustExist);
    // A new result field: no result field of its name yet (16914); a summary passes the summary
    // check without the group rule (its group is added with it).
    void ValidateAddResultField(sa::IPQXField* field);
    // Replacing the summary at result-field index by newSummary: the summary rules with the group
    // rule, the name not taken by another result field (the one at index is left out, so a summary
    // modified without changing its name passes), the summarized field and the group unchanged.
    void ValidateModifySummaryField(LONG index, sa::IPQXField* newSummary);
    // A group's condition field and options (both add and modify).
    void ValidateGroup(sa::IPQXGroup* group);
    // A sort's field, its summary's group and its direction (both add and modify).
    void ValidateSort(sa::IPQXSort* sort);
    // A parameter field to add (oldField null) or to put in place of oldField.
    void ValidateParameterField(sa::IPQXParameterField* newField, sa::IPQXParameterField* oldField);
    // Whether a parameter may take values of this value kind.
    static bool IsValidParameterType(LONG valueKind);

    // Adds a formula field at the end after its checks (a value kind of 255 is checked on the
    // server first); gives its index.
    LONG AddFormulaField(sa::IPQXFormulaField* formula);
    // Removes the formula at index with every use of it.
    void RemoveFormulaField(LONG index);
    // Replaces the formula at index by newFormula (same name).
    void ModifyFormulaField(LONG index, sa::IPQXFormulaField* newFormula);
    // Has the server check the formula and copies its value kind, evaluation time and array flag
    // into it. A parse error is no failure: S_FALSE with the server's text in *message (when
    // message is given); success S_OK; any other failure is raised.
    HRESULT CheckFormula(sa::IPQXFormulaField* formula, BSTR* message);
    // Whether the report can take a formula of this syntax (1 and 2 always; -1 only over a
    // database whose every table has a connection that supports it).
    bool CanSupportSyntax(LONG syntax);

    // -- Prompting parameter fields and their cache (datadefcontroller_prompting.cpp) --

    // A new collection holding copies of the parameter fields a client must prompt for, as the
    // optional bag asks ("IncludeOndemandSubreport", "ReportName", "All", "Options"). Fetches them
    // from the server (request 211) when the cache cannot answer.
    platform::com::ComPtr<sa::IPQXFields> GetPromptParameterFields(sa::IPQXPropertyBag* properties);
    // Stores the 211 reply (a collection of property bags with "ReportName", "ParameterFields" and
    // "IsOnDemandSubreport") in the cache by report name; a bag without a name is copied by name onto
    // the definition's own parameter fields.
    void StorePromptParameterFields(IUnknown* reply);
    // The cached parameter field of that name of that subreport; null when the report is not
    // cached; 17093 when the cached report has no such field.
    platform::com::ComPtr<sa::IPQXParameterField> FindSubreportParameterField(BSTR reportName, BSTR fieldName);
    // Every cached subreport's parameter fields (the cache's own objects), by report in the order
    // the server named them, each with its report's name.
    std::vector<std::pair<platform::com::ComBstr, platform::com::ComPtr<sa::IPQXParameterField>>>
    CachedSubreportParameterFields();

private:
    struct PromptingCache;  // datadefcontroller_prompting.cpp
    // Made on first use; a shared pointer so that the type stays private to its source file.
    std::shared_ptr<PromptingCache> promptingCache_;  // guarded by the critical section
    std::shared_ptr<PromptingCache> promptingCache();

public:
    // -- Current values of main-report and subreport parameters (datadefcontroller_currentvalues.cpp) --

    // Gives the parameter field fieldName current values values. An empty (or null) reportName
    // names the main report: its field of that name (none: E_INVALIDARG) is modified as the
    // parameter-field controller's Modify does, with a clone carrying the values. Any other name
    // is a subreport's: its cached prompting field of that name is cloned with the values (a
    // cached report lacking it: 17093); an uncached report gets a new field naming the parameter
    // and its report. Null fieldName or values: E_POINTER.
    void SetCurrentValues(BSTR reportName, BSTR fieldName, sa::IPQXValues* values);
    // Submits the change of a subreport parameter's current values from oldField (null when the
    // subreport is not cached) to newField (request 268, item kind 8). E_POINTER for a null newField.
    void SetSubreportParameterCurrentValues(sa::IPQXParameterField* oldField, sa::IPQXParameterField* newField);
    // Copies the current values of to into the cached subreport parameter that from names (its
    // name and report name); a null from or to, or a parameter not cached, changes nothing.
    void UpdateSubreportCurrentValues(sa::IPQXParameterField* from, sa::IPQXParameterField* to);

    // -- Listening to the database and rowset controllers; formula texts (datadefcontroller_listeners.cpp) --

    // Sends request 203 and writes each formula text of the reply into the formula field of that
    // name; a name no formula field has is skipped. 16897 without an agent.
    void RefreshFormulaTexts();
    // The handlers of the database controller's and the rowset controller's events, with the
    // events' arguments (the report-definition controller forwards its own to them). Each answers
    // S_OK for what it ignores.
    // A table added with parameters appends them client-only; failures are swallowed.
    HRESULT OnDatabaseTableAdded(LONG DatabaseType, LONG Index, IDispatch* ObjectAdded);
    // Removes the uses of a table's fields and its local parameters before the table goes; a
    // failure vetoes through ErrorCode and ErrorInfo (cleared on entry; either may be null).
    HRESULT OnDatabaseRemoving(LONG DatabaseType, LONG Index, IDispatch* ObjectToRemove, LONG* ErrorCode,
                               VARIANT* ErrorInfo);
    // Any change of alias but a field's refreshes the formula texts.
    HRESULT OnDatabaseAliasChanged(LONG DatabaseType, LONG Index, IDispatch* ObjectChanged, BSTR OldAlias,
                                   BSTR NewAlias);
    // Before a refresh that keeps current values, fetches the prompting fields of every report ...
    HRESULT OnRowsetCacheStatusChanging(LONG EventType, VARIANT GroupPath);
    // ... and after it sends each field's current values again.
    HRESULT OnRowsetCacheStatusChanged(LONG EventType, VARIANT GroupPath);
    // IObjectWithSite: a controller not contained connects its handlers to the site's database and
    // rowset controllers; a new or null site disconnects the old ones first.
    HRESULT SetSite(IUnknown* site) override;

private:
    void connectSinks();
    // Set by createContained: the containing controller forwards the events instead.
    std::atomic<bool> contained_{false};
    ControllerEventSink<CDataDefController> sinks_{*this};

private:
    friend platform::com::ClassAccess;
    // The frame of the index-or-raise operations (datadefcontroller_find.cpp).
    template <typename I, typename Find>
    LONG indexOrRaise(const VARIANT& argument, Find&& find, HRESULT notFound, UINT message);
    // Both out of line, where the sub-controllers' classes are known.
    CDataDefController();
    // Deletes the sub-controllers it made (their references died with the last of its own).
    ~CDataDefController() override;

    // A getter of a sub-controller: the one in slot (made and attached on first use, under the
    // lock) as I, with a reference of the client's; a filter controller is told its filter kind.
    template <typename Facade, typename I, typename... FilterKind>
    HRESULT handOutSubController(ControllerObjectPtr<Facade>& slot, I** controller, FilterKind... filterKind);

    // The data definition; raises E_POINTER when there is none.
    platform::com::ComPtr<sa::IPQXDataDefinition> definition();
    platform::com::ComPtr<sa::IPQXFields> resultFields();
    platform::com::ComPtr<sa::IPQXFields> parameterFields();
    platform::com::ComPtr<sa::IPQXFields> formulaFields();
    // FindDataDefField's look-up of a database field by its formula name "{Alias.Name}".
    platform::com::ComPtr<sa::IPQXField> findDatabaseFieldByFormulaName(std::u16string_view name);
    platform::com::ComPtr<sa::IPQXGroups> groups();
    platform::com::ComPtr<sa::IPQXSorts> sorts();
    // The items of that filter; raises E_POINTER when the definition has no such filter.
    platform::com::ComPtr<sa::IPQXFilterItems> filterItems(LONG filterKind);
    LCID localeId();

    // Raises a rule of the controller: hr with message messageId in the controller's language.
    [[noreturn]] void fail(HRESULT hr, UINT messageId, std::source_location where = std::source_location::current());

    // The members' bodies; each throws _com_error.
    void resetData(bool clientOnly);
    void updateData(sa::IPQXDataDefinition* source, bool clientOnly);
    // Every item of the collection of Action (a data-definition add/remove action) removed, the last
    // first; every item of source's added. Each by an action of its own, made by the creator just
    // before its submission.
    template <typename Action>
    void removeEach(platform::com::ComPtr<Action> (*newRemove)(CDataDefController&, LCID), bool clientOnly, LCID lcid);
    template <typename Action>
    void addEach(sa::IPQXDataDefinition& source, platform::com::ComPtr<Action> (*newAdd)(CDataDefController&, LCID),
                 bool clientOnly, LCID lcid);

    // The resolvers: each gives the definition's own object for a client's, or raises messageId
    // (with the HRESULT that goes with it) when there is none. Nothing is changed.
    platform::com::ComPtr<sa::IPQXField> resolveField(sa::IPQXField* field, UINT messageId);
    platform::com::ComPtr<sa::IPQXGroup> resolveGroup(sa::IPQXGroup* group);
    // What a result field becomes in the definition: a database, parameter or formula field the
    // definition's own; a summary or group-name field itself, once its references are resolved
    // (resolveResultFieldReferences); any other field itself.
    platform::com::ComPtr<sa::IPQXField> resolveResultField(sa::IPQXField* field);
    // Resolves what a summary or group-name field refers to, then sets it: all or nothing.
    void resolveResultFieldReferences(sa::IPQXField* field);
    void resolveGroupReferences(sa::IPQXGroup* group);
    void resolveSortReferences(sa::IPQXSort* sort);
    void resolveParameterReferences(sa::IPQXParameterField* field);
    void resolveFilterItemReferences(sa::IPQXFilterItem* item);

    platform::com::ComPtr<sa::IPQXDataDefinition> dataDefinition_;  // guarded by the critical section
    platform::com::ComPtr<sa::IPQXDatabase> database_;              // guarded by the critical section
    std::atomic<bool> modified_{false};                             // only ever goes from clear to set
    // The sub-controllers, made on first request; guarded by the critical section.
    ControllerObjectPtr<CResultFieldController> resultFieldController_;
    ControllerObjectPtr<CSummaryFieldController> summaryFieldController_;
    ControllerObjectPtr<CGroupController> groupController_;
    ControllerObjectPtr<CSortController> sortController_;
    ControllerObjectPtr<CFormulaFieldController> formulaFieldController_;
    ControllerObjectPtr<CParameterFieldController> parameterFieldController_;
    ControllerObjectPtr<CFilterController> recordFilterController_;
    ControllerObjectPtr<CFilterController> groupFilterController_;
};

}  // namespace tolvark
