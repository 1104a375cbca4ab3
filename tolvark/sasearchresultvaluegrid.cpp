// The search result value grid: its properties, the search and batch fetches behind Refresh and
// cell reads, and the listener store.
#include "tolvark/sasearchresultvaluegrid.h"

#include <algorithm>
#include <new>
#include <utility>

#include "shared/lib/processingcursor.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

// The caller's reference is taken outside the lock. The getters pass in a copied pointer made
// under the lock, and that copy keeps the object alive until copyTo has run, even if a setter
// replaces the field meanwhile.
template <typename I>
HRESULT handOut(const ComPtr<I>& held, I** out)
{
    *out = nullptr;
    return held.copyTo(out);
}

// The busy flag for as long as Refresh runs, whichever way it ends.
class BusyScope {
public:
    explicit BusyScope(std::atomic<bool>& busy) noexcept : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    // A copy would clear the flag in its own destructor while the first scope is still running.
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    std::atomic<bool>& busy_;
};

}  // namespace

const platform::com::DispatchTable<CSASearchResultValueGrid>& CSASearchResultValueGrid::dispatchTable()
{
    using platform::com::method;
    using platform::com::property;
    using G = CSASearchResultValueGrid;
    namespace id = dispid::search_grid;
    // Built once, on the first call, and shared by all instances.
    static const platform::com::DispatchTable<G> table{
        property(u"RowsetController", id::RowsetController, &G::get_RowsetController, &G::put_RowsetController),
        property(u"SearchGroupPath", id::SearchGroupPath, &G::get_SearchGroupPath, &G::put_SearchGroupPath),
        property(u"SearchFilter", id::SearchFilter, &G::get_SearchFilter, &G::put_SearchFilter),
        property(u"SearchFields", id::SearchFields, &G::get_SearchFields, &G::put_SearchFields),
        method(u"Clear", id::Clear, &G::Clear),
        property(u"LocaleID", id::LocaleID, &G::get_LocaleID, &G::put_LocaleID),
    };
    return table;
}

// ---- Properties ----

HRESULT CSASearchResultValueGrid::get_RowsetController(IPQXRowsetController** controller)
{
    if (HRESULT hr = checkPointer(controller); FAILED(hr)) {
        return hr;
    }
    return handOut(locked([&] { return rowsetController_; }), controller);
}

