// CProbeNamesController: the probe build's controller, on the controller frame like the library's
// own: a list of fields by name, changed only through the add/remove actions (ProbeNameAction.h),
// which it submits to its undo manager through its remote agent, or directly. The members below
// the COM ones are what its actions use: the events and the list itself (each list operation
// takes the lock for the copy or change alone), and the sends.
#pragma once

#include <string_view>
#include <vector>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "shared/lib/controller.h"
#include "shared/lib/controllerutil.h"
#include "tests/tolvark/probe/ProbeNames.h"

namespace tolvark::probe {

class CProbeNamesController final
    : public tolvark::Controller<CProbeNamesController, IProbeNames, platform::com::Events<DIID_ProbeNamesEvents>> {
public:
    static constexpr std::string_view unitName = "probenamescontroller";

    static const platform::com::DispatchTable<CProbeNamesController>& dispatchTable();

    // IProbeNames
    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    HRESULT get_UndoManager(IUnknown** manager) override;
    HRESULT put_UndoManager(IUnknown* manager) override;
    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, BSTR* name) override;
    HRESULT Add(BSTR name, VARIANT_BOOL direct) override;
    HRESULT Remove(LONG index) override;

    // The events, raised by the actions with no lock of this controller held.
    platform::com::VetoResult fireAdding(LONG kind, LONG index, IDispatch* field);
    platform::com::VetoResult fireRemoving(LONG kind, LONG index, IDispatch* field);
    void notifyAdded(LONG kind, LONG index, IDispatch* field);
    void notifyRemoved(LONG kind, LONG index, IDispatch* field);

    // The list. An index outside it is DISP_E_BADINDEX (-1 appends on insert); insert gives the
    // index the field took. Failures are thrown.
    LONG insertField(LONG index, sa::IPQXField* field);
    void removeField(LONG index);
    platform::com::ComPtr<sa::IPQXField> fieldAt(LONG index);

    // The agent and the sends, for an action that sends its own request.
    ControllerUtil& server() noexcept { return server_; }

private:
    friend platform::com::ClassAccess;
    CProbeNamesController() = default;
    ~CProbeNamesController() override = default;

    void checkIndex(LONG index) const;

    ControllerUtil server_{criticalSection(), unitName, LocaleID};
    std::vector<platform::com::ComPtr<sa::IPQXField>> fields_;  // guarded by the critical section
};

}  // namespace tolvark::probe
