// CReportDefController2: lets a report client change the layout of a report (areas, sections,
// report objects and charts) as undoable changes, and keeps the data definition in step with it.
// It sends nothing itself: it contains a data-definition controller of its own, made with it, to
// which the remote agent, the undo manager, the language, the data definition and the transactions
// are forwarded, and through which every action is submitted and every plain request sent. The
// actions of the layout fire the controller's events through the members below.
//
// Locking: every member runs in the lock-free frame; the report definition and the language are
// copied under the lock in short steps, and events fire and the contained controller is called
// with no lock held.
#pragma once

#include <cstdint>
#include <optional>
#include <source_location>
#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllereventsink.h"
#include "shared/lib/controllerobject.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/interfaces/ReportDefController.h"
#include "tolvark/reportdefnames.h"

namespace tolvark {

class CReportAreaController;
class CReportSectionController;
class CReportObjectController;
class CRdcDataDefController;
class CRdcResultFieldController;
class CRdcSummaryFieldController;
class CRdcGroupController;
class CRdcSortController;
class CRdcParameterFieldController;
class CRdcFormulaFieldController;

class CReportDefController2 final
    : public Controller<CReportDefController2, IPQXReportDefController2,
                        platform::com::Events<DIID__IPQXReportDefController2Events>, IPQXReportDefControllerInternal2> {
public:
    static constexpr CLSID clsid = CLSID_ReportDefController2;
    static constexpr std::string_view unitName = "reportdefcontroller2";

    static const platform::com::DispatchTable<CReportDefController2>& dispatchTable();

    // IPQXReportDefController
    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT Advise(IUnknown* source) override;
    HRESULT Unadvise(IUnknown* source) override;
    HRESULT get_ReportDefinition(sa::IPQXReportDefinition** definition) override;
    HRESULT put_ReportDefinition(sa::IPQXReportDefinition* definition) override;
    HRESULT get_UndoManager(IUnknown** manager) override;
    HRESULT put_UndoManager(IUnknown* manager) override;
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;
    HRESULT AddChartObject(sa::IPQXChartObject* ChartObject) override;
    HRESULT RemoveChartObject(sa::IPQXChartObject* ChartObject) override;
    HRESULT ModifyChartObject(sa::IPQXChartObject* OldChartObject, sa::IPQXChartObject* NewChartObject) override;
    HRESULT QueryChartObjects(sa::IPQXReportObjects** ChartObjects) override;
    HRESULT ApplyReportStyle(LONG ReportStyle) override;
    HRESULT get_ReportStyle(LONG* ReportStyle) override;
    HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) override;
    // IPQXReportDefController2
    HRESULT BeginTransaction() override;
    HRESULT EndTransaction() override;
    HRESULT get_ReportAreaController(IPQXReportAreaController** controller) override;
    HRESULT get_ReportSectionController(IPQXReportSectionController** controller) override;
    HRESULT get_ReportObjectController(IPQXReportObjectController** controller) override;
    // IPQXReportDefControllerInternal2
    HRESULT get_DataDefController(IPQXDataDefController** controller) override;

    // ---- What the layout's actions and rules use. Each throws _com_error. ----

    // Runs an action through the contained controller, unchanged (see CDataDefController::SubmitAction).
    void SubmitAction(IUnknown* action, bool clientOnly);
    // Sends a plain request through the contained controller and gives its reply.
    platform::com::ComPtr<IPQXResultInfo> SendRequest(LONG id, LONG flags, IUnknown* request);
    // The contained controller's data definition (null when none is set).
    platform::com::ComPtr<sa::IPQXDataDefinition> GetDataDefinition(
        std::source_location where = std::source_location::current());
    // The report definition held (null when none).
    platform::com::ComPtr<sa::IPQXReportDefinition> reportDefinition();
    // The report definition held; none raises E_POINTER at the caller's line.
    platform::com::ComPtr<sa::IPQXReportDefinition> requireReportDefinition(
        std::source_location where = std::source_location::current());

