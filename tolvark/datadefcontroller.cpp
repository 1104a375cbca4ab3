// The data-definition controller: its dispatch table, the held references, transactions, the
// events its actions fire, the submit and send every change goes through, and the bulk emptying and
// filling of the data definition (ResetData, UpdateData).
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

#include <type_traits>

#include "platform/com/UndoInterfaces.h"
#include "shared/lib/submitaction.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/action_datadef_filter.h"
#include "tolvark/datadefcontrollertables.h"
#include "tolvark/filtercontroller.h"
#include "tolvark/formulafieldcontroller.h"
#include "tolvark/groupcontroller.h"
#include "tolvark/parameterfieldcontroller.h"
#include "tolvark/resultfieldcontroller.h"
#include "tolvark/sortcontroller.h"
#include "tolvark/summaryfieldcontroller.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComPtr;

constexpr UINT definitionNotEmptyMessage = 16953;

}  // namespace

const platform::com::DispatchTable<CDataDefController>& CDataDefController::dispatchTable()
{
    static const platform::com::DispatchTable<CDataDefController> table = dataDefControllerTable<CDataDefController>();
    return table;
}

ComPtr<CDataDefController> CDataDefController::createContained()
{
    ComPtr<IPQXDataDefController> made;
    const HRESULT hr = Create(nullptr, IPQXDataDefController::iid, made.putVoid());
    if (FAILED(hr) || !made) {
        throw _com_error(FAILED(hr) ? hr : E_NOINTERFACE);
    }
    ComPtr<CDataDefController> controller(static_cast<CDataDefController*>(made.get()));
    controller->contained_.store(true);
    return controller;
}

// ---- The held references ----

HRESULT CDataDefController::get_DataDefinition(sa::IPQXDataDefinition** definition)
{
    if (HRESULT hr = checkPointer(definition); FAILED(hr)) {
        return hr;
    }
    *definition = locked([&] { return dataDefinition_; }).detach();
    return S_OK;
}

HRESULT CDataDefController::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    return lockFreeFrame([&] {
        // Taken as it is; a value that is no data definition leaves none, as null does.
        ComPtr<sa::IPQXDataDefinition> held;
        if (definition != nullptr) {
            definition->QueryInterface(sa::IPQXDataDefinition::iid, held.putVoid());
        }
        locked([&] { dataDefinition_.swap(held); });
        return S_OK;
    });
}

HRESULT CDataDefController::get_Database(sa::IPQXDatabase** database)
{
    if (HRESULT hr = checkPointer(database); FAILED(hr)) {
        return hr;
    }
    *database = locked([&] { return database_; }).detach();
    return S_OK;
}

HRESULT CDataDefController::put_Database(sa::IPQXDatabase* database)
{
    return lockFreeFrame([&] {
        ComPtr<sa::IPQXDatabase> held;
        if (database != nullptr) {
            database->QueryInterface(sa::IPQXDatabase::iid, held.putVoid());
        }
        locked([&] { database_.swap(held); });
        return S_OK;
    });
}

LCID CDataDefController::localeId()
{
    return locked([&] { return LocaleID; });
}

void CDataDefController::fail(HRESULT hr, UINT messageId, std::source_location where)
{
    sa_error::ThrowErrorId(langId(), hr, messageId, unitName, nullptr, where);
}

// ---- Transactions ----

HRESULT CDataDefController::BeginTransaction()
{
    return lockFreeFrame([&] { return runTransaction(true, dispid::datadef_controller_events::OnBeginTransaction); });
}

HRESULT CDataDefController::EndTransaction()
{
    return lockFreeFrame([&] { return runTransaction(false, dispid::datadef_controller_events::OnEndTransaction); });
}

// ---- The sub-controllers ----

CDataDefController::CDataDefController() = default;

CDataDefController::~CDataDefController()
{
    // Before anything goes: no event may reach a handler of a controller being taken apart.
    sinks_.detach();
    // No client holds a sub-controller now: each of their references was one of ours too.
    resultFieldController_.reset();
    summaryFieldController_.reset();
    groupController_.reset();
    sortController_.reset();
    formulaFieldController_.reset();
    parameterFieldController_.reset();
    recordFilterController_.reset();
    groupFilterController_.reset();
}

