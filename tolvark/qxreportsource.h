// QXReportSource: the viewer's side of a report on the server. A client hands it the remote agent
// and the controllers it already holds for the report (IPQXReportSourceInternal) and asks it for
// pages, the group tree, page numbers, drill-downs, searches, report parts, exports, prompting and
// report information and triggered alerts (IPQXReportSource, IPQXAdvancedReportSource). Every
// answer comes from the server: each call becomes one numbered request, sent through the strict
// send, and the reply is converted. It keeps no report data of its own.
//
// Before a call that takes a request context, the server's report state is brought in line with
// the one the context carries (log-ons, parameter values, record selection formula), through the
// held controllers, so those changes run as their ordinary undoable actions.
//
// Every member runs in the lock-free frame: the lock guards only the held references, copied under
// it; no lock is held while a request is sent or a controller, model or value object is called,
// as any of them may call back into this object from another thread.
//
// The members live in files by topic: qxreportsource.cpp (the held references, the send, the
// dispatch table), qxreportsource_state.cpp (the report state, log-ons, parameter values,
// prompting), qxreportsource_viewing.cpp (the viewing requests), qxreportsource_parts.cpp (report
// parts, navigation, report info, alerts, record to page), qxreportsource_convert.cpp (the replies)
// and qxreportsource_replies.cpp (the readings of plain data: page texts and node counts).
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/ByteArrayInterfaces.h"
#include "platform/reportserver/models/ReportOptionsInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "shared/lib/sa_error.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"
#include "tolvark/interfaces/ReportSource.h"
#include "tolvark/interfaces/RowsetController.h"

struct ISAFetchReportPartRequest;
struct ISAFetchReportViewingRequest;