    // The before-change events hand back a sink's veto for the caller to raise (raiseVeto).
    // nType is a qxReportDefType_ value.
    platform::com::VetoResult fireChanging(LONG nType, IDispatch* object);
    platform::com::VetoResult fireAdding(LONG nType, IDispatch* object);
    platform::com::VetoResult fireRemoving(LONG nType, IDispatch* object);
    // The after-change events: the contained controller's definition is marked modified first.
    void FireOnChangedAndMark(LONG nType, IDispatch* object);
    void FireOnAddedAndMark(LONG nType, IDispatch* object);
    void FireOnRemovedAndMark(LONG nType, IDispatch* object);

    // The language of the controller's own messages, which its actions are given too.
    LCID localeId()
    {
        return locked([&] { return LocaleID.load(); });
    }
    // The contained data-definition controller, the same object for the controller's life.
    CDataDefController& dataDefController() noexcept { return *dataDef_; }

    // ---- Names (reportdefcontroller2_names.cpp). One name stands once in the whole report
    // definition, whatever the element; names are compared without regard to case. ----

    // Every object-name counter back to 1 (a new report definition was given).
    void ResetObjectNameCounters();
    // The next default name of a report-object kind ("Text1"), advancing its counter.
    SABstr MakeDefaultObjectName(long kind);
    // A default name of the kind that no element bears; every name tried uses up a number.
    SABstr MakeUniqueObjectName(long kind);
    // prefix followed by the smallest number from 1 that no element bears.
    SABstr MakeUniqueName(const SABstr& prefix);
    // The name of a field or BLOB-field object showing field: an identifier made from the field's
    // name ("Field" for none), numbered unique.
    SABstr MakeDefaultFieldObjectName(sa::IPQXField* field);
    // A section of area: the area's name (its kind's text when it has none) and "Section", numbered.
    SABstr MakeDefaultSectionName(sa::IPQXArea* area);
    // A group area: an identifier made from baseText ("Group" for none) and "Header" or "Footer",
    // unnumbered when free, else numbered from 1.
    SABstr MakeDefaultGroupAreaName(const SABstr& baseText, bool isFooter);
    // Raises errorCode when name is missing (16955) or no identifier (17108).
    void CheckNameId(const SABstr& name, HRESULT errorCode);
    // The first area, section or report object named name in walking order (an area, its
    // sections each followed by its objects, the next area); null for none. E_POINTER without a
    // report definition.
    platform::com::ComPtr<IDispatch> FindNamedElement(const SABstr& name);
    // The report definition's own finds; an empty name raises the kind's name error.
    platform::com::ComPtr<sa::IPQXReportObject> FindReportObjectByName(const SABstr& name);
    platform::com::ComPtr<sa::IPQXSection> FindSectionByName(const SABstr& name);
    platform::com::ComPtr<sa::IPQXArea> FindAreaByName(const SABstr& name);

    // ---- Checks before a layout change (reportdefcontroller2_checks.cpp). Each raises the first
    // fault it meets and changes nothing, but for a default name given to an unnamed element. ----

