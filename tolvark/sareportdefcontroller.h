// CSAReportDefController: the server-side report-definition controller. A client adds, changes and
// removes the charts of a report and applies a predefined style through it; unlike the layout
// controller it keeps nothing undoable: each chart change is an action whose request goes to the
// server at once (SendAction), and after each request that went through the client's undo history
// is dropped, as what it could undo no longer matches the server's report. Events fire on the
// caller's thread after the server took the change; a failed send changes nothing.
//
// Advise connects the controller to a data-definition controller's removing event; the controller
// has no objection to any removal, so it never vetoes.
//
// Locking: every member runs in the lock-free frame; the definitions are copied under the lock in
// short steps, and the agent is used and the events fire with no lock held.
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllereventsink.h"
#include "shared/lib/controllerutil.h"
#include "tolvark/interfaces/ReportDefController.h"

namespace tolvark {

inline constexpr CLSID CLSID_ReportDefController = platform::com::guid("{D59C99BD-FA4C-42BC-A49C-3292C0FC8AA1}");

class CSAReportDefController final : public Controller<CSAReportDefController, IPQXReportDefController,
                                                       platform::com::Events<DIID__IPQXReportDefControllerEvents>> {
public:
    static constexpr CLSID clsid = CLSID_ReportDefController;
    static constexpr std::string_view unitName = "sareportdefcontroller";

    static const platform::com::DispatchTable<CSAReportDefController>& dispatchTable();
    static const platform::com::DispatchTable<CSAReportDefController>& dataDefEventsTable();

    // IPQXReportDefController
    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    // Connects (and disconnects) the data-definition sink; S_OK whatever came of it.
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

    // The data-definition sink's removing event: accepted, nothing changes.
    HRESULT OnDataDefRemoving(LONG nType, LONG reserved, IDispatch* object, LONG* ErrorCode, VARIANT* ErrorInfo);
    // Looked up on the server by name (requests 197 and 198); S_OK with null when the server has
    // none. An empty name raises the kind's name error.
    HRESULT GetReportObjectByName(BSTR name, sa::IPQXReportObject** object);
    HRESULT GetSectionByName(BSTR name, sa::IPQXSection** section);
    // The reply object of a lookup request `number` for the name.
    HRESULT FetchReportObjectInfo(LONG number, BSTR name, IUnknown** result);

    // Sends an action's Do request, then drops the client's undo history; the reply. Throws.
    platform::com::ComPtr<IPQXResultInfo> SendAction(ISARequestAction& action,
                                                     std::source_location where = std::source_location::current());
    LCID localeId()
    {
        return locked([&] { return LocaleID.load(); });
    }

private:
    friend platform::com::ClassAccess;
    CSAReportDefController() = default;
    ~CSAReportDefController() override;

    // The rules a chart passes before it is sent. Throws.
    void CheckChartObject(sa::IPQXChartObject& chart);
    // No agent raises qxErrInternal with 16897.
    void requireAgent(std::source_location where = std::source_location::current());
    void discardUndoHistory();
    platform::com::ComPtr<IUnknown> fetchInfo(LONG number, BSTR name);
    template <typename Face>
    HRESULT lookUpByName(BSTR name, Face** out, HRESULT nameError, UINT nameMessage, LONG number);

    ControllerUtil server_{criticalSection(), unitName, LocaleID};
    ControllerEventSink<CSAReportDefController> sinks_{*this};
    platform::com::ComPtr<sa::IPQXReportDefinition> report_;  // guarded by the critical section
    platform::com::ComPtr<sa::IPQXDataDefinition> data_;      // guarded by the critical section
};

}  // namespace tolvark
