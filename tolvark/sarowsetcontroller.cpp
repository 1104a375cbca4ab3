// CSARowsetController: the object, its properties, its events and the listeners.
#include "tolvark/sarowsetcontroller.h"

#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sabstr.h"
#include "tolvark/interfaces/DataDefController.h"
#include "tolvark/interfaces/DatabaseController.h"

namespace tolvark {

using namespace platform::com;

// Maps the names and dispatch ids that late-bound callers use to the member functions, so a new
// member of the interface needs an entry here before such a caller can reach it. Entries made with
// propertyGet have no setter, as with IsServerCacheFilled.
const DispatchTable<CSARowsetController>& CSARowsetController::dispatchTable()
{
    namespace id = dispid::rowset_controller;
    using C = CSARowsetController;
    // Built once, on the first call, and shared by every controller. The defaults fill trailing
    // parameters and the boolAt positions count from zero. For SaveToXML the five defaults cover
    // StartRow to WithSpecialFields, and position 7 is WithSpecialFields; for GetSearchResult
    // position 3 is RecursiveGroupSearch. A change to either signature has to be carried over to
    // these numbers.
    static const DispatchTable<C> table{
        method(u"GetRowset", id::GetRowset, &C::GetRowset),
        method(u"FetchRowsetBatchByRowN", id::FetchRowsetBatchByRowN, &C::FetchRowsetBatchByRowN),
        method(u"FindRowNByRecordKey", id::FindRowNByRecordKey, &C::FindRowNByRecordKey),
        method(u"GetSubTotallerNodes", id::GetSubTotallerNodes, &C::GetSubTotallerNodes),
        method(u"GetTotallerNode", id::GetTotallerNode, &C::GetTotallerNode),
        method(u"SetRowsetDirty", id::SetRowsetDirty, &C::SetRowsetDirty),
        method(u"SetTotallerDirty", id::SetTotallerDirty, &C::SetTotallerDirty),
        method(u"ClearClientCaches", id::ClearClientCaches, &C::ClearClientCaches),
        method(u"Refresh", id::Refresh, &C::Refresh),
        method(u"GetGroupPathDisplayText", id::GetGroupPathDisplayText, &C::GetGroupPathDisplayText),
        method(u"GetSQLStatement", id::GetSQLStatement, &C::GetSQLStatement),
        method(u"BrowseFieldValues", id::BrowseFieldValues, &C::BrowseFieldValues),
        method(u"BrowseTableValues", id::BrowseTableValues, &C::BrowseTableValues),
        method(u"GetSearchResult", id::GetSearchResult, &C::GetSearchResult, boolAt<3>),
        method(u"CanBrowseField", id::CanBrowseField, &C::CanBrowseField),
        method(u"SaveToXML", id::SaveToXML, &C::SaveToXML, defaults<0, 0, -1, -1, true>, boolAt<7>),
        property(u"RemoteAgent", id::RemoteAgent, &C::get_RemoteAgent, &C::put_RemoteAgent),
        method(u"Advise", id::Advise, &C::Advise),
        method(u"Unadvise", id::Unadvise, &C::Unadvise),
        property(u"RowsetBatchSize", id::RowsetBatchSize, &C::get_RowsetBatchSize, &C::put_RowsetBatchSize),
        property(u"MaxNumOfRecords", id::MaxNumOfRecords, &C::get_MaxNumOfRecords, &C::put_MaxNumOfRecords),
        property(u"DefaultNumOfBrowsingRecords", id::DefaultNumOfBrowsingRecords, &C::get_DefaultNumOfBrowsingRecords,
                 &C::put_DefaultNumOfBrowsingRecords),
        property(u"LocaleID", id::LocaleID, &C::get_LocaleID, &C::put_LocaleID),
        method(u"FillServerCache", id::FillServerCache, &C::FillServerCache),
        propertyGet(u"IsServerCacheFilled", id::IsServerCacheFilled, &C::get_IsServerCacheFilled),
        property(u"DataDefinition", id::DataDefinition, &C::get_DataDefinition, &C::put_DataDefinition),
        method(u"CreateCursor", id::CreateCursor, &C::CreateCursor, defaults<nullptr, 0>),
        method(u"PutSpecialFieldValue", id::PutSpecialFieldValue, &C::PutSpecialFieldValue),
        method(u"GetSpecialFieldValue", id::GetSpecialFieldValue, &C::GetSpecialFieldValue),
        property(u"NumOfCachedBatches", id::NumOfCachedBatches, &C::get_NumOfCachedBatches, &C::put_NumOfCachedBatches),
        method(u"GetFirstRecordKey", id::GetFirstRecordKey, &C::GetFirstRecordKey),
        property(u"RefreshOptions", id::RefreshOptions, &C::get_RefreshOptions, &C::put_RefreshOptions),
    };
    return table;
}

namespace {

// The data-definition events' item kinds the rowsets depend on.
constexpr LONG resultFieldKind = 1;
constexpr LONG groupKind = 2;
// A sort dirties the totallers only when it sorts on a group's condition field; see
// sortsOnGroupField.
constexpr LONG sortKind = 3;
constexpr LONG recordFilterKind = 4;
// Also the upper bound of the range test in OnDataDefChangedKind, so a kind added after this one
// must move that bound.
constexpr LONG groupFilterKind = 5;
// The database events' kinds that change what the server reads.
constexpr LONG connectionInfoKind = 1;
// Kind 2 lies between the two and is ignored by OnDatabaseChangedKind.
constexpr LONG tableLinkKind = 3;

// What a value kind that cannot be read reads as: no kind at all.
constexpr LONG unknownValueKind = 255;

// The handlers of the data-definition controller's changes: the change events only (the
// before-events are the data definition's own business).
const DispatchTable<CSARowsetController>& dataDefEventsTable()
{
    namespace id = dispid::datadef_controller_events;
    using C = CSARowsetController;
    // The handlers' parameters must match what the source raises: three for OnChanged, OnAdded and
    // OnRemoved, four for OnMoved, which carries both positions.
    static const DispatchTable<C> table{
        method(u"OnChanged", id::OnChanged, &C::OnDataDefChanged),
        method(u"OnAdded", id::OnAdded, &C::OnDataDefAdded),
        method(u"OnRemoved", id::OnRemoved, &C::OnDataDefRemoved),
        method(u"OnMoved", id::OnMoved, &C::OnDataDefMoved),
    };
    return table;
}

// The counterpart of dataDefEventsTable for the database controller. It has no entry for a move,
// and its handlers all end in OnDatabaseChangedKind.
const DispatchTable<CSARowsetController>& databaseEventsTable()
{
    namespace id = dispid::database_events;
    using C = CSARowsetController;
    static const DispatchTable<C> table{
        method(u"OnChanged", id::OnChanged, &C::OnDatabaseChanged),
        method(u"OnAdded", id::OnAdded, &C::OnDatabaseAdded),
        method(u"OnRemoved", id::OnRemoved, &C::OnDatabaseRemoved),
    };
    return table;
}

// Whether two fields are one: the same object, or the same name without regard to case.
bool sameField(sa::IPQXField* a, sa::IPQXField* b)
{
    // A missing field matches nothing, not even another missing one. sortsOnGroupField relies on
    // this for groups without a condition field.
    if (a == nullptr || b == nullptr) {
        return false;
    }
    // COM guarantees one IUnknown pointer per object, while pointers to its other interfaces may
    // differ. Comparing a and b directly could therefore miss that they are the same object.
    ComPtr<IUnknown> identityA;
    ComPtr<IUnknown> identityB;
    a->QueryInterface(IID_IUnknown, identityA.putVoid());
    b->QueryInterface(IID_IUnknown, identityB.putVoid());
    if (identityA && identityA == identityB) {
        return true;
    }
    ComBstr nameA;
    ComBstr nameB;
    // Names count only when both can be read and the first is not empty; otherwise two unnamed
    // fields would pass for one.
    if (FAILED(a->get_Name(nameA.receive())) || FAILED(b->get_Name(nameB.receive())) || nameA.view().empty()) {
        return false;
    }
    // The last argument ignores case, so "Region" and "REGION" are the same field.
    return SABstr::Equal(SABstr(nameA.view()), SABstr(nameB.view()), true);
}

}  // namespace

CSARowsetController::~CSARowsetController()
{
    // No handler may run on a controller that is going.
    sinks_.detach();
}

// Makes the helper objects the other members use without testing for them. They are created here
// and not in the constructor because creation can fail, and the failure has to reach the creator
// as an HRESULT.
HRESULT CSARowsetController::finalConstruct() noexcept
{
    // The base part comes first; if it fails, none of the helper objects is made.
    if (HRESULT hr = constructObject(controllingUnknown()); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        groupPath_ = createModelObject<sa::IPQXGroupPath>(CLSID_GroupPath, u"GroupPath", unitName);
        placeholder_ = createModelObject<sa::IPQXRecordBatch>(CLSID_RecordBatch, u"RecordBatch", unitName);
        // The key -1 marks the batch as the placeholder. The one object stands in for every batch
        // not yet fetched, so writing to it would show in all of those places at once.
        call([&] { return placeholder_->put_FirstRecordKey(-1); });
        recordKeyField_ = createModelObject<sa::IPQXSpecialField>(CLSID_SpecialField, u"SpecialField", unitName);
        // This field is appended to the metadata of rowset requests, which is what makes a
        // record's last value its key.
        call([&] { return recordKeyField_->put_SpecialFieldType(sa::special_field::recordKey); });
        secondSpecialField_ = createModelObject<sa::IPQXSpecialField>(CLSID_SpecialField, u"SpecialField", unitName);
        call([&] { return secondSpecialField_->put_SpecialFieldType(1); });
        return S_OK;
    });
}