    // A report object to be added to section (none for a chart added by itself).
    void CheckAddedReportObject(sa::IPQXSection* section, sa::IPQXReportObject* object, LONG flags);
    // A report object to be replaced by a changed copy of it: same kind and name, rules of its kind.
    // Bit 0 of flags lets a field object's data source change.
    void CheckModifiedReportObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject, LONG flags);
    // A section to be added to area, with every object it holds.
    void CheckAddedSection(sa::IPQXArea* area, sa::IPQXSection* section, LONG flags);
    // A property of a section or area to be set; a format is replaced by a deep copy of it, so the
    // element never shares the client's object.
    void CheckSectionProperty(sa::IPQXSection* section, const SABstr& propertyName, VARIANT& value);
    void CheckAreaProperty(sa::IPQXArea* area, const SABstr& propertyName, VARIANT& value);
    // The kind checks; oldObject is none when the object is being added.
    void CheckFieldObject(sa::IPQXSection* section, sa::IPQXReportObject* object);
    void CheckModifiedFieldObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject, LONG flags);
    void CheckModifiedBlobFieldObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject);
    void CheckLineOrBox(sa::IPQXReportObject* object);
    void CheckPictureObject(sa::IPQXReportObject* object, sa::IPQXReportObject* oldObject);
    void CheckBlobFieldObject(sa::IPQXReportObject* object);
    void CheckFieldHeadingObject(sa::IPQXReportObject* object, sa::IPQXReportObject* oldObject);
    void CheckTextObject(sa::IPQXReportObject* object, sa::IPQXReportObject* oldObject);
    void CheckChartObject(sa::IPQXSection* section, sa::IPQXReportObject* object);
    // The parts any object may carry, and the number part of a field object's format.
    void CheckBookmark(sa::IPQXReportObject* object);
    void CheckHyperlink(sa::IPQXReportObject* object);
    void CheckDecimalPlaces(sa::IPQXReportObject* fieldObject);
    // The crops of a picture or BLOB field against its size.
    void CheckCropping(sa::IPQXReportObject* picture);
    // One of the report's special fields ("PageNumber"), without regard to case.
    static bool IsSpecialFieldName(const SABstr& name);
    // The height the section's objects need: their bottoms, the tops of lines and boxes running on
    // into another section, and the ends of those of other sections ending in it. Summed in 64 bits,
    // so no size an object may carry wraps to a small height.
    std::int64_t SectionMinimumHeight(sa::IPQXSection* section);

    // ---- Walks and lookups (reportdefvisitors.cpp, reportdefcontroller2_lookups.cpp) ----
    // Each throws _com_error: E_POINTER for a missing argument, and, for those that read the
    // layout, without a report definition. Names compare without regard to case.

    // What a walk hands each report object to (reportdefvisitors.h).
    class CForeachAction;
    // Every report object of every section of every area, in index order; a visitor answering
    // false ends the walk.
    void ForeachReportObject(CForeachAction& visitor);
    // The same from the last object backwards, for visitors that take away what they visit: the
    // counts are read again after each visit, so a visitor may take away more than its object.
    void ForeachReportObjectReverse(CForeachAction& visitor);

    // The section holding an object equal to object, and its index there; null and -1 for none.
    platform::com::ComPtr<sa::IPQXSection> FindObjectLocation(sa::IPQXReportObject* object, LONG& objectIndex);
    // How many field and BLOB-field objects show the field of that formula name (0 for an empty
    // name, without walking).
    LONG CountFieldUses(BSTR fieldName);
    bool IsFieldUsed(BSTR fieldName);
    // The first field or BLOB-field object showing the field, and its index in its section; null
    // and -1 for none.
    platform::com::ComPtr<sa::IPQXReportObject> FindReportObjectByFieldName(BSTR fieldName, LONG& objectIndex);
    // The field headings of a field object (by its name); null for none.
    platform::com::ComPtr<sa::IPQXReportObjects> FindHeadingObjectsOfField(sa::IPQXReportObject* fieldObject);

    // The area holding that very section, and its index there; null and -1 for none.
    platform::com::ComPtr<sa::IPQXArea> FindAreaOfSection(sa::IPQXSection* section, LONG& sectionIndex);
    // The index of that very area, or -1.
    LONG IndexOfArea(sa::IPQXArea* area);
    // The first detail area; null for none.
    platform::com::ComPtr<sa::IPQXArea> FindDetailArea();
    // The first page footer (isFooter) or page header; null for none.
    platform::com::ComPtr<sa::IPQXArea> FindPageArea(bool isFooter);
    // Below level 0 the report footer or header; else the group footer or header of that group
    // level, headers counted from the first area on and footers from the last area back; null
    // when there are fewer.
    platform::com::ComPtr<sa::IPQXArea> FindLevelArea(LONG level, bool isFooter);
    // The section before the named one in walking order, or, for the very first section, the one
    // after it (isNext true); null when no section bears the name. An empty name raises 16956.
    platform::com::ComPtr<sa::IPQXSection> FindNeighbourSection(BSTR sectionName, bool& isNext);
    // The lines and boxes of other sections that end in the named one (a new collection, empty
    // for none). An empty name raises 16956.
    platform::com::ComPtr<sa::IPQXReportObjects> FindDrawingObjectsEndingIn(BSTR sectionName);
    // The page-header heading of a field or BLOB-field object of a detail section; null for an
    // object of another kind or place, or no heading. A field the data definition lacks raises
    // 17066, unless it is a special field, group name or running total.
    platform::com::ComPtr<sa::IPQXFieldHeadingObject> FindHeadingOfFieldObject(sa::IPQXReportObject* object);

    // Where a new field object of field goes when appended to section, and the section height it
    // needs (twips).
    struct FieldObjectPlace {
        LONG left = 0;
        LONG top = 0;
        LONG right = 0;
        LONG bottom = 0;
        LONG neededHeight = 0;
    };
    FieldObjectPlace PlaceNewFieldObject(sa::IPQXSection* section, sa::IPQXField* field);

    // A new summary field for a summary text ("Sum ({Orders.Amount}, {Orders.Region})"): the
    // operation, the data definition's own summarized field and, when the second field is a group's
    // condition, that group; null for a text that is not a summary.
    platform::com::ComPtr<sa::IPQXSummaryField> SummaryFromFormulaName(BSTR text);

    // ---- Layout edits (reportdefcontroller2_layout.cpp), what the area, section and report-object
    // sub-controllers hand on. Each checks first, then submits one undoable action per change; where
    // the layout must follow (a section's height, lines and boxes ending in another section, field
    // headings) the following steps are actions of their own. Each throws _com_error. ----

    // index below 0 or beyond the count appends.
    void AddReportObject(sa::IPQXSection* section, LONG index, sa::IPQXReportObject* object);
    // mode 1: the action's requests go unsent (numbered -1), for a step the server takes itself.
    void RemoveReportObject(sa::IPQXReportObject* object, LONG mode);
    void ModifyReportObject(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject, LONG mode);
    // Adds an empty copy of section (the caller's section is left as it is), then its objects.
    void AddSection(sa::IPQXArea* area, LONG index, sa::IPQXSection* section);
    void RemoveSection(sa::IPQXSection* section);
    // Removes the section's objects, the last first.
    void RemoveSectionObjects(sa::IPQXSection* section);
    // Every section of the area but the first removed, then the objects of the one left.
    void RemoveAreaSections(sa::IPQXArea* area);
    // name is "Name", "Format" or "Height" (sections), "Name" or "Format" (areas).
    void SetSectionProperty(sa::IPQXSection* section, const SABstr& name, const VARIANT& value);
    void SetAreaProperty(sa::IPQXArea* area, const SABstr& name, const VARIANT& value);
    // Raises the heights object needs in section (and in the section a line or box ends in).
    void FitSectionToObject(sa::IPQXSection* section, sa::IPQXReportObject* object);

    // ---- Result fields that come and go with their objects (reportdefcontroller2_fieldobjects.cpp).
    // Each throws _com_error but MoveResultField, a client's entry, which answers an HRESULT. ----

    // A field object showing a field the data definition has but no object shows yet: the field
    // becomes a result field with the object, one undoable step.
    void AddResultFieldWithObject(sa::IPQXSection* section, LONG index, sa::IPQXReportObject* fieldObject);
    void AddBlobResultFieldWithObject(sa::IPQXSection* section, LONG index, sa::IPQXReportObject* blobObject);
    // The object of the result field at index goes, and with it the result field, its sorts and
    // its items of the group filter.
    void RemoveResultFieldObject(LONG index);
    // field: an index or a result field.
    HRESULT MoveResultField(const VARIANT& field, LONG to);

    // ---- Data-definition edits that keep the layout in step (reportdefcontroller2_dataedits.cpp).
    // The report-definition-aware field controllers hand their Add, Remove and Move to these while
    // a report definition is held: a result field comes with its field object, a group with its
    // header and footer areas and its sort, and what depends on a removed item goes first. Each
    // change is its own undo unit; a failure part-way leaves the steps submitted before it. Those
    // answering an HRESULT are a client's entries (the failure reported in the controller's
    // language); the others throw _com_error. A field, group or sort given as a VARIANT is an
    // index or the object. ----

    HRESULT AddResultField(LONG index, sa::IPQXField* field, LONG* addedIndex);
    HRESULT RemoveResultField(const VARIANT& field);
    HRESULT AddSummaryField(LONG index, sa::IPQXField* summary, LONG* addedIndex);
    HRESULT RemoveSummaryField(const VARIANT& summary);
    HRESULT AddGroup(LONG index, sa::IPQXGroup* group, LONG* addedIndex);
    HRESULT RemoveGroup(const VARIANT& group);
    HRESULT MoveGroup(const VARIANT& group, LONG to);
    HRESULT AddSortObject(LONG index, sa::IPQXSort* sort, LONG* addedIndex);
    HRESULT RemoveSort(const VARIANT& sort);
    HRESULT MoveSort(const VARIANT& sort, LONG to);
    // The removal of a parameter (formula) field: what depends on it first, then the contained
    // controller's own removal.
    HRESULT RemoveParameterField(const VARIANT& field);
    HRESULT RemoveFormulaField(const VARIANT& field);
    // The same edits by index, for the removal cascade; each throws.
    void RemoveResultFieldAt(LONG index);
    void RemoveGroupAt(LONG index);
    void RemoveSortAt(LONG index);
    // A new sort on field in direction; gives the index where the sort on field stands.
    LONG AddSort(LONG index, sa::IPQXField* field, LONG direction);
    // Every field object showing oldSource shows newSource instead (one modify each).
    void UpdateDataSource(BSTR oldSource, BSTR newSource);
    // The groups that have sorts take the order of their sorts; the sorts of groups go first.
    void SyncGroupsWithSorts();

    // ---- Listening to the database and rowset controllers (reportdefcontroller2_sinks.cpp), and
    // the removal of what depends on a field that goes (reportdefcontroller2_cascade.cpp). ----

    // Connects the controller's database and rowset handlers to source (the events it offers);
    // ends only that source's connections. Each throws _com_error.
    void AdviseSinks(IUnknown* source);
    void UnadviseSinks(IUnknown* source);
    // The handlers, with the events' arguments.
    HRESULT OnDatabaseTableAdded(LONG DatabaseType, LONG Index, IDispatch* ObjectAdded);
    HRESULT OnDatabaseRemoving(LONG DatabaseType, LONG Index, IDispatch* ObjectToRemove, LONG* ErrorCode,
                               VARIANT* ErrorInfo);
    HRESULT OnDatabaseAliasChanged(LONG DatabaseType, LONG Index, IDispatch* ObjectChanged, BSTR OldAlias,
                                   BSTR NewAlias);
    HRESULT OnRowsetCacheStatusChanged(LONG EventType, VARIANT GroupPath);
    HRESULT OnRowsetCacheStatusChanging(LONG EventType, VARIANT GroupPath);
    // The charts, groups, sorts, summaries, parameter fields and result field that depend on a
    // field that is going, each removed as its own undo unit. Throws _com_error.
    void RemoveFieldDependents(sa::IPQXField* field);

    // ---- The data-definition sub-controller and the six field controllers it hands out
    // (reportdefcontroller2_rdc.cpp); each is made on first request and the same after that. ----

    HRESULT get_ResultFieldController(IPQXResultFieldController** controller);
    HRESULT get_SummaryFieldController(IPQXSummaryFieldController** controller);
    HRESULT get_GroupController(IPQXGroupController** controller);
    HRESULT get_SortController(IPQXSortController** controller);
    HRESULT get_ParameterFieldController(IPQXParameterFieldController** controller);
    HRESULT get_FormulaFieldController(IPQXFormulaFieldController** controller);

    // ---- Named parameters and their appliers (reportdefcontroller2_appliers.cpp): what each
    // report-definition action carries in its property bag, and the change each direction of it
    // makes to the report definition (and the data definition). Each throws _com_error. ----

    // A new bag with "InsDelGeneric_HostName" (unless hostName is null), "InsDelGeneric_HostIndex"
    // and "InsDelGeneric_Index" (unless -2) and "InsDelGeneric_Object" (unless null).
    platform::com::ComPtr<sa::IPQXPropertyBag> WriteInsertDeleteParameters(BSTR hostName, LONG hostIndex,
                                                                           IDispatch* object, LONG index);
    // The named property's value ("Name", "Format"; sections "Height" too), the format as a deep
    // copy when copy is set; false, value left empty, for another name.
    bool GetAreaProperty(sa::IPQXArea* area, const SABstr& name, VARIANT& value, bool copy);
    bool GetSectionProperty(sa::IPQXSection* section, const SABstr& name, VARIANT& value, bool copy);
    // Sets the named property (a format is copied into the element's own); false for another name.
    bool ApplyAreaProperty(sa::IPQXArea* area, const SABstr& name, const VARIANT& value);
    bool ApplySectionProperty(sa::IPQXSection* section, const SABstr& name, const VARIANT& value);
    // One applier per direction of each action.
    void ApplyAddReportObject(sa::IPQXPropertyBag* parameters);
    void ApplyRemoveReportObject(sa::IPQXPropertyBag* parameters);
    void ApplyReplaceReportObject(sa::IPQXPropertyBag* parameters);
    void ApplyAddFieldObject(sa::IPQXPropertyBag* parameters);
    void ApplyRemoveFieldObject(sa::IPQXPropertyBag* parameters);
    void ApplyAddSection(sa::IPQXPropertyBag* parameters);
    void ApplyRemoveSection(sa::IPQXPropertyBag* parameters);
    void ApplySectionProperties(sa::IPQXPropertyBag* parameters);
    void ApplyAreaProperties(sa::IPQXPropertyBag* parameters);
    void ApplyAddGroupAreaPair(sa::IPQXPropertyBag* parameters);
    void ApplyRemoveGroupAreaPair(sa::IPQXPropertyBag* parameters);
    void ApplyMoveGroupAreaPair(sa::IPQXPropertyBag* parameters);
    // The result field at from moved to to in the data definition, between OnMoving and OnMoved of
    // the contained controller.
    void ApplyMoveResultField(LONG from, LONG to);

