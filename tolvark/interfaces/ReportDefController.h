// The report-definition controller's interfaces: a report client binds the controller to a report
// definition and a data definition and changes the layout of the report (areas, sections, report
// objects, charts) through it, as undoable changes, and listens to each change on the controller's
// connection point, where a sink may refuse it before it is made.
//
// IPQXReportDefController is the older controller's dual interface; IPQXReportDefController2 extends
// it with transactions and the area, section and report-object sub-controllers. The report
// definition's own interfaces are the report server's (ReportDefinitionInterfaces.h).
//
// Published identifiers: the classes' CLSIDs, IPQXReportDefController's IID, the event interface's
// IID and the three sub-controllers' IIDs. IPQXReportDefController2's and the internal interface's
// IIDs are ours, made up once and kept stable: they are reached in process only.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "tolvark/interfaces/DataDefController.h"

inline constexpr CLSID CLSID_ReportDefController2 = platform::com::guid("{D0531182-EEFC-45E6-AFD0-F9DBC5C1B524}");

// The controller's events (a dispinterface). nType is a QxReportDefTypeEnum value saying what
// changed; the object is the element itself (null for the report style). The before-change events
// carry (LONG* ErrorCode, VARIANT* ErrorInfo) last: a negative ErrorCode refuses the change, with
// the error object (when any) in ErrorInfo, and no later sink hears of it.
inline constexpr IID DIID__IPQXReportDefController2Events =
    platform::com::guid("{F5EEF37D-8B02-4570-A998-617D86979A29}");

namespace tolvark::dispid::reportdef_controller2_events {
// (LONG nType, IDispatch* ChangedObject)
inline constexpr DISPID OnChanged = 1;
// (LONG nType, IDispatch* AddedObject)
inline constexpr DISPID OnAdded = 2;
// (LONG nType, IDispatch* RemovedObject)
inline constexpr DISPID OnRemoved = 3;
// (LONG nType, IDispatch* ChangingObject, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnChanging = 4;
// (LONG nType, IDispatch* AddingObject, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnAdding = 5;
// (LONG nType, IDispatch* RemovingObject, LONG* ErrorCode, VARIANT* ErrorInfo)
inline constexpr DISPID OnRemoving = 6;
// ()
inline constexpr DISPID OnBeginTransaction = 7;
// ()
inline constexpr DISPID OnEndTransaction = 8;
}  // namespace tolvark::dispid::reportdef_controller2_events

// The server-side controller's events (a dispinterface), fired after a change went through:
// nType is a QvReportDefTypeEnum value, the object what was added, changed or removed (null for
// the report style).
inline constexpr IID DIID__IPQXReportDefControllerEvents =
    platform::com::guid("{4C2E8B5A-7D13-4F6E-9A0B-3E58D1C7F264}");

namespace tolvark::dispid::reportdef_controller_events {
// (LONG nType, IDispatch* ObjectChanged)
inline constexpr DISPID OnChanged = 1;
// (LONG nType, IDispatch* ObjectAdded)
inline constexpr DISPID OnAdded = 2;
// (LONG nType, IDispatch* ObjectRemoved, VARIANT_BOOL FieldDefStillInUse)
inline constexpr DISPID OnRemoved = 3;
}  // namespace tolvark::dispid::reportdef_controller_events

// QvReportDefTypeEnum: what the server-side controller's events name.
inline constexpr LONG qvReportDefType_ReportObject = 1;
inline constexpr LONG qvReportDefType_ReportStyle = 4;

// QxReportDefTypeEnum: what an event's nType names.
inline constexpr LONG qxReportDefType_Unknown = 0;
inline constexpr LONG qxReportDefType_Definition = 1;
inline constexpr LONG qxReportDefType_AreaPair = 2;
inline constexpr LONG qxReportDefType_Area = 3;
inline constexpr LONG qxReportDefType_Section = 4;
inline constexpr LONG qxReportDefType_ReportObject = 5;

// The report style that is none.
inline constexpr LONG qxReportStyleNone = 255;