// ---- Cache status ----

HRESULT CSARowsetController::SetRowsetDirty(sa::IPQXGroupPath* GroupPath)
{
    return lockFreeFrame([&] {
        fireCacheStatusChanged(cache_status::rowsetDirty, GroupPath);
        return S_OK;
    });
}

HRESULT CSARowsetController::SetTotallerDirty(sa::IPQXGroupPath* GroupPath)
{
    return lockFreeFrame([&] {
        fireCacheStatusChanged(cache_status::totallerDirty, GroupPath);
        return S_OK;
    });
}

// Drops what the controller itself keeps, the totaller tree and the browsed values, between a
// changing and a changed event. The special-field values and the scalar properties stay.
HRESULT CSARowsetController::ClearClientCaches()
{
    return lockFreeFrame([&] {
        fireCacheStatusChanging(cache_status::clientSideClear, nullptr);
        // Takes over the old root inside the lock so that its last reference can go outside it.
        // Releasing a tree may run other objects' code, which must not happen while the lock is
        // held.
        ComPtr<sa::IPQXTotallerNode> dropped;
        locked([&] {
            dropped.swap(root_);
            store_.Reset();  // the store's lock nests inside the controller's
        });
        dropped.reset();  // released with no lock held
        fireCacheStatusChanged(cache_status::clientSideClear, nullptr);
        return S_OK;
    });
}