// Null is accepted and clears the controller. Rows already held and the search handle stay, so a
// new controller is searched at the next Refresh, but fetchBatch raises E_POINTER while none is
// set.
HRESULT CSASearchResultValueGrid::put_RowsetController(IPQXRowsetController* controller)
{
    locked([&] { rowsetController_ = ComPtr<IPQXRowsetController>(controller); });
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_SearchGroupPath(sa::IPQXGroupPath** path)
{
    if (HRESULT hr = checkPointer(path); FAILED(hr)) {
        return hr;
    }
    return handOut(locked([&] { return searchGroupPath_; }), path);
}

// Besides Refresh, fetchBatch reads the path, for the level it attaches the grid at; a null path
// gives level 0.
HRESULT CSASearchResultValueGrid::put_SearchGroupPath(sa::IPQXGroupPath* path)
{
    locked([&] { searchGroupPath_ = ComPtr<sa::IPQXGroupPath>(path); });
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_SearchFilter(sa::IPQXFilter** filter)
{
    if (HRESULT hr = checkPointer(filter); FAILED(hr)) {
        return hr;
    }
    return handOut(locked([&] { return searchFilter_; }), filter);
}

HRESULT CSASearchResultValueGrid::put_SearchFilter(sa::IPQXFilter* filter)
{
    locked([&] { searchFilter_ = ComPtr<sa::IPQXFilter>(filter); });
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_SearchFields(sa::IPQXFields** fields)
{
    if (HRESULT hr = checkPointer(fields); FAILED(hr)) {
        return hr;
    }
    return handOut(locked([&] { return searchFields_; }), fields);
}

// With null or an empty list here, Refresh empties the grid and succeeds without searching.
HRESULT CSASearchResultValueGrid::put_SearchFields(sa::IPQXFields* fields)
{
    locked([&] { searchFields_ = ComPtr<sa::IPQXFields>(fields); });
    return S_OK;
}

// Drops the rows and the search as well as what to search. The listeners and the locale stay. A
// Refresh after this raises E_POINTER until a controller is set again.
HRESULT CSASearchResultValueGrid::Clear()
{
    reset();
    locked([&] {
        rowsetController_.reset();
        searchGroupPath_.reset();
        searchFilter_.reset();
        searchFields_.reset();
    });
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_LocaleID(LONG* value)
{
    if (HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    *value = localeId();
    return S_OK;
}

HRESULT CSASearchResultValueGrid::put_LocaleID(LONG value)
{
    // The locale is held in two places: the one setLocaleId writes, which get_LocaleID answers
    // from, and the inherited LocaleID. Both must change together.
    setLocaleId(value);
    LocaleID = static_cast<LCID>(value);
    return S_OK;
}

// ---- The grid ----

HRESULT CSASearchResultValueGrid::get_RowCount(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    *count = RowCount();
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_ColumnCount(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    *count = ColumnCount();
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_ColumnHeading(LONG column, VARIANT* heading)
{
    if (HRESULT hr = checkPointer(heading); FAILED(hr)) {
        return hr;
    }
    // Emptied before the busy test, so a caller that gets S_FALSE still holds a valid, empty
    // variant.
    VariantInit(heading);
    if (busy_) {
        return S_FALSE;
    }
    return lockFreeFrame([&] {
        ColumnHeading(column, heading);
        return S_OK;
    });
}

HRESULT CSASearchResultValueGrid::get_Value(LONG row, LONG column, VARIANT* value)
{
    if (HRESULT hr = checkPointer(value); FAILED(hr)) {
        return hr;
    }
    VariantInit(value);
    if (busy_) {
        return S_FALSE;
    }
    // A row beyond those held can start a fetch, so a cell read may notify the fetch listeners and
    // may fail with the fetch's error.
    return lockFreeFrame([&] { return GetValue(row, column, value); });
}

// Zero counts as known: a search without matches ends with rowCount_ at 0, while -1 means more
// batches may come.
HRESULT CSASearchResultValueGrid::get_IsRowCountKnown(VARIANT_BOOL* known)
{
    if (HRESULT hr = checkPointer(known); FAILED(hr)) {
        return hr;
    }
    *known = rowCount_ >= 0 ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CSASearchResultValueGrid::get_MetaData(sa::IPQXRowsetMetaData** metaData)
{
    if (HRESULT hr = checkPointer(metaData); FAILED(hr)) {
        return hr;
    }
    // The parameter hides the method of the same name, hence this->.
    return handOut(this->metaData(), metaData);
}

HRESULT CSASearchResultValueGrid::Refresh()
{
    return lockFreeFrame([&] {
        // The local reference keeps the controller alive through the search, even if it is
        // replaced or cleared meanwhile. It is tested before reset, so a missing controller leaves
        // the old rows in place.
        const ComPtr<IPQXRowsetController> controller = locked([&] { return rowsetController_; });
        if (!controller) {
            raise(E_POINTER, 0);
        }
        // Set before the rows go, so that reads during the reset, the search and the first fetch
        // answer S_FALSE, including reads made by a listener from inside a notification.
        const BusyScope busy(busy_);
        reset();
        ComPtr<sa::IPQXGroupPath> path;
        ComPtr<sa::IPQXFilter> filter;
        ComPtr<sa::IPQXFields> fields;
        // Taken under one lock, so the search never mixes the path of one moment with the fields
        // of another.
        locked([&] {
            path = searchGroupPath_;
            filter = searchFilter_;
            fields = searchFields_;
        });
        LONG fieldCount = 0;
        if (fields) {
            call([&] { return fields->get_Count(&fieldCount); });
        }
        // Nothing to search for: the grid stays empty, no listener is told, and the row count
        // stays unknown.
        if (fieldCount < 1) {
            return S_OK;
        }
        listeners_.notify(&ISAValueGridListener::SearchStarting);
        ComPtr<IPQXRowsetSearchResult> handle;
        // The result is kept rather than raised at once, so that SearchDone follows SearchStarting
        // on failure too.
        const HRESULT searched =
            controller->GetSearchResult(path.get(), filter.get(), fields.get(), VARIANT_TRUE, handle.put());
        listeners_.notify(&ISAValueGridListener::SearchDone);
        if (FAILED(searched)) {
            sa_error::RethrowWithLocation(unitName, sa_error::ComErrorFromHResult(searched));
        }
        // Must be stored before fetchBatch, which takes the handle from this member.
        searchHandle_ = std::move(handle);
        // A first batch that does not come is Refresh's failure, as a later batch's is the read's:
        // a grid left empty without a word would pass for a search without matches.
        fetchBatch(true);
        return S_OK;
    });
}

void CSASearchResultValueGrid::reset() noexcept
{
    SARowset_ValueGrid::reset();
    searchHandle_.reset();
    // Back to unknown; a count left from the previous search would make fetchMore refuse to fetch
    // for the next one.
    rowCount_ = -1;
}

// The result tells whether further batches may follow, not whether this call brought rows. If the
// last batch brings the grid to 250 rows, rowCount_ goes from -1 to 250 and the answer is false;
// the next call returns false without fetching.
bool CSASearchResultValueGrid::fetchMore()
{
    if (rowCount_ >= 0) {
        return false;
    }
    fetchBatch(false);
    return rowCount_ < 0;
}

void CSASearchResultValueGrid::fetchBatch(bool first)
{
    ComPtr<IPQXRowsetController> controller;
    ComPtr<sa::IPQXGroupPath> path;
    locked([&] {
        controller = rowsetController_;
        path = searchGroupPath_;
    });
    // A local reference, so the handle outlives the calls below even if a listener calls Clear and
    // resets the member.
    const ComPtr<IPQXRowsetSearchResult> handle = searchHandle_;
    // Tested before FetchStarting, so a fetch that cannot begin is not announced and needs no
    // FetchDone.
    if (!controller || !handle) {
        sa_error::RethrowWithLocation(unitName, _com_error(E_POINTER));
    }
    listeners_.notify(&ISAValueGridListener::FetchStarting);
    try {
        // Lives for the try block alone, so it is gone before FetchDone is notified on either
        // path.
        const CProcessingCursor busyPointer;
        VARIANT_BOOL more = VARIANT_FALSE;
        call([&] { return handle->FetchNextBatch(&more); });
        ComPtr<sa::IPQXRowset> rowset;
        call([&] { return handle->get_Rowset(rowset.put()); });
        // The grid is attached by the first batch that comes.
        if (first || !attached()) {
            // Later batches skip this, as the grid already stands on the search's rowset. If the
            // first fetch failed, the handle is still held, and the next fetch that succeeds
            // attaches instead.
            LONG level = 0;
            if (path) {
                call([&] { return path->get_Level(&level); });
            }
            attach(level, rowset.get());
        }
        // After the attach, so that a search that ends with its first batch is counted on the
        // attached grid. From here on fetchMore stops fetching.
        if (more == VARIANT_FALSE) {
            rowCount_ = RowCount();
        }
    } catch (...) {
        listeners_.notify(&ISAValueGridListener::FetchDone);
        throw;
    }
    listeners_.notify(&ISAValueGridListener::FetchDone);
}

// ---- Listeners ----

HRESULT CSASearchResultValueGrid::AddListener(ISAValueGridListener* listener)
{
    return listeners_.add(listener);
}

HRESULT CSASearchResultValueGrid::RemoveListener(ISAValueGridListener* listener)
{
    return listeners_.remove(listener);
}

HRESULT CSASearchResultValueGrid::ListenerStore::add(ISAValueGridListener* listener)
{
    if (listener == nullptr) {
        return S_FALSE;
    }
    platform::com::CriticalSectionLock lock(section_);
    // Listeners are told apart by interface pointer. Null and duplicates answer S_FALSE and leave
    // the list unchanged, so one listener hears an event once.
    if (std::ranges::any_of(pending_, [&](const auto& held) { return held.get() == listener; })) {
        return S_FALSE;
    }
    try {
        pending_.emplace_back(listener);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    // Set after the list has really changed; notify copies pending_ again only when it finds this
    // flag.
    changed_.exchange(true);
    return S_OK;
}

HRESULT CSASearchResultValueGrid::ListenerStore::remove(ISAValueGridListener* listener)
{
    platform::com::CriticalSectionLock lock(section_);
    const auto found = std::ranges::find_if(pending_, [&](const auto& held) { return held.get() == listener; });
    if (listener == nullptr || found == pending_.end()) {
        return S_FALSE;
    }
    // A notification already under way still reaches the removed listener. If one listener removes
    // another during SearchStarting, the other may still hear that event but not SearchDone,
    // because the next notify copies the shortened list.
    pending_.erase(found);
    changed_.exchange(true);
    return S_OK;
}

// The listeners run on a copy taken under the lock, so one that adds or removes listeners, or
// another thread doing so, never changes the list being walked.
void CSASearchResultValueGrid::ListenerStore::notify(HRESULT (ISAValueGridListener::*event)())
{
    std::vector<ComPtr<ISAValueGridListener>> walk;
    {
        platform::com::CriticalSectionLock lock(section_);
        if (changed_.exchange(false)) {
            notifying_ = pending_;
        }
        walk = notifying_;
    }
    // Called with the store's lock released, and the references in walk keep a listener alive even
    // if it removes itself. What a listener returns is ignored, so a failing one does not stop the
    // rest.
    for (const ComPtr<ISAValueGridListener>& listener : walk) {
        (listener.get()->*event)();
    }
}

}  // namespace tolvark