// The errors of the layout's rules; the message says which rule.
inline constexpr HRESULT qxErrInvalidReportObjectName = static_cast<HRESULT>(0x8004200F);
inline constexpr HRESULT qxErrInvalidReportSectionName = static_cast<HRESULT>(0x80042010);
inline constexpr HRESULT qxErrInvalidChartObject = static_cast<HRESULT>(0x80042019);
inline constexpr HRESULT qxErrInvalidReportAreaName = static_cast<HRESULT>(0x8004201A);
inline constexpr HRESULT qxErrReportObjectNotFound = static_cast<HRESULT>(0x8004201B);
inline constexpr HRESULT qxErrInvalidReportObject = static_cast<HRESULT>(0x8004201C);
inline constexpr HRESULT qxErrInvalidFieldObject = static_cast<HRESULT>(0x8004201D);
inline constexpr HRESULT qxErrInvalidTextObject = static_cast<HRESULT>(0x8004201E);
inline constexpr HRESULT qxErrObjectAlreadyExists = static_cast<HRESULT>(0x8004201F);
inline constexpr HRESULT qxErrAreaNotFound = static_cast<HRESULT>(0x80042020);
inline constexpr HRESULT qxErrSectionNotFound = static_cast<HRESULT>(0x80042021);
inline constexpr HRESULT qxErrInvalidSection = static_cast<HRESULT>(0x80042022);
inline constexpr HRESULT qxErrInvalidArea = static_cast<HRESULT>(0x80042023);
inline constexpr HRESULT qxErrInvalidBookmarkObjectName = static_cast<HRESULT>(0x80042027);

// The properties a client sets through the area and section sub-controllers.
inline constexpr LONG qxReportAreaPropertyName = 0;
inline constexpr LONG qxReportAreaPropertyFormat = 1;
inline constexpr LONG qxReportSectionPropertyName = 0;
inline constexpr LONG qxReportSectionPropertyFormat = 1;
inline constexpr LONG qxReportSectionPropertyHeight = 2;

// The sub-controllers the report-definition controller hands out, one per kind of layout element.
// Each change is one undoable step (or a few, where the layout must follow) of the controller.
struct IPQXReportAreaController : IDispatch {
    static constexpr IID iid = platform::com::guid("{0CB7275D-175D-4044-8B09-794A78FCA989}");

    // Property: a qxReportAreaProperty value; PropertyValue the name (text) or the format (object).
    virtual HRESULT SetProperty(sa::IPQXArea* Area, LONG Property, VARIANT PropertyValue) = 0;

protected:
    ~IPQXReportAreaController() = default;
};

struct IPQXReportSectionController : IDispatch {
    static constexpr IID iid = platform::com::guid("{1A20D6ED-DB48-45D7-A59F-E8B98B644EE0}");

    // Adds an empty copy of Section to Area at IndexToAdd (out of range appends), then each of its
    // objects by its own step.
    virtual HRESULT Add(sa::IPQXSection* Section, sa::IPQXArea* Area, LONG IndexToAdd) = 0;
    virtual HRESULT Remove(sa::IPQXSection* Section) = 0;
    // Property: a qxReportSectionProperty value; PropertyValue the name, the format or the height.
    virtual HRESULT SetProperty(sa::IPQXSection* Section, LONG Property, VARIANT PropertyValue) = 0;

protected:
    ~IPQXReportSectionController() = default;
};

struct IPQXReportObjectController : IDispatch {
    static constexpr IID iid = platform::com::guid("{B2865C7F-6544-4995-864B-6ECA50731013}");

    // nIndex -1 (or beyond the count) appends.
    virtual HRESULT Add(sa::IPQXReportObject* ReportObject, sa::IPQXSection* Section, LONG nIndex) = 0;
    virtual HRESULT Remove(sa::IPQXReportObject* ReportObject) = 0;
    virtual HRESULT Modify(sa::IPQXReportObject* OldObject, sa::IPQXReportObject* NewObject) = 0;

protected:
    ~IPQXReportObjectController() = default;
};

// Members in slot order; DISPIDs in tolvark::dispid::reportdef_controller below.
struct IPQXReportDefController : IDispatch {
    static constexpr IID iid = platform::com::guid("{CC623ECE-779F-11D4-9E20-00902741EE80}");

