// The probe's names controller: its members, the list its actions change, and the submit of each
// change.
#include "tests/tolvark/probe/ProbeController.h"

#include <utility>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "shared/lib/submitaction.h"
#include "tests/tolvark/probe/ProbeNameAction.h"

namespace tolvark::probe {

namespace {

using platform::com::ComPtr;

// A new field model object of that name, made by class as a client makes one.
ComPtr<sa::IPQXField> newField(BSTR name)
{
    // Created through the model interface because the name is set there, then returned as the
    // IPQXField that the list and the actions hold. The creation result is checked before the
    // field is used.
    ComPtr<sa::IPQXModelField> field;
    const HRESULT hr =
        CoCreateInstance(CLSID_Field, nullptr, CLSCTX_INPROC_SERVER, sa::IPQXModelField::iid, field.putVoid());
    sa_error::CheckHResult(CProbeNamesController::unitName, hr, u"Field");
    sa_error::Call(CProbeNamesController::unitName, [&] { return field->put_Name(name); });
    return ComPtr<sa::IPQXField>(field.get());
}

// A new action of the controller, in the controller's language.
template <typename Action>
ComPtr<Action> newAction(CProbeNamesController& controller, bool add, LCID localeId)
{
    ComPtr<ISAOleUndoUnit> unit;
    const HRESULT hr = Action::Create(nullptr, ISAOleUndoUnit::iid, unit.putVoid(), add);
    sa_error::CheckHResult(CProbeNamesController::unitName, hr, u"CProbeNameAction");
    // The downcast holds because Action::Create has just made this very class; it is needed to
    // reach the setters that the undo unit interface lacks.
    ComPtr<Action> action(static_cast<Action*>(unit.get()));
    action->setLocaleId(localeId);
    // Must be done before the action runs: its insert, remove and get steps all go through
    // controller() to reach the list.
    action->put_Controller(&controller);
    return action;
}

// Hands out what is held as IUnknown (null when nothing is).
template <typename I>
HRESULT handOut(const ComPtr<I>& held, IUnknown** out) noexcept
{
    *out = held.get();
    // The caller gets a reference of its own to release, while the held pointer keeps its own.
    if (*out != nullptr) {
        (*out)->AddRef();
    }
    return S_OK;
}

}  // namespace

// Maps names and dispatch ids to the members for late-bound callers. The table is built once, on
// the first call, and shared by all instances; DISPID_VALUE makes Item the default member.
const platform::com::DispatchTable<CProbeNamesController>& CProbeNamesController::dispatchTable()
{
    using namespace platform::com;
    static const DispatchTable<CProbeNamesController> table{
        property(u"RemoteAgent", 1, &CProbeNamesController::get_RemoteAgent, &CProbeNamesController::put_RemoteAgent),
        property(u"UndoManager", 2, &CProbeNamesController::get_UndoManager, &CProbeNamesController::put_UndoManager),
        property(u"Count", 3, &CProbeNamesController::get_Count),
        propertyGet(u"Item", DISPID_VALUE, &CProbeNamesController::get_Item),
        // Add(name, direct = false); direct is a VARIANT_BOOL, which C++ cannot tell from a short.
        method(u"Add", 4, &CProbeNamesController::Add, defaults<false>, boolAt<1>),
        method(u"Remove", 5, &CProbeNamesController::Remove),
    };
    return table;
}

HRESULT CProbeNamesController::get_RemoteAgent(IUnknown** agent)
{
    if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
        return hr;
    }
    return handOut(server_.remoteAgent(), agent);
}

HRESULT CProbeNamesController::put_RemoteAgent(IUnknown* agent)
{
    server_.putRemoteAgent(agent);
    return S_OK;
}

HRESULT CProbeNamesController::get_UndoManager(IUnknown** manager)
{
    if (HRESULT hr = checkPointer(manager); FAILED(hr)) {
        return hr;
    }
    return handOut(server_.undoManager(), manager);
}

HRESULT CProbeNamesController::put_UndoManager(IUnknown* manager)
{
    server_.putUndoManager(manager);
    return S_OK;
}

HRESULT CProbeNamesController::get_Count(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    *count = locked([&] { return static_cast<LONG>(fields_.size()); });
    return S_OK;
}

HRESULT CProbeNamesController::get_Item(LONG index, BSTR* name)
{
    if (HRESULT hr = checkPointer(name); FAILED(hr)) {
        return hr;
    }
    *name = nullptr;
    // fieldAt copies the reference under the lock and get_Name is then called without it, so the
    // field stays alive even if another thread removes it in between. A bad index throws from
    // fieldAt, before the field is asked.
    return lockFreeFrame([&] {
        const ComPtr<sa::IPQXField> field = fieldAt(index);
        call([&] { return field->get_Name(name); });
        return S_OK;
    });
}

