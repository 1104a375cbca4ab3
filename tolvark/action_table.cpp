// The database controller's table, table-link and alias actions (see action_table.h).
#include "tolvark/action_table.h"

#include <string_view>

#include "platform/com/Unknown.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/veto.h"
#include "tolvark/databaseactions.h"
#include "tolvark/databasecontroller.h"

namespace tolvark {

using database_actions::newAction;
using database_actions::requireAgent;
using database_actions::sameObject;
using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::VetoResult;

// ---- CTableActionT ----

template <bool SendsItself>
CTableActionT<SendsItself>::CTableActionT(bool add)
{
    // A remove action is the add action run the other way: the same ids, the add id first.
    this->setRequestIds(addTableRequestId, removeTableRequestId);
    this->setAddFlag(add);
}

template <bool SendsItself>
CTableActionT<SendsItself>::~CTableActionT() = default;

template <bool SendsItself>
LONG CTableActionT<SendsItself>::insertElement(LONG index, sa::IPQXTable* table)
{
    // Hands back the position the controller used, not the one asked for. The two differ when
    // index is -1, and a later removal by index needs the real position.
    return this->controller()->insertTable(index, table);
}

template <bool SendsItself>
void CTableActionT<SendsItself>::removeElement(LONG index)
{
    this->controller()->removeTableAt(index);
}

template <bool SendsItself>
ComPtr<sa::IPQXTable> CTableActionT<SendsItself>::getElement(LONG index)
{
    return this->controller()->tableAt(index);
}

template <bool SendsItself>
void CTableActionT<SendsItself>::sendChange(RequestDirection direction) requires SendsItself
{
    // The send comes first, and what follows only touches the held element. If the send raises,
    // element_ keeps the content it had.
    const ComPtr<IPQXResultInfo> result =
        this->controller()->sendOutsideTransactions(static_cast<ISARequestAction*>(this), direction);
    // Only an add is answered with the table as the server now holds it; the local copy (and a
    // redo's request) take the server's version. A reply without a table changes nothing.
    const bool addStep = (direction == RequestDirection::forward) == this->addFlag_;
    // Undoing a remove is an add step too: direction is reverse, so the comparison gives false,
    // addFlag_ is false, and false == false makes addStep true. Undoing an add gives false ==
    // true, so its reply is ignored, as is that of a forward remove.
    if (!addStep || !result || !this->element_) {
        return;
    }
    ComPtr<IUnknown> reply;
    this->call([&] { return result->get_ReplyObject(reply.put()); });
    if (!reply) {
        return;
    }
    ComPtr<sa::IPQXTable> served;
    // The result code is not checked because a reply of another type leaves served null, and the
    // test below then skips the copy.
    reply->QueryInterface(sa::IPQXTable::iid, served.putVoid());
    if (served && !sameObject(served.get(), this->element_.get())) {
        // The server's content is copied deeply into the held object instead of replacing the
        // pointer, so element_ stays the same object for everyone who already refers to it. When
        // the reply is that very object there is nothing to copy.
        this->call([&] { return served->CopyTo(this->element_.get(), VARIANT_TRUE); });
    }
}

template <bool SendsItself>
void CTableActionT<SendsItself>::readyToSend(RequestDirection) requires SendsItself
{
    requireAgent(*this->controller(), this->langId(), this->unit());
}

// The member templates are defined in this source file and the header declares both instantiations
// extern, so these two lines provide the code other units link against. For the false variant the
// members constrained by requires SendsItself are left out. Another value of the parameter would
// have no definition to link to.
template class CTableActionT<true>;
template class CTableActionT<false>;

// ---- CTableLinkAction ----

CTableLinkAction::CTableLinkAction(bool add)
{
    setRequestIds(addTableLinkRequestId, removeTableLinkRequestId);
    setAddFlag(add);
}

CTableLinkAction::~CTableLinkAction() = default;

LONG CTableLinkAction::insertElement(LONG index, sa::IPQXTableLink* link)
{
    return controller()->insertLink(index, link);
}

void CTableLinkAction::removeElement(LONG index)
{
    controller()->removeLinkAt(index);
}

ComPtr<sa::IPQXTableLink> CTableLinkAction::getElement(LONG index)
{
    return controller()->linkAt(index);
}

// ---- CModifyTableLinkAction ----

CModifyTableLinkAction::CModifyTableLinkAction()
{
    // A modify is its own opposite: the same request both ways, carrying the link put in.
    setRequestIds(modifyTableLinkRequestId, modifyTableLinkRequestId);
}

CModifyTableLinkAction::~CModifyTableLinkAction() = default;

void CModifyTableLinkAction::replaceElement(LONG index, sa::IPQXTableLink* content)
{
    controller()->replaceLink(index, content);
}

ComPtr<sa::IPQXTableLink> CModifyTableLinkAction::getElement(LONG index)
{
    return controller()->linkAt(index);
}

// ---- CModifyAliasAction ----

CModifyAliasAction::CModifyAliasAction()
{
    // Both directions use one id, so a step and its undo differ only in which text createRequest
    // puts as the target.
    setRequestIds(modifyAliasRequestId, modifyAliasRequestId);
}

CModifyAliasAction::~CModifyAliasAction() = default;

HRESULT CModifyAliasAction::SetTableAlias(sa::IPQXTable* table, LONG tableIndex, BSTR newAlias, BSTR oldAlias)
{
    if (HRESULT hr = checkPointer(table); FAILED(hr)) {
        return hr;
    }
    return frame([&] {
        table_ = ComPtr<sa::IPQXTable>(table);
        // Clears what an earlier SetFieldHeading may have left. commit chooses between heading and
        // alias by field_, and createRequest adds a field whenever fieldClone_ is set, so a
        // leftover would turn this rename into a heading change.
        field_ = {};
        fieldClone_ = {};
        tableIndex_ = tableIndex;
        fieldIndex_ = -1;
        newText_ = ComBstr(newAlias);
        // The old text is taken from the caller, not read from the table. Undo applies exactly
        // this string, so it has to be the alias in force before the step.
        oldText_ = ComBstr(oldAlias);
        setRequestOption(modifyAliasTableOption);
        return S_OK;
    });
}

HRESULT CModifyAliasAction::SetFieldHeading(sa::IPQXTable* table, LONG tableIndex, sa::IPQXDatabaseField* field,
                                            LONG fieldIndex, BSTR newHeading, BSTR oldHeading)
{
    if (HRESULT hr = checkPointer(table); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = checkPointer(field); FAILED(hr)) {
        return hr;
    }
    return frame([&] {
        // The request names the field as it is now, so that later edits change no request.
        ComPtr<sa::IPQXDatabaseField> clone = deepClone(field, unit());
        // Members change only after the clone has been taken, so a clone that raises leaves the
        // previous target in place.
        table_ = ComPtr<sa::IPQXTable>(table);
        // The live field is kept beside its clone because they serve different ends: commit writes
        // the heading into field_, while the request carries fieldClone_.
        field_ = ComPtr<sa::IPQXDatabaseField>(field);
        fieldClone_ = std::move(clone);
        tableIndex_ = tableIndex;
        fieldIndex_ = fieldIndex;
        newText_ = ComBstr(newHeading);
        oldText_ = ComBstr(oldHeading);
        setRequestOption(modifyAliasHeadingOption);
        return S_OK;
    });
}

VetoResult CModifyAliasAction::commit(bool reverse)
{
    if (!table_) {
        // Never given a target: there is nothing to rename.
        sa_error::ThrowErrorText(langId(), E_UNEXPECTED, nullptr, unit());
    }
    // This reference keeps the controller alive for the whole step, even if an event sink releases
    // its own.
    const ComPtr<CDatabaseController> controller = this->controller();
    // Checked before the event, so that sinks are not asked about a change that could not be sent.
    requireAgent(*controller, langId(), unit());
    // A heading change is also announced under its table, with the table's kind and index. A sink
    // that vetoes here is not told which field is meant.
    VetoResult veto = controller->fireChanging(databaseItemTable, tableIndex_, table_.get());
    if (veto.vetoed()) {
        return veto;
    }
    // The reply is not used, unlike in the table action's add step: the local copy takes the text
    // held by this action. Sending before the local change means a send that raises leaves the
    // local names alone.
    controller->sendOutsideTransactions(static_cast<ISARequestAction*>(this),
                                        reverse ? RequestDirection::reverse : RequestDirection::forward);
    // For a rename from Orders to Sales, the forward step has from = Orders and to = Sales. Undo
    // has from = Sales and to = Orders, so the alias event reports the change as it happens in
    // that direction.
    const ComBstr& from = reverse ? newText_ : oldText_;
    const ComBstr& to = reverse ? oldText_ : newText_;
    if (field_) {
        // The heading is applied through the field pointer, and fieldIndex_ serves only the event.
        controller->ApplyFieldHeadingLocally(field_.get(), to.get());
        controller->notifyAliasChanged(databaseItemField, fieldIndex_, field_.get(), from.get(), to.get());
    } else {
        // The alias is applied by index while the events carry table_, so tableIndex_ and table_
        // must still mean the same table when the step runs, also on undo and redo.
        controller->ApplyAliasLocally(tableIndex_, to.get());
        controller->notifyAliasChanged(databaseItemTable, tableIndex_, table_.get(), from.get(), to.get());
    }
    // Sent last and for both cases, so listeners hear the old and new texts first and then that
    // the table changed.
    controller->notifyChanged(databaseItemTable, tableIndex_, table_.get());
    return {};
}

ComPtr<ISARequest> CModifyAliasAction::createRequest(bool reverse)
{
    // The first id serves either direction, since the constructor set both to the same value.
    const auto request = makeRequest<ISAModifyAliasRequest>(CLSID_ModifyAliasRequest, firstRequestId_);
    // The target is the text to be in force after the step. Renaming Orders to Sales sends Sales
    // as target and Orders as other, and undo sends them swapped.
    const ComBstr& target = reverse ? oldText_ : newText_;
    const ComBstr& other = reverse ? newText_ : oldText_;
    set([&] { return request->put_TargetText(target.get()); });
    set([&] { return request->put_OtherText(other.get()); });
    // Set only by SetFieldHeading, so a table alias request carries no field.
    if (fieldClone_) {
        set([&] { return request->put_Field(fieldClone_.get()); });
    }
    finishRequest(*request);
    return ComPtr<ISARequest>(request.get());
}

// ---- creators ----

ComPtr<CTableAction> newAddTableAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CTableAction>(controller, localeId, u"CAddTableAction", true);
}