template <typename Facade, typename I, typename... FilterKind>
HRESULT CDataDefController::handOutSubController(ControllerObjectPtr<Facade>& slot, I** controller,
                                                 FilterKind... filterKind)
{
    if (HRESULT hr = checkPointer(controller); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        CControllerObject<Facade>& made = *locked([&] {
            if (!slot) {
                slot = makeControllerObject<Facade>(this);
            }
            return slot.get();
        });
        (made.setFilterKind(filterKind), ...);
        // The client's reference is one of the sub-controller's own.
        return made.QueryInterface(platform::com::iidOf<I>(), reinterpret_cast<void**>(controller));
    });
}

HRESULT CDataDefController::get_ResultFieldController(IPQXResultFieldController** controller)
{
    return handOutSubController(resultFieldController_, controller);
}

HRESULT CDataDefController::get_SummaryFieldController(IPQXSummaryFieldController** controller)
{
    return handOutSubController(summaryFieldController_, controller);
}

HRESULT CDataDefController::get_GroupController(IPQXGroupController** controller)
{
    return handOutSubController(groupController_, controller);
}

HRESULT CDataDefController::get_SortController(IPQXSortController** controller)
{
    return handOutSubController(sortController_, controller);
}

HRESULT CDataDefController::get_FormulaFieldController(IPQXFormulaFieldController** controller)
{
    return handOutSubController(formulaFieldController_, controller);
}

HRESULT CDataDefController::get_ParameterFieldController(IPQXParameterFieldController** controller)
{
    return handOutSubController(parameterFieldController_, controller);
}

HRESULT CDataDefController::get_RecordFilterController(IPQXFilterController** controller)
{
    return handOutSubController(recordFilterController_, controller, filter_kind::record);
}

HRESULT CDataDefController::get_GroupFilterController(IPQXFilterController** controller)
{
    return handOutSubController(groupFilterController_, controller, filter_kind::group);
}

// ---- Events ----

platform::com::VetoResult CDataDefController::fireAdding(LONG kind, LONG index, IDispatch* element)
{
    return fireBefore(dispid::datadef_controller_events::OnAdding, kind, index, element);
}

platform::com::VetoResult CDataDefController::fireRemoving(LONG kind, LONG index, IDispatch* element)
{
    return fireBefore(dispid::datadef_controller_events::OnRemoving, kind, index, element);
}

platform::com::VetoResult CDataDefController::fireChanging(LONG kind, LONG index, IDispatch* element)
{
    return fireBefore(dispid::datadef_controller_events::OnChanging, kind, index, element);
}

platform::com::VetoResult CDataDefController::fireMoving(LONG kind, LONG from, LONG to, IDispatch* element)
{
    return fireBefore(dispid::datadef_controller_events::OnMoving, kind, from, to, element);
}

void CDataDefController::fireMoved(LONG kind, LONG from, LONG to, IDispatch* element)
{
    checkFired(fire(dispid::datadef_controller_events::OnMoved, kind, from, to, element));
}

void CDataDefController::notifyAdded(LONG kind, LONG index, IDispatch* element)
{
    markModified();
    checkFired(fire(dispid::datadef_controller_events::OnAdded, kind, index, element));
}

void CDataDefController::notifyRemoved(LONG kind, LONG index, IDispatch* element)
{
    markModified();
    checkFired(fire(dispid::datadef_controller_events::OnRemoved, kind, index, element));
}

void CDataDefController::notifyChanged(LONG kind, LONG index, IDispatch* element)
{
    // New current values are what a client answers a prompt with, not a change of the report.
    if (kind != datadef_type::parameterFieldCurrentValues) {
        markModified();
    }
    checkFired(fire(dispid::datadef_controller_events::OnChanged, kind, index, element));
}

bool CDataDefController::modified() const
{
    return modified_.load(std::memory_order_relaxed);
}

void CDataDefController::markModified() noexcept
{
    modified_.store(true, std::memory_order_relaxed);
}

// ---- Submit and send ----

