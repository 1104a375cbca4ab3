// The server-side report-definition controller's actions: a chart added, a report object removed
// by name, a report object modified by name. Each is only the request it sends: none changes the
// local model, so committing forward does nothing, and none can be undone (the commit back and the
// undo request are E_NOTIMPL). The controller sends their Do request itself (SendAction).
#pragma once

#include <string_view>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/ReportDefinitionInterfaces.h"
#include "shared/lib/baserequestaction.h"
#include "tolvark/sareportdefcontroller.h"

namespace tolvark {

// What the three share: a forward commit that does nothing, and no way back.
template <typename Derived>
class CSAReportDefActionBase
    : public CBaseRequestAction<Derived, CSAReportDefController, ErrorInfoOnRequestActionOnly<ISAOleUndoUnit>> {
public:
    static constexpr std::string_view unitName = "action_sareportdef";

    void commitDo() {}
    void commitUndo() { throw _com_error(E_NOTIMPL); }
    platform::com::ComPtr<ISARequest> createUndoRequest() { throw _com_error(E_NOTIMPL); }

protected:
    CSAReportDefActionBase() = default;
    ~CSAReportDefActionBase() override = default;
};

class CSAAddChartObjectAction final : public CSAReportDefActionBase<CSAAddChartObjectAction> {
public:
    HRESULT SetChartObject(IUnknown* chart);
    platform::com::ComPtr<ISARequest> createDoRequest();

private:
    friend platform::com::ClassAccess;
    CSAAddChartObjectAction() = default;
    ~CSAAddChartObjectAction() override = default;

    platform::com::ComPtr<IUnknown> chart_;  // guarded by the action's lock
};

class CSARemoveReportObjectAction final : public CSAReportDefActionBase<CSARemoveReportObjectAction> {
public:
    // A null or empty name is E_INVALIDARG.
    HRESULT SetName(BSTR name);
    platform::com::ComPtr<ISARequest> createDoRequest();

private:
    friend platform::com::ClassAccess;
    CSARemoveReportObjectAction() = default;
    ~CSARemoveReportObjectAction() override = default;

    platform::com::ComBstr name_;  // guarded by the action's lock
};

class CSAModifyReportObjectAction final : public CSAReportDefActionBase<CSAModifyReportObjectAction> {
public:
    HRESULT SetModification(BSTR oldName, sa::IPQXReportObject* newObject);
    // The server's report object of that name, through the controller.
    HRESULT ReportObjectNamed(BSTR name, sa::IPQXReportObject** object);
    platform::com::ComPtr<ISARequest> createDoRequest();

private:
    friend platform::com::ClassAccess;
    CSAModifyReportObjectAction() = default;
    ~CSAModifyReportObjectAction() override = default;

    platform::com::ComBstr oldName_;                         // guarded by the action's lock
    platform::com::ComPtr<sa::IPQXReportObject> newObject_;  // guarded by the action's lock
};

}  // namespace tolvark