// ---- Browsing: which fields ----

HRESULT CSARowsetController::CanBrowseField(sa::IPQXField* Field, VARIANT_BOOL* CanBrowse)
{
    // Both arguments are tested before the result is written, so a call without a field leaves
    // CanBrowse untouched.
    if (Field == nullptr) {
        return reportError(E_INVALIDARG);
    }
    if (HRESULT hr = checkPointer(CanBrowse); FAILED(hr)) {
        return hr;
    }
    *CanBrowse = VARIANT_FALSE;
    return lockFreeFrame([&] {
        ComPtr<sa::IPQXDatabaseField> field;
        // Only a database field can be browsed. Any other kind of field leaves the pointer null,
        // and the answer is then no.
        Field->QueryInterface(sa::IPQXDatabaseField::iid, field.putVoid());
        LONG kind = unknownValueKind;
        // The kind is set again after a failure because the failed call may have written to it.
        if (field && FAILED(field->get_ValueKind(&kind))) {
            kind = unknownValueKind;
        }
        const bool browsable = field && fieldutil::CheckValueKind(kind) != 0;
        *CanBrowse = browsable ? VARIANT_TRUE : VARIANT_FALSE;
        // A field that cannot be browsed is an answer and not an error: the caller gets S_FALSE
        // together with VARIANT_FALSE.
        return browsable ? S_OK : S_FALSE;
    });
}