void CDataDefController::SubmitAction(IUnknown* action, bool clientOnly)
{
    if (action == nullptr) {
        raise(E_POINTER, 0);
    }
    requireAgentUnless(clientOnly);
    submit(action, SubmitOptions{.clientOnly = clientOnly});
}

ComPtr<IPQXResultInfo> CDataDefController::SendRequest(LONG id, LONG flags, IUnknown* request)
{
    return sendRequest(id, flags, request);
}

// ---- Emptying and filling the data definition ----

HRESULT CDataDefController::ResetData(VARIANT_BOOL bClientOnly)
{
    return lockFreeFrame([&] {
        resetData(bClientOnly != VARIANT_FALSE);
        return S_OK;
    });
}

void CDataDefController::resetData(bool clientOnly)
{
    const ComPtr<sa::IPQXDataDefinition> held = locked([&] { return dataDefinition_; });
    if (!held) {
        return;
    }
    requireAgentUnless(clientOnly);
    const LCID lcid = localeId();
    // Every item gets an action of its own, made just before its submission: a unit filed per item
    // must undo that item, and a filter action takes the text its predecessor left as its before.
    for (const LONG filterKind : {filter_kind::group, filter_kind::record}) {
        if (!GetFilter(filterKind)) {
            continue;
        }
        for (LONG i = countOf(filterItems(filterKind), CDataDefController::unitName) - 1; i >= 0; --i) {
            const ComPtr<CRemoveFieldRangeItemAction> action = newRemoveFieldRangeItemAction(*this, lcid);
            call([&] { return action->InitForFilterItem(filterKind, GetFilter(filterKind).get()); });
            call([&] { return action->SetRemoveTarget(i); });
            SubmitAction(unitOf(action), clientOnly);
        }
    }
    // The kinds go in the reverse of UpdateData's order, so that undone one by one they come back
    // in its order: a group before the summaries of it, the result fields before the sorts on them.
    removeEach(newRemoveSortAction, clientOnly, lcid);
    removeEach(newRemoveResultFieldAction, clientOnly, lcid);
    removeEach(newRemoveGroupAction, clientOnly, lcid);
    removeEach(newRemoveFormulaFieldAction, clientOnly, lcid);
    removeEach(newRemoveParameterFieldAction, clientOnly, lcid);
}

HRESULT CDataDefController::UpdateData(sa::IPQXDataDefinition* DataDefinition, VARIANT_BOOL bClientOnly)
{
    if (DataDefinition == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        updateData(DataDefinition, bClientOnly != VARIANT_FALSE);
        return S_OK;
    });
}

namespace {

// The source's collection of each kind (null when it has none).
template <typename Collection>
ComPtr<Collection> sourceCollection(sa::IPQXDataDefinition& source,
                                    HRESULT (sa::IPQXDataDefinition::*getter)(Collection**))
{
    ComPtr<Collection> collection;
    ThrowIfFailed(CDataDefController::unitName, (source.*getter)(collection.put()));
    return collection;
}

template <typename Collection, typename Item>
Item* itemTypeOf(HRESULT (Collection::*)(LONG, Item**));

// What a collection's get_Item gives.
template <typename Collection>
using ItemOf = std::remove_pointer_t<decltype(itemTypeOf(&Collection::get_Item))>;

}  // namespace

template <typename Action>
void CDataDefController::removeEach(ComPtr<Action> (*newRemove)(CDataDefController&, LCID), bool clientOnly, LCID lcid)
{
    const auto items = sourceCollection(*definition(), Action::Description::collection);
    for (LONG i = countOf(items, unitName) - 1; i >= 0; --i) {
        const ComPtr<Action> action = newRemove(*this, lcid);
        call([&] { return action->SetRemoveTarget(i); });
        SubmitAction(unitOf(action), clientOnly);
    }
}