// The list is not touched here: the field goes into an action, and insertField changes the list
// when that action is carried out. The direct flag picks both the action class and the submit
// option, and the two must agree.
HRESULT CProbeNamesController::Add(BSTR name, VARIANT_BOOL direct)
{
    return lockFreeFrame([&] {
        const ComPtr<sa::IPQXField> field = newField(name);
        const bool commitsItself = direct != VARIANT_FALSE;
        // The two action classes are distinct template instances, so their common interface
        // carries either one out of its branch; this pointer's own reference keeps the action
        // alive after the branch ends.
        ComPtr<ISAOleUndoUnit> unit;
        if (commitsItself) {
            const ComPtr<CProbeNameDirectAction> action = newAction<CProbeNameDirectAction>(*this, true, LocaleID);
            // The index -1 asks for the end of the list; insertField works out the real position
            // at the time of the insert, so no count read earlier can be out of date.
            call([&] { return action->SetAddTarget(-1, field.get()); });
            unit = ComPtr<ISAOleUndoUnit>(action.get());
        } else {
            const ComPtr<CProbeNameAgentAction> action = newAction<CProbeNameAgentAction>(*this, true, LocaleID);
            call([&] { return action->SetAddTarget(-1, field.get()); });
            unit = ComPtr<ISAOleUndoUnit>(action.get());
        }
        submitAction(unit.get(), server_.remoteAgent().get(), server_.undoManager().get(),
                     SubmitOptions{.direct = commitsItself}, langId(), unitName);
        return S_OK;
    });
}

// The false passed to newAction clears the add flag, making this the add action run in reverse. A
// removal has no direct form, so the agent class and default submit options are used.
HRESULT CProbeNamesController::Remove(LONG index)
{
    return lockFreeFrame([&] {
        const ComPtr<CProbeNameAgentAction> action = newAction<CProbeNameAgentAction>(*this, false, LocaleID);
        call([&] { return action->SetRemoveTarget(index); });
        submitAction(static_cast<ISAOleUndoUnit*>(action.get()), server_.remoteAgent().get(),
                     server_.undoManager().get(), SubmitOptions{}, langId(), unitName);
        return S_OK;
    });
}

// Raised before the list changes; the result carries the listeners' veto back to the action,
// unlike the notify members below, which return nothing.
platform::com::VetoResult CProbeNamesController::fireAdding(LONG kind, LONG index, IDispatch* field)
{
    return fireBefore(dispIdProbeOnAdding, kind, index, field);
}

platform::com::VetoResult CProbeNamesController::fireRemoving(LONG kind, LONG index, IDispatch* field)
{
    return fireBefore(dispIdProbeOnRemoving, kind, index, field);
}

void CProbeNamesController::notifyAdded(LONG kind, LONG index, IDispatch* field)
{
    checkFired(fire(dispIdProbeOnAdded, kind, index, field));
}

void CProbeNamesController::notifyRemoved(LONG kind, LONG index, IDispatch* field)
{
    checkFired(fire(dispIdProbeOnRemoved, kind, index, field));
}

// The range check, the choice of position and the insert share one lock, so the size cannot change
// between them. With three fields, -1 and 3 both give position 3, while -2 and 4 throw and leave
// the list as it was.
LONG CProbeNamesController::insertField(LONG index, sa::IPQXField* field)
{
    return locked([&] {
        if (index < -1 || index > static_cast<LONG>(fields_.size())) {
            sa_error::ThrowErrorText(langId(), DISP_E_BADINDEX, nullptr, unitName);
        }
        const LONG at = index == -1 ? static_cast<LONG>(fields_.size()) : index;
        fields_.insert(fields_.begin() + at, ComPtr<sa::IPQXField>(field));
        return at;
    });
}

// Here -1 has no special meaning and the size itself is out of range, unlike on insert. The check
// stays inside the lock so that the index still fits when the erase runs.
void CProbeNamesController::removeField(LONG index)
{
    locked([&] {
        checkIndex(index);
        fields_.erase(fields_.begin() + index);
    });
}

// Returns a counted copy rather than a reference into the vector, which a later insert or erase
// could invalidate once the lock is released.
ComPtr<sa::IPQXField> CProbeNamesController::fieldAt(LONG index)
{
    return locked([&] {
        checkIndex(index);
        return fields_[static_cast<std::size_t>(index)];
    });
}

// Takes no lock itself, so callers must already hold it, as removeField and fieldAt do. With three
// fields 0 to 2 pass; on an empty list every index throws.
void CProbeNamesController::checkIndex(LONG index) const
{
    if (index < 0 || index >= static_cast<LONG>(fields_.size())) {
        sa_error::ThrowErrorText(langId(), DISP_E_BADINDEX, nullptr, unitName);
    }
}

}  // namespace tolvark::probe
