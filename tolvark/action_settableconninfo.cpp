// The connection-information and table-location actions (see action_settableconninfo.h).
#include "tolvark/action_settableconninfo.h"

#include "platform/com/Unknown.h"
#include "shared/lib/actionhooks.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/veto.h"
#include "tolvark/action_table.h"
#include "tolvark/databaseactions.h"
#include "tolvark/databasecontroller.h"
#include "tolvark/subreportcontroller.h"

namespace tolvark {

using database_actions::newAction;
using database_actions::requireAgent;
using database_actions::sameObject;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::VetoResult;

namespace {

// The connection-information actions' events name no position: a log-on is no member of a list.
constexpr LONG noIndex = -1;

}  // namespace

// ---- CSetTableConnInfoAction ----

CSetTableConnInfoAction::CSetTableConnInfoAction() = default;
CSetTableConnInfoAction::~CSetTableConnInfoAction() = default;

// Takes clones of the table's present connection information and of newInfo, so later changes to
// either by the caller do not reach the action. The table itself is held by reference, since the
// commit must write to that very object. Must succeed before commit or createRequest.
HRESULT CSetTableConnInfoAction::SetTarget(sa::IPQXTable* table, sa::IPQXConnectionInfo* newInfo)
{
    if (HRESULT hr = checkPointer(table); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(newInfo); FAILED(hr)) {
        return hr;
    }
    return frame([&] {
        ComPtr<sa::IPQXConnectionInfo> current;
        call([&] { return table->get_ConnectionInfo(current.put()); });
        // A table without one keeps old_ null, so that undo leaves it without one again.
        ComPtr<sa::IPQXConnectionInfo> oldClone = deepClone(current.get(), unit());
        ComPtr<sa::IPQXConnectionInfo> newClone = deepClone(newInfo, unit());
        // newInfo is known to be non-null, so a null clone is an error here, unlike a null old
        // clone.
        if (!newClone) {
            sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
        }
        // The members are assigned only after every step that can fail, so a failed call leaves an
        // earlier target whole.
        table_ = ComPtr<sa::IPQXTable>(table);
        old_ = std::move(oldClone);
        new_ = std::move(newClone);
        return S_OK;
    });
}

// Both directions run the same steps and differ only in the side they take: new_ forward, old_ in
// reverse. The veto comes before the write, so a vetoed step leaves the table as it was, and the
// changed event comes after it, so listeners see the new state.
VetoResult CSetTableConnInfoAction::commit(bool reverse)
{
    if (!table_) {
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
    }
    const ComPtr<CDatabaseController> controller = this->controller();
    VetoResult veto = controller->fireChanging(databaseItemConnInfo, noIndex, table_.get());
    if (veto.vetoed()) {
        return veto;
    }
    // The table gets a clone of its own: the action's copy must stay as it is for the next step.
    const ComPtr<sa::IPQXConnectionInfo> info = deepClone((reverse ? old_ : new_).get(), unit());
    // When the table had no connection information at first, old_ is null and the reverse step
    // puts null here.
    call([&] { return table_->put_ConnectionInfo(info.get()); });
    controller->notifyChanged(databaseItemConnInfo, noIndex, table_.get());
    return {};
}

ComPtr<ISARequest> CSetTableConnInfoAction::createRequest(bool reverse)
{
    if (!table_) {
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
    }
    const auto request = makeRequest<ISAConnectionInfoRequest>(CLSID_ConnectionInfoRequest, connectionInfoRequestId);
    ComBstr alias;
    // The alias is read from the live table when the request is built, not when the target was
    // set.
    call([&] { return table_->get_Alias(alias.receive()); });
    set([&] { return request->put_TableAlias(alias.get()); });
    // Undo for a table that had none finds old_ null: the request then carries the alias alone and
    // its connection information is left unset.
    if (const ComPtr<sa::IPQXConnectionInfo>& side = reverse ? old_ : new_) {
        const ComPtr<sa::IPQXConnectionInfo> sent = deepClone(side.get(), unit());
        set([&] { return request->put_ConnectionInfo(sent.get()); });
    }
    return ComPtr<ISARequest>(request.get());
}

// ---- CUpdateConnInfoAction ----

CUpdateConnInfoAction::CUpdateConnInfoAction() = default;
CUpdateConnInfoAction::~CUpdateConnInfoAction() = default;

// current may be null, newInfo may not. A non-null current is both cloned, for undo, and held by
// reference, as the object that commit overwrites.
HRESULT CUpdateConnInfoAction::SetTarget(sa::IPQXConnectionInfo* current, sa::IPQXConnectionInfo* newInfo)
{
    if (HRESULT hr = checkPointer(newInfo); FAILED(hr)) {
        return hr;
    }
    return frame([&] {
        ComPtr<sa::IPQXConnectionInfo> oldClone = deepClone(current, unit());
        ComPtr<sa::IPQXConnectionInfo> newClone = deepClone(newInfo, unit());
        if (!newClone) {
            sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
        }
        target_ = ComPtr<sa::IPQXConnectionInfo>(current);
        old_ = std::move(oldClone);
        new_ = std::move(newClone);
        return S_OK;
    });
}

VetoResult CUpdateConnInfoAction::commit(bool reverse)
{
    // new_ is the sign that SetTarget has succeeded; target_ cannot serve, because null is a valid
    // target.
    if (!new_) {
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
    }
    const ComPtr<CDatabaseController> controller = this->controller();
    // Fired without a target too, with a null item, so listeners can still veto the change.
    VetoResult veto = controller->fireChanging(databaseItemConnInfo, noIndex, target_.get());
    if (veto.vetoed()) {
        return veto;
    }
    // Without a target only the server hears of the change; old_ is null exactly then.
    if (const ComPtr<sa::IPQXConnectionInfo>& source = reverse ? old_ : new_; target_ && source) {
        // Writes into the existing object instead of replacing it, so whoever else holds that
        // object sees the change. CSetTableConnInfoAction, by contrast, gives its table a new
        // object.
        call([&] { return source->CopyTo(target_.get(), VARIANT_TRUE); });
    }
    controller->notifyChanged(databaseItemConnInfo, noIndex, target_.get());
    return {};
}

// No table alias is set, unlike in the table's action. In reverse without a target, old_ is null
// and the connection information stays unset as well.
ComPtr<ISARequest> CUpdateConnInfoAction::createRequest(bool reverse)
{
    const auto request = makeRequest<ISAConnectionInfoRequest>(CLSID_ConnectionInfoRequest, connectionInfoRequestId);
    if (const ComPtr<sa::IPQXConnectionInfo>& side = reverse ? old_ : new_) {
        const ComPtr<sa::IPQXConnectionInfo> sent = deepClone(side.get(), unit());
        set([&] { return request->put_ConnectionInfo(sent.get()); });
    }
    return ComPtr<ISARequest>(request.get());
}

// ---- CSetTableLocationAction ----

CSetTableLocationAction::CSetTableLocationAction() = default;
CSetTableLocationAction::~CSetTableLocationAction() = default;

// Sends its own request in the middle of the commit, because the server's reply may supply the
// location to copy. The order matters: agent and local table are checked first, then listeners may
// veto, then the server is asked, and only then is the local table changed and the change
// announced. A veto thus stops the step before anything is sent.
VetoResult CSetTableLocationAction::commit(bool reverse)
{
    if (!currentClone_ || !newClone_) {
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
    }
    const ComPtr<CDatabaseController> controller = this->controller();
    requireAgent(*controller, langId(), unit());

    // The local table is found anew each step: the alias is the clone's, which no later change
    // of the caller's table or of the local one reaches.
    ComBstr alias;
    // The same clone gives the alias in both directions, so do and undo look for the same table
    // name.
    call([&] { return currentClone_->get_Alias(alias.receive()); });
    const ComPtr<sa::IPQXTable> local = controller->tableByAlias(alias.get());
    if (!local) {
        sa_error::ThrowErrorText(langId(), E_INVALIDARG, nullptr, unit());
    }

    VetoResult veto = controller->fireChanging(databaseItemTable, noIndex, local.get());
    if (veto.vetoed()) {
        return veto;
    }
    // The direction passed here must match the one given to stepTable and copyLocation, or server
    // and local table would move opposite ways.
    const ComPtr<IPQXResultInfo> result = controller->sendOutsideTransactions(
        static_cast<ISARequestAction*>(this), reverse ? RequestDirection::reverse : RequestDirection::forward);

    // The server's version of the table when its reply holds one, else the step's own clone.
    ComPtr<sa::IPQXTable> source = stepTable(reverse);
    if (result) {
        ComPtr<IUnknown> reply;
        call([&] { return result->get_ReplyObject(reply.put()); });
        ComPtr<sa::IPQXTable> served;
        // A reply that is absent or is not a table is no error: source then stays the step's own
        // clone.
        if (reply && SUCCEEDED(reply->QueryInterface(sa::IPQXTable::iid, served.putVoid())) && served) {
            source = std::move(served);
        }
    }
    // The table served may be the very object the controller holds; then it already has the new
    // state and there is nothing to copy. Listeners are told in either case.
    if (!sameObject(source.get(), local.get())) {
        copyLocation(source.get(), local.get(), reverse);
    }
    controller->notifyChanged(databaseItemTable, noIndex, local.get());
    return {};
}

// ---- CSetSubreportTableLocationAction ----

CSetSubreportTableLocationAction::CSetSubreportTableLocationAction() = default;
CSetSubreportTableLocationAction::~CSetSubreportTableLocationAction() = default;

// Changes only the held table: it fires no events, sends nothing itself and cannot be vetoed, so
// the result is always the empty one. It needs currentTable_ besides the clones, because it writes
// to that object directly instead of looking up a local table by alias.
VetoResult CSetSubreportTableLocationAction::commit(bool reverse)
{
    if (!currentTable_ || !currentClone_ || !newClone_) {
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
    }
    // The subreport's table is the controller's kept object: the clones say where it points each way.
    copyLocation(stepTable(reverse).get(), currentTable_.get(), reverse);
    return {};
}

// ---- creators ----

ComPtr<CSetTableConnInfoAction> newSetTableConnInfoAction(CDatabaseController& controller, LCID localeId)
{
    // The new action has no target: until SetTarget succeeds, its commit and createRequest raise
    // E_UNEXPECTED.
    return newAction<CSetTableConnInfoAction>(controller, localeId, u"CSetTableConnInfoAction");
}

ComPtr<CUpdateConnInfoAction> newUpdateConnInfoAction(CDatabaseController& controller, LCID localeId)
{
    // Here too SetTarget comes first; commit raises E_UNEXPECTED while new_ is null.
    return newAction<CUpdateConnInfoAction>(controller, localeId, u"CUpdateConnInfoAction");
}

ComPtr<CSetTableLocationAction> newSetTableLocationAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CSetTableLocationAction>(controller, localeId, u"CSetTableLocationAction");
}

}  // namespace tolvark