template <typename Action>
void CDataDefController::addEach(sa::IPQXDataDefinition& source, ComPtr<Action> (*newAdd)(CDataDefController&, LCID),
                                 bool clientOnly, LCID lcid)
{
    using Items = typename Action::Description;
    using Element = typename Items::Element;
    const auto items = sourceCollection(source, Items::collection);
    if (!items) {
        return;
    }
    using Item = ItemOf<std::remove_reference_t<decltype(*items)>>;
    const LONG count = countOf(items, unitName);
    for (LONG i = 0; i < count; ++i) {
        ComPtr<Item> item;
        call([&] { return items->get_Item(i, item.put()); });
        // A collection of plain fields may hold a field of another kind: that one is added as none.
        ComPtr<Element> element;
        if constexpr (std::is_same_v<Item, Element>) {
            element = std::move(item);
        } else {
            element = as<Element>(item.get());
        }
        const ComPtr<Action> action = newAdd(*this, lcid);
        call([&] { return action->SetAddTarget(Items::fillAppends ? -1 : i, element.get()); });
        SubmitAction(unitOf(action), clientOnly);
    }
}

void CDataDefController::updateData(sa::IPQXDataDefinition* source, bool clientOnly)
{
    requireAgentUnless(clientOnly);
    if (!locked([&] { return dataDefinition_; })) {
        ComPtr<sa::IPQXDataDefinition> made =
            createModelObject<sa::IPQXDataDefinition>(CLSID_DataDefinition, u"DataDefinition", unitName);
        // Two first writers may both have made one: the first kept stays.
        locked([&] {
            if (!dataDefinition_) {
                dataDefinition_ = made;
            }
        });
    }

    // Only the parameter fields may be there already (a report's own prompts): the new ones follow
    // them. Anything else would mix two definitions.
    const auto filterCount = [&](LONG filterKind) {
        return GetFilter(filterKind) ? countOf(filterItems(filterKind), CDataDefController::unitName) : 0;
    };
    if (countOf(formulaFields(), CDataDefController::unitName) > 0 ||
        countOf(resultFields(), CDataDefController::unitName) > 0 ||
        countOf(sorts(), CDataDefController::unitName) > 0 || countOf(groups(), CDataDefController::unitName) > 0 ||
        filterCount(filter_kind::record) > 0 || filterCount(filter_kind::group) > 0) {
        fail(qxErrInternal, definitionNotEmptyMessage);
    }

    const LCID lcid = localeId();
    // Each item gets an action of its own, made and set up just before its submission.
    addEach(*source, newAddParameterFieldAction, clientOnly, lcid);
    addEach(*source, newAddFormulaFieldAction, clientOnly, lcid);
    addEach(*source, newAddGroupAction, clientOnly, lcid);
    addEach(*source, newAddResultFieldAction, clientOnly, lcid);
    addEach(*source, newAddSortAction, clientOnly, lcid);
    for (const LONG filterKind : {filter_kind::record, filter_kind::group}) {
        ComPtr<sa::IPQXFilter> sourceFilter;
        call([&] {
            return filterKind == filter_kind::record ? source->get_RecordFilter(sourceFilter.put())
                                                     : source->get_GroupFilter(sourceFilter.put());
        });
        ComPtr<sa::IPQXFilterItems> items;
        if (sourceFilter) {
            call([&] { return sourceFilter->get_Items(items.put()); });
        }
        const LONG count = countOf(items, CDataDefController::unitName);
        if (count == 0) {
            continue;
        }
        if (!GetFilter(filterKind)) {
            // A new definition may come without filters: the items need one to land in, and an
            // empty filter says nothing the server would have to be told.
            const ComPtr<sa::IPQXFilter> empty = createModelObject<sa::IPQXFilter>(CLSID_Filter, u"Filter", unitName);
            const ComPtr<sa::IPQXDataDefinition> target = definition();
            call([&] {
                return filterKind == filter_kind::record ? target->put_RecordFilter(empty.get())
                                                         : target->put_GroupFilter(empty.get());
            });
        }
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXFilterItem> item;
            call([&] { return items->get_Item(i, item.put()); });
            const ComPtr<CAddFieldRangeItemAction> action = newAddFieldRangeItemAction(*this, lcid);
            call([&] { return action->InitForFilterItem(filterKind, GetFilter(filterKind).get()); });
            call([&] { return action->SetAddTarget(i, item.get()); });
            SubmitAction(unitOf(action), clientOnly);
        }
    }
}

}  // namespace tolvark