ComPtr<CTableAction> newRemoveTableAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CTableAction>(controller, localeId, u"CRemoveTableAction", false);
}

ComPtr<CTableDirectAction> newAddTableDirectAction(CDatabaseController& controller, LCID localeId)
{
    // The flag is the same as for the sending action. The class type alone decides that this one
    // has no sendChange.
    return newAction<CTableDirectAction>(controller, localeId, u"CAddTableDirectAction", true);
}

ComPtr<CTableDirectAction> newRemoveTableDirectAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CTableDirectAction>(controller, localeId, u"CRemoveTableDirectAction", false);
}

ComPtr<CTableLinkAction> newAddTableLinkAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CTableLinkAction>(controller, localeId, u"CAddTableLinkAction", true);
}

ComPtr<CTableLinkAction> newRemoveTableLinkAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CTableLinkAction>(controller, localeId, u"CRemoveTableLinkAction", false);
}

ComPtr<CModifyTableLinkAction> newModifyTableLinkAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CModifyTableLinkAction>(controller, localeId, u"CModifyTableLinkAction");
}

ComPtr<CModifyAliasAction> newModifyAliasAction(CDatabaseController& controller, LCID localeId)
{
    return newAction<CModifyAliasAction>(controller, localeId, u"CModifyAliasAction");
}

}  // namespace tolvark
