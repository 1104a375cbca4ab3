// The data-definition controller's filter actions (see action_datadef_filter.h).
#include "tolvark/action_datadef_filter.h"

#include <exception>
#include <utility>

#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/newaction.h"
#include "shared/lib/sa_error.h"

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
        this->setItemKind(record ? datadef_type::filter : datadef_type::groupFilter);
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
    return this->locked([&] { return this->itemKind_; });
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
void CFilterRelatedActionBase<Derived, Shape>::commitLocal(bool forward)
{
    if (forward) {
        Shape::commitDo();
    } else {
        Shape::commitUndo();
    }
}

template <typename Derived, typename Shape>
void CFilterRelatedActionBase<Derived, Shape>::commitDo()
{
    commitLocal(true);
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
                commitLocal(false);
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
    commitLocal(false);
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

void CModifyFieldRangeItemAction::readyToSend(RequestDirection direction)
{
    if (!(direction == RequestDirection::forward ? element_ : oldElement_)) {
        // Nothing to put in: fail before anyone hears of a change.
        sa_error::ThrowErrorText(this->langId(), E_POINTER, nullptr, this->unit());
    }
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
void CFieldRangeItemActionT<Add>::readyToSend(RequestDirection direction)
{
    // The add step is this action's do when it adds, its undo when it removes.
    const bool addStep = (direction == RequestDirection::forward) == this->addFlag_;
    if (addStep && (!this->element_ || !this->controller()->GetFilter(this->filterKind_))) {
        // No item to add (never given one, or given none), or no filter to add it to: nobody is
        // told of an add that cannot happen.
        sa_error::ThrowErrorText(this->langId(), E_POINTER, nullptr, this->unit());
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