namespace tolvark {

class QXReportSource final
    : public Controller<QXReportSource, IPQXReportSource, platform::com::WithoutErrorInfo<IPQXAdvancedReportSource>,
                        platform::com::WithoutErrorInfo<IPQXReportSourceInternal>> {
public:
    static constexpr CLSID clsid = CLSID_ReportSource;
    static constexpr std::string_view unitName = "qxreportsource";
    static const platform::com::DispatchTable<QXReportSource>& dispatchTable();

    // IPQXReportSource
    HRESULT LogOnDatabases(sa::IPQXConnectionInfos* DatabaseLogOnInfos) override;
    HRESULT SetParameterFieldCurrentValues(sa::IPQXFields* ParameterFields) override;
    HRESULT GetPromptParameterFields(IPQXPromptingRequestInfo* PromptingRequestInfo,
                                     sa::IPQXFields** ParameterFields) override;
    HRESULT GetPromptDatabaseLogOnInfos(IPQXPromptingRequestInfo* PromptingRequestInfo,
                                        sa::IPQXConnectionInfos** DatabaseLogOnInfos) override;
    HRESULT Refresh() override;
    HRESULT DrillMap(IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID) override;
    HRESULT DrillGraph(IPQXDrillDownRequestContext* RequestContext, IPQXTotallerNodeID** NodeID) override;
    HRESULT FindGroup(IPQXFindGroupRequestContext* RequestContext, LONG* PageNumber) override;
    HRESULT FindText(IPQXFindTextRequestContext* RequestContext, LONG* PageNumber) override;
    HRESULT GetLastPageNumber(IPQXRequestContext* RequestContext, LONG* PageNumber) override;
    HRESULT GetTotaller(IPQXTotallerRequestContext* RequestContext, VARIANT* Totaller) override;
    HRESULT GetPage(IPQXPageRequestContext* RequestContext, VARIANT* Page) override;
    HRESULT Export(IPQXExportOptions* ExportOptions, IPQXRequestContext* RequestContext, VARIANT* Result) override;
    HRESULT GetReportParts(IPQXReportPartRequestContext* RequestContext, VARIANT* ReportParts) override;
    HRESULT DrillReportPart(IPQXDrillReportPartRequestContext* RequestContext, IPQXTotallerNodeID** NodeID) override;
    HRESULT GetReportInfo(IPQXRequestContext* RequestContext, IPQXReportInfo** ReportInfo) override;
    HRESULT NavigateToReportPart(IPQXReportPartNavigationRequestContext* RequestContext,
                                 IPQXReportPartNavigationResult** Result) override;
    HRESULT GetInitialReportPart(sa::IPQXReportPartIDs** ReportPartIDs) override;
    HRESULT GetTriggeredAlerts(IPQXRequestContext* RequestContext, sa::IPQXAlerts** Alerts) override;

    // IPQXAdvancedReportSource
    HRESULT MapRecordToPage(sa::IPQXGroupPath* GroupPath, LONG recordKey, sa::IPQXGroupPath* recordGroupPath,
                            BSTR formula, IPQXDestinationPageInfo** DestinationPageInfo) override;
    HRESULT loadState(BSTR val) override;
    HRESULT saveState(BSTR* val) override;

    // IPQXReportSourceInternal
    HRESULT get_RemoteAgent(ISARemoteAgent** value) override;
    HRESULT put_RemoteAgent(ISARemoteAgent* value) override;
    HRESULT get_DatabaseController(IPQXDatabaseController** value) override;
    HRESULT put_DatabaseController(IPQXDatabaseController* value) override;
    HRESULT get_DataDefController(IPQXDataDefController** value) override;
    HRESULT put_DataDefController(IPQXDataDefController* value) override;
    HRESULT get_LocaleID(LONG* value) override;
    HRESULT put_LocaleID(LONG value) override;
    HRESULT get_RowsetController(IPQXRowsetController** value) override;
    HRESULT put_RowsetController(IPQXRowsetController* value) override;
    HRESULT get_ReportOptions(sa::IPQXReportOptions** value) override;
    HRESULT put_ReportOptions(sa::IPQXReportOptions* value) override;

private:
    friend platform::com::ClassAccess;
    QXReportSource() = default;
    ~QXReportSource() override = default;

    using Where = std::source_location;
    template <typename I>
    using Ptr = platform::com::ComPtr<I>;

    // ---- qxreportsource.cpp ----
    // A counted copy of a held reference, taken under the lock.
    template <typename I>
    Ptr<I> held(const Ptr<I>& member)
    {
        return locked([&] { return member; });
    }
    template <typename I>
    HRESULT getHeld(const Ptr<I>& member, I** value);
    template <typename I>
    HRESULT putHeld(Ptr<I>& member, I* value);
    // The held controller; qxErrInternal with 16897 when there is none.
    Ptr<IPQXDatabaseController> requireDatabaseController(Where where = Where::current());
    Ptr<IPQXDataDefController> requireDataDefController(Where where = Where::current());
    // A failure raised at this unit and line with the system text of its code.
    [[noreturn]] void raiseCode(HRESULT hr, Where where = Where::current()) const;
    // The strict send; the reply object (may be none).
    Ptr<IUnknown> send(LONG id, IUnknown* request, Where where = Where::current());
    // A new object of the class under interface I, made by class ID; a failure is raised as
    // "<system text> - <name>".
    template <typename I>
    Ptr<I> create(REFCLSID clsid, std::u16string_view name, Where where = Where::current()) const;
    // The same, made under IUnknown and then queried for I: each step raised with its own name.
    template <typename I>
    Ptr<I> create(REFCLSID clsid, std::u16string_view name, std::u16string_view interfaceName,
                  Where where = Where::current()) const;
    // An object property of a context (or any object), read through its getter.
    template <typename Outer, typename Inner>
    Ptr<Inner> read(Outer& outer, HRESULT (Outer::*getter)(Inner**), Where where = Where::current()) const;
    template <typename Outer, typename Value>
    Value readValue(Outer& outer, HRESULT (Outer::*getter)(Value*), Where where = Where::current()) const;
    template <typename Outer>
    platform::com::ComBstr readText(Outer& outer, HRESULT (Outer::*getter)(BSTR*),
                                    Where where = Where::current()) const;

    // ---- qxreportsource_state.cpp ----
    // Brings the server's report state in line with `state` (nothing for none).
    void bringStateInLine(IPQXReportStateInfo* state);
    // The state of a request context (none for a null context).
    void bringStateInLine(IPQXRequestContext* context);
    void logOnDatabases(sa::IPQXConnectionInfos* infos);
    void setParameterFieldCurrentValues(sa::IPQXFields* fields);
    void setCurrentValuesThroughController(IPQXDataDefController& dataDef, sa::IPQXFields& fields);
    void sendCurrentValues(sa::IPQXFields& fields);
    void applySelectionFormula(const platform::com::ComBstr& formula);
    // The formula text of the held data definition's record filter: null for no filter or no text;
    // 16897 for no data-definition controller, 16951 for no data definition.
    platform::com::ComBstr recordFilterText(Where where = Where::current());
    Ptr<sa::IPQXPropertyBag> promptBag(IPQXPromptingRequestInfo* info);
    Ptr<sa::IPQXConnectionInfos> promptDatabaseLogOnInfos(IPQXPromptingRequestInfo* info);
    Ptr<sa::IPQXFields> promptParameterFields(IPQXPromptingRequestInfo* info);

    // ---- qxreportsource_viewing.cpp ----
    // Brings the context's state in line and makes the request of `id` with the data definition
    // and the node's group path. With `creationFailure`, a failed creation is left there (and the
    // result is empty) instead of raised.
    Ptr<ISAFetchReportViewingRequest> openViewing(LONG id, IPQXRequestContext* context,
                                                  HRESULT* creationFailure = nullptr);
    // Gives the page flag and the subreport arguments, sends, and hands back the reply.
    Ptr<IUnknown> sendViewing(LONG id, ISAFetchReportViewingRequest& request, IPQXRequestContext* context,
                              bool pageFlag);
    HRESULT drill(LONG id, IPQXDrillDownRequestContext* context, IPQXTotallerNodeID** node);
    // The page request context of a find-text or drill-down context: E_INVALIDARG for none.
    Ptr<IPQXPageRequestContext> pageContextOf(Ptr<IPQXPageRequestContext> page, Where where = Where::current()) const;
    Ptr<sa::IPQXGroupPath> maxNodeCountsPath(const VARIANT& counts);

    // ---- qxreportsource_parts.cpp ----
    // Brings the state in line and makes the report-part request of `id` with the parts' ids.
    Ptr<ISAFetchReportPartRequest> openReportParts(LONG id, IPQXReportStateInfo* state, sa::IPQXReportPartIDs* ids);

    // ---- qxreportsource_convert.cpp ----
    // The bytes of a byte-array reply into `out` (cleared first) as VT_ARRAY|VT_UI1; E_FAIL for a
    // reply that is none or no byte array.
    void storeBytes(IUnknown* reply, VARIANT& out);
    Ptr<IPQXByteArray> byteArrayOf(IUnknown* reply, Where where = Where::current());
    // The page number a reply gives as text.
    LONG pageNumberOf(IUnknown* reply);
    Ptr<sa::IPQXPropertyBag> bagOf(IUnknown* reply, Where where = Where::current());
    // The bag's value of that name; VT_EMPTY when it has none.
    platform::com::ComVariant bagValue(sa::IPQXPropertyBag& bag, std::u16string_view name);
    LONG bagLong(sa::IPQXPropertyBag& bag, std::u16string_view name);
    platform::com::ComBstr bagText(sa::IPQXPropertyBag& bag, std::u16string_view name);
    Ptr<sa::IPQXGroupPath> bagGroupPath(sa::IPQXPropertyBag& bag, std::u16string_view name);
    void putBagValue(sa::IPQXPropertyBag& bag, std::u16string_view name, const VARIANT& value);
    // A new node id filled from a drill's reply bag ("GroupName", "GroupPath", "GroupNamePath").
    void fillNodeFromReply(IPQXTotallerNodeID& node, IUnknown* reply);

    ControllerUtil server_{criticalSection(), unitName, LocaleID};
    // Guarded by the object's critical section. Declared in the reverse of their release order.
    Ptr<IPQXDatabaseController> databaseController_;
    Ptr<IPQXDataDefController> dataDefController_;
    Ptr<IPQXRowsetController> rowsetController_;
    Ptr<sa::IPQXReportOptions> reportOptions_;
};

// Outside objects and the library's own result classes, like the request classes, may live in any
// kind of server.
inline constexpr DWORD reportSourceClassContext = requestClassContext;

template <typename I>
platform::com::ComPtr<I> QXReportSource::create(REFCLSID clsid, std::u16string_view name, Where where) const
{
    Ptr<I> object;
    SetErrorInfo(0, nullptr);
    HRESULT hr =
        CoCreateInstance(clsid, nullptr, reportSourceClassContext, platform::com::iidOf<I>(), object.putVoid());
    if (SUCCEEDED(hr) && !object) {
        hr = E_NOINTERFACE;
    }
    sa_error::CheckHResult(unit(), hr, name, where);
    return object;
}

template <typename I>
platform::com::ComPtr<I> QXReportSource::create(REFCLSID clsid, std::u16string_view name,
                                                std::u16string_view interfaceName, Where where) const
{
    const Ptr<IUnknown> object = create<IUnknown>(clsid, name, where);
    Ptr<I> typed;
    SetErrorInfo(0, nullptr);
    const HRESULT hr = object->QueryInterface(platform::com::iidOf<I>(), typed.putVoid());
    sa_error::CheckHResult(unit(), hr, interfaceName, where);
    return typed;
}

template <typename Outer, typename Inner>
platform::com::ComPtr<Inner> QXReportSource::read(Outer& outer, HRESULT (Outer::*getter)(Inner**), Where where) const
{
    Ptr<Inner> inner;
    call([&] { return (outer.*getter)(inner.put()); }, where);
    return inner;
}

template <typename Outer, typename Value>
Value QXReportSource::readValue(Outer& outer, HRESULT (Outer::*getter)(Value*), Where where) const
{
    Value value{};
    call([&] { return (outer.*getter)(&value); }, where);
    return value;
}

template <typename Outer>
platform::com::ComBstr QXReportSource::readText(Outer& outer, HRESULT (Outer::*getter)(BSTR*), Where where) const
{
    platform::com::ComBstr text;
    call([&] { return (outer.*getter)(text.receive()); }, where);
    return text;
}

}  // namespace tolvark
