// The submit path of every controller.
#include "shared/lib/submitaction.h"

#include "platform/com/ComPtr.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/saoleundounit.h"

namespace tolvark {

namespace {

// Runs an action in one of two ways. A client-only submit asks the action for ISARequestAction and
// calls its CommitDo at once. Every other submit needs an undo unit: the action itself when it is
// one, otherwise a new SAOleUndoUnit holding the action. That unit is given its processor and
// direct flag first and is executed last, so both are in place when it runs.
platform::com::ComPtr<ISARequestAction> requestActionOf(IUnknown* action, LANGID langId, std::string_view unit,
                                                        const std::source_location& where)
{
    platform::com::ComPtr<ISARequestAction> requestAction;
    if (action != nullptr) {
        action->QueryInterface(ISARequestAction::iid, requestAction.putVoid());
    }
    // The pointer is tested, not the QueryInterface result, so a null action and a missing
    // interface meet in one branch.
    if (!requestAction) {
        sa_error::ThrowErrorText(langId, action == nullptr ? E_POINTER : E_NOINTERFACE, nullptr, unit, nullptr, where);
    }
    return requestAction;
}

// The action's own unit, or a plain unit around it.
platform::com::ComPtr<ISAOleUndoUnit> unitOf(IUnknown* action, LANGID langId, std::string_view unit,
                                             const std::source_location& where)
{
    platform::com::ComPtr<ISAOleUndoUnit> undoUnit;
    if (action != nullptr) {
        action->QueryInterface(ISAOleUndoUnit::iid, undoUnit.putVoid());
    }
    if (undoUnit) {
        return undoUnit;
    }
    // Checked before the plain unit is created: an action offering neither interface, or a null
    // one, raises here and no unit is made.
    const platform::com::ComPtr<ISARequestAction> requestAction = requestActionOf(action, langId, unit, where);
    const HRESULT hr = SAOleUndoUnit::Create(nullptr, ISAOleUndoUnit::iid, undoUnit.putVoid());
    sa_error::CheckHResult(unit, hr, u"SAOleUndoUnit", where);
    sa_error::Call(
        unit, [&] { return undoUnit->put_RequestAction(requestAction.get()); }, where);
    return undoUnit;
}

}  // namespace

void submitAction(IUnknown* action, ISARemoteAgent* agent, IOleUndoManager* undoManager, SubmitOptions options,
                  LANGID langId, std::string_view unit, std::source_location where)
{
    // This choice wins over the others: agent, undoManager, direct and unfiled are not looked at.
    if (options.clientOnly) {
        const platform::com::ComPtr<ISARequestAction> requestAction = requestActionOf(action, langId, unit, where);
        sa_error::Call(
            unit, [&] { return requestAction->CommitDo(); }, where);
        return;
    }
    const platform::com::ComPtr<ISAOleUndoUnit> undoUnit = unitOf(action, langId, unit, where);
    sa_error::Call(
        unit, [&] { return undoUnit->put_Processor(agent); }, where);
    sa_error::Call(
        unit, [&] { return undoUnit->put_Direct(options.direct ? VARIANT_TRUE : VARIANT_FALSE); }, where);
    sa_error::Call(
        unit, [&] { return undoUnit->Execute(options.unfiled ? nullptr : undoManager); }, where);
}

}  // namespace tolvark