// ---- Properties ----

HRESULT CSARowsetController::get_RemoteAgent(IUnknown** agent)
{
    // The reference is detached into the caller's pointer, so the caller owns it and has to
    // release it.
    if (HRESULT hr = checkPointer(agent); FAILED(hr)) {
        return hr;
    }
    *agent = static_cast<ISARemoteAgent*>(server_.remoteAgent().detach());
    return S_OK;
}

HRESULT CSARowsetController::put_RemoteAgent(IUnknown* agent)
{
    server_.putRemoteAgent(agent);
    return S_OK;
}

HRESULT CSARowsetController::get_RowsetBatchSize(LONG* size)
{
    if (HRESULT hr = checkPointer(size); FAILED(hr)) {
        return hr;
    }
    *size = locked([&] { return rowsetBatchSize_; });
    return S_OK;
}

HRESULT CSARowsetController::put_RowsetBatchSize(LONG size)
{
    // Taken as it is: 0 or less asks the server for one batch holding every record.
    locked([&] { rowsetBatchSize_ = size; });
    return S_OK;
}

HRESULT CSARowsetController::get_MaxNumOfRecords(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    *count = locked([&] { return maxNumOfRecords_; });
    return S_OK;
}

HRESULT CSARowsetController::put_MaxNumOfRecords(LONG count)
{
    // Taken without a range check; -1 is the value a new controller starts with.
    locked([&] { maxNumOfRecords_ = count; });
    return S_OK;
}

HRESULT CSARowsetController::get_DefaultNumOfBrowsingRecords(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    *count = locked([&] { return defaultNumOfBrowsingRecords_; });
    return S_OK;
}

HRESULT CSARowsetController::put_DefaultNumOfBrowsingRecords(LONG count)
{
    // The browse store's batch size is this limit: a store of no rows would hold no value at all.
    if (count < 1) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        // Comparing, resizing the store and recording the limit happen under one lock, so no other
        // thread can see a limit that differs from the store's batch size.
        const HRESULT hr = locked([&] {
            // Setting the same limit again leaves the store and the values it holds alone.
            if (count == defaultNumOfBrowsingRecords_) {
                return S_OK;
            }
            // The store's lock nests inside the controller's. A store that cannot take the new
            // size keeps its old rows, so the old limit stays with them.
            const HRESULT resized = store_.SetBatchSize(count);
            if (SUCCEEDED(resized)) {
                defaultNumOfBrowsingRecords_ = count;
            }
            return resized;
        });
        if (FAILED(hr)) {
            // The store's own error is still the thread's: it is chained here.
            sa_error::RethrowWithLocation(unitName, sa_error::ComErrorFromHResult(hr));
        }
        return S_OK;
    });
}

HRESULT CSARowsetController::get_LocaleID(LONG* localeId)
{
    if (HRESULT hr = checkPointer(localeId); FAILED(hr)) {
        return hr;
    }
    *localeId = static_cast<LONG>(LocaleID.load());
    return S_OK;
}

HRESULT CSARowsetController::put_LocaleID(LONG localeId)
{
    // The cast to the unsigned LCID is undone by the one in get_LocaleID, so a client reads back
    // the number it put.
    locked([&] { LocaleID = static_cast<LCID>(localeId); });
    return S_OK;
}

HRESULT CSARowsetController::get_DataDefinition(sa::IPQXDataDefinition** definition)
{
    if (definition == nullptr) {
        return E_POINTER;
    }
    // Under the lock like every reference the controller holds: a put on another thread may be
    // releasing the old one.
    *definition = locked([&] { return dataDefinition_; }).detach();
    return S_OK;
}

HRESULT CSARowsetController::put_DataDefinition(sa::IPQXDataDefinition* definition)
{
    // Holds a reference of its own on the new definition. After the swap it holds the old one,
    // which goes when the function returns. A null definition clears the property, and
    // sortsOnGroupField then treats every sort as touching the groups.
    ComPtr<sa::IPQXDataDefinition> held(definition);
    locked([&] { dataDefinition_.swap(held); });
    return S_OK;  // the old one is released with no lock held
}

