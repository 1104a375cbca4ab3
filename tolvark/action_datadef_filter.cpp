// The data-definition controller's filter actions (see action_datadef_filter.h).
#include "tolvark/action_datadef_filter.h"

#include <exception>
#include <utility>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/newaction.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/veto.h"

namespace tolvark {

using platform::com::ComBstr;
using platform::com::ComPtr;

namespace {

bool namesAFilter(LONG filterKind) noexcept
{
    return filterKind == filter_kind::record || filterKind == filter_kind::group;
}

}  // namespace

// ---- CFilterRelatedActionBase ----

template <typename Derived, typename Shape>
CFilterRelatedActionBase<Derived, Shape>::CFilterRelatedActionBase()
{
    // Until prepared the action is one on the record filter; its ids are that filter's both ways.
    this->setRequestIds(recordFilterRequestId, recordFilterRequestId);
}

template <typename Derived, typename Shape>
CFilterRelatedActionBase<Derived, Shape>::~CFilterRelatedActionBase() = default;

template <typename Derived, typename Shape>
HRESULT CFilterRelatedActionBase<Derived, Shape>::InitForFilter(LONG filterKind, sa::IPQXFilter* filter)
{
    return prepare(filterKind, filter);
}

template <typename Derived, typename Shape>
HRESULT CFilterRelatedActionBase<Derived, Shape>::InitForFilterItem(LONG filterKind, sa::IPQXFilter* filter)
{
    return prepare(filterKind, filter);
}

template <typename Derived, typename Shape>
HRESULT CFilterRelatedActionBase<Derived, Shape>::prepare(LONG filterKind, sa::IPQXFilter* filter)
{
    if (!namesAFilter(filterKind)) {
        return this->reportError(E_INVALIDARG);
    }
    return this->frame([&] {
        // Read first: a filter whose text cannot be read leaves the action as it was.
        ComBstr before = filterText(filter);
        const bool record = filterKind == filter_kind::record;
        filterKind_ = filterKind;
        filter_ = ComPtr<sa::IPQXFilter>(filter);
        textBefore_ = std::move(before);
        itemType_ = record ? datadef_type::filter : datadef_type::groupFilter;
        // One id serves both directions (and both request ids of an add or remove action): the
        // server is given the whole filter text either way.
        const LONG id = record ? recordFilterRequestId : groupFilterRequestId;
        this->setRequestIds(id, id);
        return S_OK;
    });
}

template <typename Derived, typename Shape>
LONG CFilterRelatedActionBase<Derived, Shape>::filterItemType()
{
    return this->locked([&] { return itemType_; });
}

template <typename Derived, typename Shape>
LONG CFilterRelatedActionBase<Derived, Shape>::filterKind()
{
    return this->locked([&] { return filterKind_; });
}

template <typename Derived, typename Shape>
HRESULT CFilterRelatedActionBase<Derived, Shape>::get_TextBefore(BSTR* text)
{
    if (HRESULT hr = this->checkPointer(text); FAILED(hr)) {
        return hr;
    }
    *text = this->locked([&] { return textBefore_.copy(); });
    return S_OK;
}

template <typename Derived, typename Shape>
HRESULT CFilterRelatedActionBase<Derived, Shape>::get_TextAfter(BSTR* text)
{
    if (HRESULT hr = this->checkPointer(text); FAILED(hr)) {
        return hr;
    }
    *text = this->locked([&] { return textAfter_.copy(); });
    return S_OK;
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitDo()
{
    this->derived().commitLocal(true);
    if constexpr (Derived::rereadsText) {
        ComBstr after;
        try {
            after = filterText(filter_.get());
        } catch (...) {
            // A change whose request could not say what the filter now is must not stay: take it
            // back, then report why the step failed. Should taking it back fail too, the reading's
            // error is still the one the caller hears, as it is the cause.
            const std::exception_ptr unreadable = std::current_exception();
            try {
                this->derived().commitLocal(false);
            } catch (...) {
            }
            std::rethrow_exception(unreadable);
        }
        textAfter_ = std::move(after);
    }
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitUndo()
{
    this->derived().commitLocal(false);
}

template <typename Derived, typename Shape>
ComPtr<ISARequest> CFilterRelatedActionBase<Derived, Shape>::createDoRequest()
{
    // An add action's do is its add, a remove action's its remove; the ids are equal, the texts not.
    return createTextRequest(this->addFlag_ ? this->firstRequestId_ : this->secondRequestId_, textAfter_);
}

template <typename Derived, typename Shape>
ComPtr<ISARequest> CFilterRelatedActionBase<Derived, Shape>::createUndoRequest()
{
    return createTextRequest(this->addFlag_ ? this->secondRequestId_ : this->firstRequestId_, textBefore_);
}

template <typename Derived, typename Shape>
ComPtr<ISARequest> CFilterRelatedActionBase<Derived, Shape>::createTextRequest(LONG id, const ComBstr& text)
{
    const auto request = this->template makeRequest<ISAFilterTextRequest>(CLSID_FilterTextRequest, id);
    this->set([&] { return request->put_Flag(VARIANT_FALSE); });
    this->set([&] { return request->put_FilterText(text.get()); });
    this->finishRequest(*request);
    return ComPtr<ISARequest>(request.get());
}

template <typename Derived, typename Shape>
ComBstr CFilterRelatedActionBase<Derived, Shape>::filterText(sa::IPQXFilter* filter)
{
    if (filter == nullptr) {
        // No filter reads as no condition: an empty text, not a missing one.
        return ComBstr(std::u16string_view{});
    }
    ComBstr text;
    this->call([&] { return filter->get_FormulaText(text.receive()); });
    if (text.isNull()) {
        text = ComBstr(std::u16string_view{});
    }
    return text;
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitAddStep() requires AddRemoveShape<Shape>
{
    const ComPtr<CDataDefController> controller = this->controller();
    if (!this->element_ || !controller->GetFilter(filterKind_)) {
        // No item to add (never given one, or given none), or no filter to add it to: nobody is
        // told of an add that cannot happen.
        sa_error::ThrowErrorText(this->langId(), E_POINTER, nullptr, this->unit());
    }
    raiseVeto(controller->fireAdding(itemType_, this->index_, this->element_.get()));
    const LONG newIndex = this->derived().insertElement(this->index_, this->element_.get());
    // Where the item really went: the undo removes it from there.
    this->index_ = newIndex;
    controller->notifyAdded(itemType_, newIndex, this->element_.get());
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitRemoveStep() requires AddRemoveShape<Shape>
{
    const ComPtr<CDataDefController> controller = this->controller();
    // The events name the item in the filter, not the action's clone.
    const ComPtr<sa::IPQXFilterItem> current = this->derived().getElement(this->index_);
    raiseVeto(controller->fireRemoving(itemType_, this->index_, current.get()));
    this->derived().removeElement(this->index_);
    controller->notifyRemoved(itemType_, this->index_, current.get());
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitMoveStep(bool reverse) requires MoveShape<Shape>
{
    const ComPtr<CDataDefController> controller = this->controller();
    const LONG from = reverse ? this->to_ : this->from_;
    const LONG to = reverse ? this->from_ : this->to_;
    const ComPtr<sa::IPQXFilterItem> current = this->derived().getElement(from);
    raiseVeto(controller->fireMoving(itemType_, from, to, current.get()));
    const LONG newIndex = this->derived().moveElement(from, to);
    if (!reverse) {
        // The undo and its event move back from where the item really went.
        this->to_ = newIndex;
    }
    controller->fireMoved(itemType_, from, reverse ? to : newIndex, current.get());
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitModifyStep(bool reverse) requires ModifyShape<Shape>
{
    const ComPtr<CDataDefController> controller = this->controller();
    const auto& content = reverse ? this->oldElement_ : this->element_;
    if (!content && !Derived::allowsNoContent) {
        // Nothing to put in: fail before anyone hears of a change.
        sa_error::ThrowErrorText(this->langId(), E_POINTER, nullptr, this->unit());
    }
    const auto current = this->derived().getElement(this->index_);
    raiseVeto(controller->fireChanging(itemType_, this->index_, current.get()));
    this->derived().replaceElement(this->index_, content.get());
    // The changed object keeps its identity; only a filter installed where there was none is new.
    const auto changed = this->derived().getElement(this->index_);
    controller->notifyChanged(itemType_, this->index_, changed ? changed.get() : current.get());
}

// ---- CModifyFilterAction ----

CModifyFilterAction::CModifyFilterAction() = default;

CModifyFilterAction::~CModifyFilterAction() = default;

HRESULT CModifyFilterAction::SetModifyTarget(LONG index, sa::IPQXFilter* newFilter)
{
    if (HRESULT hr = ModifyFilterShape::SetModifyTarget(index, newFilter); FAILED(hr)) {
        return hr;
    }
    return frame([&] {
        // The clones hold the same texts as the filters they were taken from.
        ComBstr after = newFilter != nullptr ? filterText(element_.get()) : ComBstr();
        ComBstr before = oldElement_ ? filterText(oldElement_.get()) : ComBstr();
        if (newFilter != nullptr) {
            textAfter_ = std::move(after);
        }
        if (oldElement_) {
            textBefore_ = std::move(before);
        }
        return S_OK;
    });
}

HRESULT CModifyFilterAction::CommitModify(VARIANT_BOOL reverse)
{
    return frame([&] {
        if (reverse == VARIANT_FALSE) {
            commitDo();
        } else {
            commitUndo();
        }
        return S_OK;
    });
}

void CModifyFilterAction::commitLocal(bool forward)
{
    commitModifyStep(!forward);
}

void CModifyFilterAction::replaceElement(LONG, sa::IPQXFilter* content)
{
    controller()->SetFilter(filterKind_, content);
}

ComPtr<sa::IPQXFilter> CModifyFilterAction::getElement(LONG)
{
    return controller()->GetFilter(filterKind_);
}

// ---- CModifyFieldRangeItemAction ----

CModifyFieldRangeItemAction::CModifyFieldRangeItemAction() = default;

CModifyFieldRangeItemAction::~CModifyFieldRangeItemAction() = default;

HRESULT CModifyFieldRangeItemAction::CommitModify(VARIANT_BOOL reverse)
{
    return frame([&] {
        if (reverse == VARIANT_FALSE) {
            commitDo();
        } else {
            commitUndo();
        }
        return S_OK;
    });
}

void CModifyFieldRangeItemAction::commitLocal(bool forward)
{
    commitModifyStep(!forward);
}

void CModifyFieldRangeItemAction::replaceElement(LONG index, sa::IPQXFilterItem* content)
{
    controller()->ModifyFilterItem(filterKind_, index, content);
}

ComPtr<sa::IPQXFilterItem> CModifyFieldRangeItemAction::getElement(LONG index)
{
    return controller()->GetFilterItem(filterKind_, index);
}

// ---- CMoveFieldRangeItemAction ----

CMoveFieldRangeItemAction::CMoveFieldRangeItemAction() = default;

CMoveFieldRangeItemAction::~CMoveFieldRangeItemAction() = default;

void CMoveFieldRangeItemAction::commitLocal(bool forward)
{
    commitMoveStep(!forward);
}

LONG CMoveFieldRangeItemAction::moveElement(LONG from, LONG to)
{
    return controller()->MoveFilterItem(filterKind_, from, to);
}

ComPtr<sa::IPQXFilterItem> CMoveFieldRangeItemAction::getElement(LONG index)
{
    return controller()->GetFilterItem(filterKind_, index);
}

// ---- CFieldRangeItemActionT ----

template <bool Add>
CFieldRangeItemActionT<Add>::CFieldRangeItemActionT()
{
    this->setAddFlag(Add);
}

template <bool Add>
CFieldRangeItemActionT<Add>::~CFieldRangeItemActionT() = default;

template <bool Add>
HRESULT CFieldRangeItemActionT<Add>::CommitAdd()
{
    return this->frame([&] {
        // The add step is this action's do when it adds, its undo when it removes.
        if (this->addFlag_) {
            this->commitDo();
        } else {
            this->commitUndo();
        }
        return S_OK;
    });
}

template <bool Add>
HRESULT CFieldRangeItemActionT<Add>::CommitRemove()
{
    return this->frame([&] {
        if (this->addFlag_) {
            this->commitUndo();
        } else {
            this->commitDo();
        }
        return S_OK;
    });
}

template <bool Add>
void CFieldRangeItemActionT<Add>::commitLocal(bool forward)
{
    if (forward == this->addFlag_) {
        this->commitAddStep();
    } else {
        this->commitRemoveStep();
    }
}

template <bool Add>
LONG CFieldRangeItemActionT<Add>::insertElement(LONG index, sa::IPQXFilterItem* item)
{
    return this->controller()->InsertFilterItem(this->filterKind_, index, item);
}

template <bool Add>
void CFieldRangeItemActionT<Add>::removeElement(LONG index)
{
    this->controller()->RemoveFilterItem(this->filterKind_, index);
}

template <bool Add>
ComPtr<sa::IPQXFilterItem> CFieldRangeItemActionT<Add>::getElement(LONG index)
{
    return this->controller()->GetFilterItem(this->filterKind_, index);
}

template class CFilterRelatedActionBase<CModifyFilterAction, ModifyFilterShape>;
template class CFilterRelatedActionBase<CModifyFieldRangeItemAction, ModifyFieldRangeItemShape>;
template class CFilterRelatedActionBase<CMoveFieldRangeItemAction, MoveFieldRangeItemShape>;
template class CFilterRelatedActionBase<CFieldRangeItemActionT<true>, FieldRangeItemShape<true>>;
template class CFilterRelatedActionBase<CFieldRangeItemActionT<false>, FieldRangeItemShape<false>>;
template class CFieldRangeItemActionT<true>;
template class CFieldRangeItemActionT<false>;

// ---- creators ----

ComPtr<CModifyFilterAction> newModifyFilterAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyFilterAction>(controller, localeId, u"CModifyFilterAction");
}

ComPtr<CModifyFieldRangeItemAction> newModifyFieldRangeItemAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CModifyFieldRangeItemAction>(controller, localeId, u"CModifyFieldRangeItemAction");
}

ComPtr<CMoveFieldRangeItemAction> newMoveFieldRangeItemAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CMoveFieldRangeItemAction>(controller, localeId, u"CMoveFieldRangeItemAction");
}

ComPtr<CAddFieldRangeItemAction> newAddFieldRangeItemAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CAddFieldRangeItemAction>(controller, localeId, u"CAddFieldRangeItemAction");
}

ComPtr<CRemoveFieldRangeItemAction> newRemoveFieldRangeItemAction(CDataDefController& controller, LCID localeId)
{
    return newAction<CRemoveFieldRangeItemAction>(controller, localeId, u"CRemoveFieldRangeItemAction");
}

}  // namespace tolvark
