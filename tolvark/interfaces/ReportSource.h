// The report source's interfaces: what a viewer asks of a report on the server (pages, the group
// tree, page numbers, drill-downs, searches, report parts, exports, prompting and report
// information, triggered alerts), the record-to-page lookup beside it, and the internal interface
// through which a client hands it the remote agent and the controllers it already holds.
//
// IPQXReportSource is dual; its members carry DISPIDs 1 to 19 in slot order. The advanced and the
// internal interface are not dual: the numbers their members were given (100 to 102, and 1 to 6
// in slot order) are noted beside them but reach nothing here. The IIDs are ours, made up once and
// kept stable. IPQXReportSource's IID is also the service under which a site offers its report
// source.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"
#include "tolvark/interfaces/ExportOptions.h"
#include "tolvark/interfaces/ReportInfo.h"
#include "tolvark/interfaces/ReportParts.h"
#include "tolvark/interfaces/ReportState.h"
#include "tolvark/interfaces/RequestContexts.h"

// Held and handed on by pointer only; each is declared with its own family.
struct IPQXDatabaseController;
struct IPQXDataDefController;
struct IPQXRowsetController;
namespace sa {
struct IPQXAlerts;
struct IPQXReportOptions;
}  // namespace sa

inline constexpr CLSID CLSID_ReportSource = platform::com::guid("{1F309029-73BC-455D-B9F0-3A34F6573936}");

struct IPQXReportSource : IDispatch {
    static constexpr IID iid = platform::com::guid("{562FE762-3577-41EA-A886-F96104DA8644}");
    // 1, 2: bring the server's log-on information and parameter values in line with these.
    virtual HRESULT LogOnDatabases(sa::IPQXConnectionInfos* DatabaseLogOnInfos) = 0;
    virtual HRESULT SetParameterFieldCurrentValues(sa::IPQXFields* ParameterFields) = 0;
    // 3, 4: what a viewer should prompt for; the prompting information may be left out (none).
    virtual HRESULT GetPromptParameterFields(IPQXPromptingRequestInfo* PromptingRequestInfo,
                                             sa::IPQXFields** ParameterFields) = 0;
    virtual HRESULT GetPromptDatabaseLogOnInfos(IPQXPromptingRequestInfo* PromptingRequestInfo,
                                                sa::IPQXConnectionInfos** DatabaseLogOnInfos) = 0;
    // 5
    virtual HRESULT Refresh() = 0;
    // 6 to 12
    virtual HRESULT DrillMap(IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID) = 0;
    virtual HRESULT DrillGraph(IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID) = 0;
    virtual HRESULT FindGroup(IPQXFindGroupRequestContext* RequestContext, LONG* PageNumber) = 0;
    virtual HRESULT FindText(IPQXFindTextRequestContext* RequestContext, LONG* PageNumber) = 0;
    virtual HRESULT GetLastPageNumber(IPQXRequestContext* RequestContext, LONG* PageNumber) = 0;
    virtual HRESULT GetTotaller(IPQXTotallerRequestContext* RequestContext, VARIANT* Totaller) = 0;
    virtual HRESULT GetPage(IPQXPageRequestContext* RequestContext, VARIANT* Page) = 0;
    // 13: the request context may be left out (none). A result that holds VT_UNKNOWN or
    // VT_DISPATCH on entry receives the byte-array object under that type; otherwise the bytes.
    virtual HRESULT Export(IPQXExportOptions* ExportOptions, IPQXRequestContext* RequestContext, VARIANT* Result) = 0;
    // 14 to 19
    virtual HRESULT GetReportParts(IPQXReportPartRequestContext* RequestContext, VARIANT* ReportParts) = 0;
    virtual HRESULT DrillReportPart(IPQXDrillReportPartRequestContext* RequestContext, IPQXTotallerNodeID** NodeID) = 0;
    virtual HRESULT GetReportInfo(IPQXRequestContext* RequestContext, IPQXReportInfo** ReportInfo) = 0;
    virtual HRESULT NavigateToReportPart(IPQXReportPartNavigationRequestContext* RequestContext,
                                         IPQXReportPartNavigationResult** Result) = 0;
    virtual HRESULT GetInitialReportPart(sa::IPQXReportPartIDs** ReportPartIDs) = 0;
    virtual HRESULT GetTriggeredAlerts(IPQXRequestContext* RequestContext, sa::IPQXAlerts** Alerts) = 0;

protected:
    ~IPQXReportSource() = default;
};

struct IPQXAdvancedReportSource : IUnknown {
    static constexpr IID iid = platform::com::guid("{D80AFA0E-36F6-4156-9D54-B1522F6DB69A}");
    // 100: where the record with this key under recordGroupPath lies in the paged report.
    virtual HRESULT MapRecordToPage(sa::IPQXGroupPath* GroupPath, LONG recordKey, sa::IPQXGroupPath* recordGroupPath,
                                    BSTR formula, IPQXDestinationPageInfo** DestinationPageInfo) = 0;
    // 101, 102: kept for clients that call them; the report source has no state of its own to keep.
    virtual HRESULT loadState(BSTR val) = 0;
    virtual HRESULT saveState(BSTR* val) = 0;

protected:
    ~IPQXAdvancedReportSource() = default;
};

// Not dual: the properties are reached through the vtable only. A put with null clears the
// reference held.
struct IPQXReportSourceInternal : IUnknown {
    static constexpr IID iid = platform::com::guid("{3BD8657F-A11A-4743-9472-1D805E91048C}");
    virtual HRESULT get_RemoteAgent(ISARemoteAgent** value) = 0;
    virtual HRESULT put_RemoteAgent(ISARemoteAgent* value) = 0;
    virtual HRESULT get_DatabaseController(IPQXDatabaseController** value) = 0;
    virtual HRESULT put_DatabaseController(IPQXDatabaseController* value) = 0;
    virtual HRESULT get_DataDefController(IPQXDataDefController** value) = 0;
    virtual HRESULT put_DataDefController(IPQXDataDefController* value) = 0;
    virtual HRESULT get_LocaleID(LONG* value) = 0;
    virtual HRESULT put_LocaleID(LONG value) = 0;
    virtual HRESULT get_RowsetController(IPQXRowsetController** value) = 0;
    virtual HRESULT put_RowsetController(IPQXRowsetController* value) = 0;
    virtual HRESULT get_ReportOptions(sa::IPQXReportOptions** value) = 0;
    virtual HRESULT put_ReportOptions(sa::IPQXReportOptions* value) = 0;

protected:
    ~IPQXReportSourceInternal() = default;
};