HRESULT CSARowsetController::PutSpecialFieldValue(LONG atype, VARIANT val)
{
    // Copied before the lock is taken, as copying a variant can allocate memory or call into an
    // object it holds.
    ComVariant copy;
    if (const HRESULT hr = copy.copyFrom(val); FAILED(hr)) {
        // The failure is what the kind holds then, so that a reader sees why its value is missing.
        copy.clear();
        // If the copy fails with E_OUTOFMEMORY, the entry becomes a VT_ERROR variant with that
        // code. The put still returns S_OK, and a later GetSpecialFieldValue succeeds and hands
        // out the error value.
        copy.receive()->vt = VT_ERROR;
        copy.receive()->scode = hr;
    }
    // A second put for the same kind replaces the first value.
    locked([&] { specialValues_.insert_or_assign(atype, std::move(copy)); });
    return S_OK;
}

HRESULT CSARowsetController::GetSpecialFieldValue(LONG atype, VARIANT* val)
{
    if (val == nullptr) {
        return E_POINTER;
    }
    // Initialises without clearing, so the caller's variant must not own anything on entry. It is
    // VT_EMPTY if the kind turns out to be unknown.
    VariantInit(val);
    ComVariant copy;
    const bool found = locked([&] {
        const auto entry = specialValues_.find(atype);
        if (entry == specialValues_.end()) {
            return false;
        }
        copy = entry->second;
        return true;
    });
    // A kind that was never put is an error, which sets it apart from one that was put as an empty
    // variant.
    if (!found) {
        return E_INVALIDARG;
    }
    // Hands the copy over without copying again; the caller has to clear it.
    copy.detach(val);
    return S_OK;
}

HRESULT CSARowsetController::put_NumOfCachedBatches(LONG count)
{
    // Every count below 1 is stored as -1, the initial value: 3 stays 3, while 0 and -5 both read
    // back as -1.
    locked([&] { numOfCachedBatches_ = count > 0 ? count : -1; });
    return S_OK;
}

HRESULT CSARowsetController::get_NumOfCachedBatches(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = locked([&] { return numOfCachedBatches_; });
    return S_OK;
}

HRESULT CSARowsetController::put_RefreshOptions(LONG options)
{
    locked([&] { refreshOptions_ = options; });
    return S_OK;
}

HRESULT CSARowsetController::get_RefreshOptions(LONG* options)
{
    if (HRESULT hr = checkPointer(options); FAILED(hr)) {
        return hr;
    }
    *options = locked([&] { return refreshOptions_; });
    return S_OK;
}

// ---- Listening ----

HRESULT CSARowsetController::Advise(IUnknown* pUnk)
{
    // Each interface the object offers is listened to; one it lacks leaves the connection another
    // object made (a client advises its data-definition controller and its database controller in
    // turn). A refused connection is no failure of the client's call.
    if (sinks_.offers(pUnk, DIID__IPQXDataDefControllerEvents)) {
        // Each connection has its own try block, so a refusal by the data-definition events does
        // not keep the database events from being tried.
        try {
            sinks_.advise(pUnk, DIID__IPQXDataDefControllerEvents, dataDefEventsTable());
        } catch (const _com_error&) {
        }
    }
    if (sinks_.offers(pUnk, DIID__IPQXDatabaseControllerEvents)) {
        try {
            sinks_.advise(pUnk, DIID__IPQXDatabaseControllerEvents, databaseEventsTable());
        } catch (const _com_error&) {
        }
    }
    return S_OK;
}

HRESULT CSARowsetController::Unadvise(IUnknown* pUnk)
{
    // Both interfaces are tried whatever the object offers, and the client gets S_OK either way.
    sinks_.unadvise(DIID__IPQXDataDefControllerEvents, pUnk);
    sinks_.unadvise(DIID__IPQXDatabaseControllerEvents, pUnk);
    return S_OK;
}

// Every change event of a neighbour comes down to its kind: the index and the positions of a move
// do not matter to what goes dirty.
HRESULT CSARowsetController::OnDataDefChanged(LONG kind, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDataDefChangedKind, kind, object);
}