private:
    // Parts of the checks above.
    void CheckPlacementAndLinks(sa::IPQXReportObject* object);
    void CheckSizeKept(sa::IPQXReportObject* oldObject, sa::IPQXReportObject* newObject);
    void CheckSummaryPlacement(sa::IPQXDataDefinition& dataDefinition, sa::IPQXField* summary,
                               sa::IPQXSection* section);
    void CheckChartOwnSummary(sa::IPQXField* field, bool ownSummaries);
    void CheckFieldElementSource(const SABstr& dataSource);
    void CheckNewElementName(VARIANT& value, HRESULT nameError);

    // Parts of the appliers (reportdefcontroller2_appliers.cpp).
    class NamedParameters;
    // Where a report object goes in (or is taken out): its section's objects, their count and the
    // index.
    struct ObjectPlace {
        platform::com::ComPtr<sa::IPQXReportObjects> objects;
        LONG count = 0;
        LONG index = 0;
    };
    // The report's areas and their count, and the number of groups of the data definition.
    struct GroupAreas {
        platform::com::ComPtr<sa::IPQXAreas> areas;
        LONG areaCount = 0;
        LONG groupCount = 0;
    };
    // The bag an applier runs on; none is E_POINTER.
    sa::IPQXPropertyBag& requireParameters(sa::IPQXPropertyBag* parameters);
    // A bag that does not fit the layout: E_UNEXPECTED.
    [[noreturn]] void raiseUnexpectedParameters(std::source_location where = std::source_location::current());
    // The section named by "InsDelGeneric_HostName", the area named by key; none raises.
    platform::com::ComPtr<sa::IPQXSection> hostSection(const NamedParameters& named);
    platform::com::ComPtr<sa::IPQXArea> hostArea(const NamedParameters& named, std::u16string_view key);
    // The host section's objects and "InsDelGeneric_Index", checked: up to the count for an object
    // going in, below it for an existing one.
    ObjectPlace objectPlace(const NamedParameters& named, bool existing);
    // What a field object's bag names: the object, its result field and where each stands;
    // E_UNEXPECTED for one missing (objectPlace's checks besides).
    struct FieldObjectParameters {
        platform::com::ComPtr<sa::IPQXReportObject> object;
        platform::com::ComPtr<sa::IPQXField> field;
        LONG fieldIndex = 0;
        ObjectPlace place;
    };
    FieldObjectParameters fieldObjectParameters(const NamedParameters& named, bool existing);
    // E_POINTER without a data or report definition.
    GroupAreas groupAreas();
    // E_UNEXPECTED unless the report has the 2n + 5 areas of n groups.
    void checkAreaCount(const GroupAreas& layout);
    // DISP_E_BADINDEX for a group index that names no group.
    void checkGroupIndex(LONG index, const GroupAreas& layout);

    friend platform::com::ClassAccess;
    // Out of line: the sub-controllers' classes are known in the source file only.
    CReportDefController2();
    ~CReportDefController2() override;

    // The object's own part of construction (the marshaler), then the contained controller; a
    // failure to make it fails the creation.
    HRESULT finalConstruct() noexcept override;

    // Keeps what definition answers under the report definition's IID; nothing for an object
    // without it. Any other failure of the query is raised.
    void keepReportDefinition(IUnknown* definition);
    // Empties the client's undo manager (when it has one that can be emptied).
    void discardUndoHistory();

    // ---- The area, section and report-object sub-controllers, and what the layout edits share
    // (reportdefcontroller2.cpp, reportdefcontroller2_layout.cpp, _fieldobjects.cpp, _charts.cpp) ----

    // A getter of a sub-controller: the one in slot (made and attached on first use, under the
    // lock), queried for I. Written here, as the getters stand in two source files.
    template <typename Facade, typename I>
    HRESULT handOutSubController(ControllerObjectPtr<Facade>& slot, I** controller,
                                 std::source_location where = std::source_location::current())
    {
        if (HRESULT hr = checkPointer(controller, where); FAILED(hr)) {
            return hr;
        }
        *controller = nullptr;
        return lockFreeFrame(
            [&] {
                CControllerObject<Facade>& made = *locked([&] {
                    if (!slot) {
                        slot = makeControllerObject<Facade>(this);
                    }
                    return slot.get();
                });
                // The client's reference is one of the sub-controller's own.
                return made.QueryInterface(platform::com::iidOf<I>(), reinterpret_cast<void**>(controller));
            },
            where);
    }
    // The named property's current value of a section (area), for the undo of its change; a name
    // that is none of the element's raises qxErrInvalidSection (qxErrInvalidArea) with 17065.
    platform::com::ComVariant currentSectionProperty(sa::IPQXSection* section, const SABstr& name);
    platform::com::ComVariant currentAreaProperty(sa::IPQXArea* area, const SABstr& name);
    // Moves the lines and boxes that end in the section named oldEnd so they end in newEnd at
    // newBottom (none: their bottoms stay), each an undoable modify in mode.
    void moveDrawingEnds(const SABstr& oldEnd, const SABstr& newEnd, std::optional<LONG> newBottom, LONG mode);
    // The field headings and page-header heading of a field or BLOB-field object, removed before it.
    void RemoveFieldObjectDependents(sa::IPQXReportObject* fieldObject);
    // A field or BLOB-field object added with the field it shows as a new result field (the value
    // types checked for a field object); a field that is a result field already gets its object alone.
    void addFieldObject(sa::IPQXSection* section, LONG index, sa::IPQXReportObject* object, bool checkValueType);
    // A chart's placement area: the report header or footer, or its group's header or footer;
    // 17051 for any other placement or a group the data definition does not have.
    platform::com::ComPtr<sa::IPQXArea> chartArea(sa::IPQXChartObject* chart);
    // A chart appended to the first section of its placement area.
    void addChartObject(sa::IPQXChartObject* chart);

    // ---- Private parts of the data-definition edits (reportdefcontroller2_dataedits*.cpp) ----

    // The bodies of the client's entries; each throws _com_error.
    LONG addResultField(LONG index, sa::IPQXField* field);
    LONG addGroup(LONG index, sa::IPQXGroup* group);
    // keepSorts: the client's move, after which the group's sort is placed for it.
    void moveGroup(LONG from, LONG to, bool keepSorts);
    // synchronise: the client's move, after which the groups follow the sorts.
    void moveSort(LONG from, LONG to, bool synchronise);
    // The add of sort (on field) at index, the groups brought into line; where the sort on field
    // then stands.
    LONG submitSortAdd(LONG index, sa::IPQXSort* sort, sa::IPQXField* field);
    // The object that shows a new result field, and the section it goes to (a BLOB field's section
    // is added to the detail area first).
    platform::com::ComPtr<sa::IPQXReportObject> newResultFieldObject(sa::IPQXField* field, bool blob);
    platform::com::ComPtr<sa::IPQXSection> resultFieldHost(sa::IPQXField* field, bool blob);
    // A group's header (footer) area for the condition field named baseText, with its one section.
    platform::com::ComPtr<sa::IPQXArea> newGroupArea(const SABstr& baseText, bool isFooter);
    // Every item of the group filter that refers to field, each with its dangling operator.
    void removeGroupFilterItemsOn(sa::IPQXField* field);
    // The client's removal of a parameter (formula) field: what depends on it first, while a report
    // definition is held, then the contained controller's own removal.
    HRESULT removeFieldWithDependents(const VARIANT& field, bool formula);

    // ---- Private parts of the sinks and the removal cascade (reportdefcontroller2_sinks.cpp,
    // reportdefcontroller2_cascade.cpp) ----
    ControllerEventSink<CReportDefController2> sinks_{*this};
    // The report's charts as the removal of a whole table keeps them between its fields.
    class DependentCharts;
    // What depends on the fields of a table that is going (and on its own parameter fields, which
    // the contained controller then takes away client-only).
    void removeTableDependents(IDispatch* table);
    // RemoveFieldDependents; without withParameters the parameter fields equal to field stay.
    // With charts, the charts are looked for in that list rather than by a walk of their own.
    void removeFieldDependents(sa::IPQXField* field, bool withParameters, DependentCharts* charts = nullptr);

    // ---- Private parts of the data-definition sub-controllers (reportdefcontroller2_rdc.cpp) ----
    // Each is made on first request; the destructor deletes them, as no client holds one then.
    ControllerObjectPtr<CRdcDataDefController> dataDefFacade_;                    // guarded by the critical section
    ControllerObjectPtr<CRdcResultFieldController> resultFieldController_;        // guarded by the critical section
    ControllerObjectPtr<CRdcSummaryFieldController> summaryFieldController_;      // guarded by the critical section
    ControllerObjectPtr<CRdcGroupController> groupController_;                    // guarded by the critical section
    ControllerObjectPtr<CRdcSortController> sortController_;                      // guarded by the critical section
    ControllerObjectPtr<CRdcParameterFieldController> parameterFieldController_;  // guarded by the critical section
    ControllerObjectPtr<CRdcFormulaFieldController> formulaFieldController_;      // guarded by the critical section

    ControllerObjectPtr<CReportAreaController> areaController_;        // guarded by the critical section
    ControllerObjectPtr<CReportSectionController> sectionController_;  // guarded by the critical section
    ControllerObjectPtr<CReportObjectController> objectController_;    // guarded by the critical section

    platform::com::ComPtr<CDataDefController> dataDef_;                 // set once, by finalConstruct
    platform::com::ComPtr<sa::IPQXReportDefinition> reportDefinition_;  // guarded by the critical section
    ObjectNameCounters nameCounters_;                                   // guarded by the critical section
};

}  // namespace tolvark
