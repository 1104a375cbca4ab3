// The run of an undo unit, the plain wrapper unit and the reversing adapter.
#include "shared/lib/saoleundounit.h"

#include "shared/lib/controllerutil.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

namespace {

constexpr std::string_view unitFile = "saoleundounit";

}  // namespace

namespace detail {

HRESULT UndoUnitCore::prepareExecute(LANGID langId) noexcept
{
    if (ran_) {
        return sa_error::ReportError(langId, E_UNEXPECTED, unitFile);
    }
    forwardNext_ = true;
    return S_OK;
}

void UndoUnitCore::run(ISAOleUndoUnit& self, IOleUndoUnit& unit, IOleUndoManager* undoManager, LANGID langId)
{
    platform::com::ComPtr<ISARequestAction> action;
    sa_error::Call(unitFile, [&] { return self.get_RequestAction(action.put()); });
    if (!action) {
        sa_error::ThrowErrorText(langId, E_UNEXPECTED, nullptr, unitFile);
    }
    runStep(*action, forwardNext_, langId);
    // Only a step that happened turns the unit round and reaches the manager.
    forwardNext_ = !forwardNext_;
    ran_ = true;
    if (undoManager != nullptr) {
        // The manager decides which stack takes the unit; a refusal there does not undo the change.
        static_cast<void>(undoManager->Add(&unit));
    }
}

void UndoUnitCore::runStep(ISARequestAction& action, bool forward, LANGID langId)
{
    if (direct) {
        if (forward) {
            sa_error::Call(unitFile, [&] { return action.CommitDo(); });
        } else {
            const platform::com::ComPtr<ISARequestAction> reverse = reverseOf(&action);
            sa_error::Call(unitFile, [&] { return reverse->CommitDo(); });
        }
        return;
    }
    const platform::com::ComPtr<ISARemoteAgent> agent = processor;
    if (!agent) {
        sa_error::ThrowErrorId(langId, qxErrInternal, remoteAgentNotSetMessage, unitFile);
    }
    if (forward) {
        sa_error::Call(unitFile, [&] { return agent->ExecuteForward(&action); });
    } else {
        sa_error::Call(unitFile, [&] { return agent->ExecuteReverse(&action); });
    }
}

}  // namespace detail

HRESULT SAOleUndoUnit::get_RequestAction(ISARequestAction** action)
{
    if (HRESULT hr = checkPointer(action); FAILED(hr)) {
        return hr;
    }
    *action = nullptr;
    if (!action_) {
        return reportError(E_UNEXPECTED);
    }
    return action_.copyTo(action);
}

HRESULT SAOleUndoUnit::put_RequestAction(ISARequestAction* action)
{
    action_ = platform::com::ComPtr<ISARequestAction>(action);
    return S_OK;
}

// The wrapped action's results and error information go back untouched: a veto in its commit
// must reach the undo unit as the sink left it.
HRESULT CReverseAction::CommitDo()
{
    return action_ ? action_->CommitUndo() : reportError(E_UNEXPECTED);
}

HRESULT CReverseAction::CommitUndo()
{
    return action_ ? action_->CommitDo() : reportError(E_UNEXPECTED);
}

HRESULT CReverseAction::CreateDoRequest(ISARequest** request)
{
    return action_ ? action_->CreateUndoRequest(request) : reportError(E_UNEXPECTED);
}

HRESULT CReverseAction::CreateUndoRequest(ISARequest** request)
{
    return action_ ? action_->CreateDoRequest(request) : reportError(E_UNEXPECTED);
}

platform::com::ComPtr<ISARequestAction> reverseOf(ISARequestAction* action)
{
    platform::com::ComPtr<ISARequestAction> reverse;
    const HRESULT hr = CReverseAction::Create(nullptr, ISARequestAction::iid, reverse.putVoid(),
                                              platform::com::ComPtr<ISARequestAction>(action));
    sa_error::CheckHResult(unitFile, hr, u"CReverseAction");
    return reverse;
}

}  // namespace tolvark