HRESULT CSARowsetController::OnDataDefAdded(LONG kind, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDataDefChangedKind, kind, object);
}

HRESULT CSARowsetController::OnDataDefRemoved(LONG kind, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDataDefChangedKind, kind, object);
}

HRESULT CSARowsetController::OnDataDefMoved(LONG kind, LONG, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDataDefChangedKind, kind, object);
}

HRESULT CSARowsetController::OnDatabaseChanged(LONG kind, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDatabaseChangedKind, kind, object);
}

HRESULT CSARowsetController::OnDatabaseAdded(LONG kind, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDatabaseChangedKind, kind, object);
}

HRESULT CSARowsetController::OnDatabaseRemoved(LONG kind, LONG, IDispatch* object)
{
    return onNeighbourChange(&CSARowsetController::OnDatabaseChangedKind, kind, object);
}

// The common way in for all the listeners' handlers. The bodies throw, and the frame keeps an
// exception from passing into the source that raised the event.
HRESULT CSARowsetController::onNeighbourChange(void (CSARowsetController::*body)(LONG, IDispatch*), LONG kind,
                                               IDispatch* object)
{
    return lockFreeFrame([&] {
        (this->*body)(kind, object);
        return S_OK;
    });
}

void CSARowsetController::OnDataDefChangedKind(LONG kind, IDispatch* object)
{
    // Relies on the kinds being the unbroken run from 1 to 5; 0 or 6 fires nothing.
    if (kind < resultFieldKind || kind > groupFilterKind) {
        return;
    }
    fireCacheStatusChanged(cache_status::rowsetDirty, nullptr);
    // Every kind accepted above dirties the rowsets; the totallers follow for some. Kind 2 or 4
    // fires both events, kind 1 or 5 only the first, and kind 3 depends on the field sorted on.
    bool totallers = kind == groupKind || kind == recordFilterKind;
    if (kind == sortKind) {
        totallers = sortsOnGroupField(object);
    }
    if (totallers) {
        fireCacheStatusChanged(cache_status::totallerDirty, nullptr);
    }
}

void CSARowsetController::OnDatabaseChangedKind(LONG kind, IDispatch*)
{
    if (kind != connectionInfoKind && kind != tableLinkKind) {
        return;
    }
    // Both go dirty whatever the object is, since a new connection or table link can change any
    // record the server reads.
    fireCacheStatusChanged(cache_status::rowsetDirty, nullptr);
    fireCacheStatusChanged(cache_status::totallerDirty, nullptr);
}

bool CSARowsetController::sortsOnGroupField(IDispatch* object)
{
    // Without a data definition the groups are unknown: the totallers may have changed.
    const ComPtr<sa::IPQXDataDefinition> definition = locked([&] { return dataDefinition_; });
    if (!definition) {
        return true;
    }
    ComPtr<sa::IPQXSort> sort;
    if (object != nullptr) {
        object->QueryInterface(sa::IPQXSort::iid, sort.putVoid());
    }
    // An event without an object, or with one that is no sort, counts as not touching the groups,
    // so the totallers stay as they are.
    if (!sort) {
        return false;
    }
    ComPtr<sa::IPQXField> sorted;
    call([&] { return sort->get_SortField(sorted.put()); });
    ComPtr<sa::IPQXGroups> groups;
    call([&] { return definition->get_Groups(groups.put()); });
    // Items are numbered from zero. The first group whose condition field matches ends the search;
    // with groups on Country and City, a sort on City is found at index 1.
    for (LONG i = 0, count = countOf(groups, unitName); i < count; ++i) {
        ComPtr<sa::IPQXGroup> group;
        call([&] { return groups->get_Item(i, group.put()); });
        ComPtr<sa::IPQXField> condition;
        // A null group leaves the condition null, which sameField never matches, so the loop goes
        // on to the next group.
        if (group) {
            call([&] { return group->get_ConditionField(condition.put()); });
        }
        if (sameField(condition.get(), sorted.get())) {
            return true;
        }
    }
    return false;
}

}  // namespace tolvark