    // The agent the changes and requests go through.
    virtual HRESULT get_RemoteAgent(IUnknown** agent) = 0;
    virtual HRESULT put_RemoteAgent(IUnknown* agent) = 0;
    // Kept for older clients; they connect nothing (listen on the connection point).
    virtual HRESULT Advise(IUnknown* source) = 0;
    virtual HRESULT Unadvise(IUnknown* source) = 0;
    // The report definition whose layout the controller changes; S_OK with null when none is held.
    // A value that is no report definition leaves none, as null does.
    virtual HRESULT get_ReportDefinition(sa::IPQXReportDefinition** definition) = 0;
    virtual HRESULT put_ReportDefinition(sa::IPQXReportDefinition* definition) = 0;
    // Where the changes are filed.
    virtual HRESULT get_UndoManager(IUnknown** manager) = 0;
    virtual HRESULT put_UndoManager(IUnknown* manager) = 0;
    // The language of the error texts.
    virtual HRESULT get_LocaleID(LONG* localeId) = 0;
    virtual HRESULT put_LocaleID(LONG localeId) = 0;
    // Charts: added to the first section of the area their placement names, removed and changed as
    // report objects; a null chart is E_INVALIDARG, no report definition E_UNEXPECTED.
    virtual HRESULT AddChartObject(sa::IPQXChartObject* ChartObject) = 0;
    virtual HRESULT RemoveChartObject(sa::IPQXChartObject* ChartObject) = 0;
    virtual HRESULT ModifyChartObject(sa::IPQXChartObject* OldChartObject, sa::IPQXChartObject* NewChartObject) = 0;
    // A new collection holding copies of every chart of the report.
    virtual HRESULT QueryChartObjects(sa::IPQXReportObjects** ChartObjects) = 0;
    // Applies a predefined style (255: none) to the report.
    virtual HRESULT ApplyReportStyle(LONG ReportStyle) = 0;
    // The report definition's style; E_POINTER without a report definition.
    virtual HRESULT get_ReportStyle(LONG* ReportStyle) = 0;
    // The data definition the data-definition edits work on.
    virtual HRESULT put_DataDefinition(sa::IPQXDataDefinition* definition) = 0;

protected:
    ~IPQXReportDefController() = default;
};

struct IPQXReportDefController2 : IPQXReportDefController {
    static constexpr IID iid = platform::com::guid("{6B0E2C71-93D4-4E8A-A5F2-4C1D7E90B318}");
    using Base = IPQXReportDefController;

    // A server transaction through the agent; the listeners hear of one that really began (ended).
    virtual HRESULT BeginTransaction() = 0;
    virtual HRESULT EndTransaction() = 0;
    // The sub-controllers: each made on first request and the same object after that.
    virtual HRESULT get_ReportAreaController(IPQXReportAreaController** controller) = 0;
    virtual HRESULT get_ReportSectionController(IPQXReportSectionController** controller) = 0;
    virtual HRESULT get_ReportObjectController(IPQXReportObjectController** controller) = 0;

protected:
    ~IPQXReportDefController2() = default;
};

// The in-process side of the controller: the data-definition sub-controller that keeps the layout in
// step with each data-definition edit.
struct IPQXReportDefControllerInternal2 : IUnknown {
    static constexpr IID iid = platform::com::guid("{A93F6D08-2B57-4C1E-8E44-D07B1F5C29A6}");

    virtual HRESULT get_DataDefController(IPQXDataDefController** controller) = 0;

protected:
    ~IPQXReportDefControllerInternal2() = default;
};

namespace tolvark::dispid::reportdef_controller {
inline constexpr DISPID RemoteAgent = 1;
inline constexpr DISPID Advise = 2;
inline constexpr DISPID Unadvise = 3;
inline constexpr DISPID ReportDefinition = 4;
inline constexpr DISPID UndoManager = 5;
inline constexpr DISPID LocaleID = 6;
inline constexpr DISPID BeginTransaction = 7;
inline constexpr DISPID EndTransaction = 8;
inline constexpr DISPID AddChartObject = 15;
inline constexpr DISPID RemoveChartObject = 16;
inline constexpr DISPID ModifyChartObject = 17;
inline constexpr DISPID QueryChartObjects = 18;
inline constexpr DISPID ApplyReportStyle = 19;
inline constexpr DISPID ReportStyle = 20;
inline constexpr DISPID DataDefinition = 21;
inline constexpr DISPID ReportAreaController = 0x32;
inline constexpr DISPID ReportSectionController = 0x33;
inline constexpr DISPID ReportObjectController = 0x34;
}  // namespace tolvark::dispid::reportdef_controller

// The sub-controllers' members, numbered in slot order.
namespace tolvark::dispid::report_area_controller {
inline constexpr DISPID SetProperty = 1;
}  // namespace tolvark::dispid::report_area_controller
namespace tolvark::dispid::report_section_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID SetProperty = 3;
}  // namespace tolvark::dispid::report_section_controller
namespace tolvark::dispid::report_object_controller {
inline constexpr DISPID Add = 1;
inline constexpr DISPID Remove = 2;
inline constexpr DISPID Modify = 3;
}  // namespace tolvark::dispid::report_object_controller
