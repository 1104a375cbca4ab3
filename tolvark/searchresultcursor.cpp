// The search result cursor: its moves over a search that grows batch by batch, its set-up by the
// search controller and the special fields it makes sure of.
#include "tolvark/searchresultcursor.h"

#include <cstdint>

#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/throwiffailed.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

constexpr LONG specialFieldKind = 4;
// The special field every search record carries besides its key.
constexpr LONG searchSpecialType = 1;

// Copying adds a reference and detach() gives it to the caller, so the cursor keeps its own. An
// empty pointer is handed out as null with S_OK. The out pointer must have been checked before.
template <typename T>
HRESULT handOut(const ComPtr<T>& held, T** out)
{
    *out = ComPtr<T>(held).detach();
    return S_OK;
}

// The special-field type of field, -1 when it is not a special field.
LONG specialTypeOf(sa::IPQXField* field)
{
    // A field without the model interface, or one whose kind cannot be read, counts as an ordinary
    // field rather than an error. The -1 equals none of the types SetMetaData looks for.
    const auto modelField = ComPtr<sa::IPQXField>(field).as<sa::IPQXModelField>(sa::IPQXModelField::iid);
    LONG kind = -1;
    if (!modelField || FAILED(modelField->get_Kind(&kind)) || kind != specialFieldKind) {
        return -1;
    }
    const auto special = ComPtr<sa::IPQXField>(field).as<sa::IPQXSpecialField>(sa::IPQXSpecialField::iid);
    LONG type = -1;
    if (!special || FAILED(special->get_SpecialFieldType(&type))) {
        return -1;
    }
    return type;
}

}  // namespace

HRESULT CreateSearchResultCursor(IPQXSearchResultCursor** cursor) noexcept
{
    if (cursor == nullptr) {
        return E_POINTER;
    }
    *cursor = nullptr;
    return CSearchResultCursor::Create(nullptr, IPQXSearchResultCursor::iid, reinterpret_cast<void**>(cursor));
}

const platform::com::DispatchTable<CSearchResultCursor>& CSearchResultCursor::dispatchTable()
{
    using platform::com::boolValue;
    using platform::com::method;
    using platform::com::property;
    using C = CSearchResultCursor;
    static const platform::com::DispatchTable<C> table{
        property(u"CurrentRecord", 1, &C::get_CurrentRecord),
        method(u"MoveFirst", 2, &C::MoveFirst),
        method(u"MoveLast", 3, &C::MoveLast),
        method(u"MoveNext", 4, &C::MoveNext, boolValue),
        method(u"MovePrevious", 5, &C::MovePrevious, boolValue),
        method(u"MoveTo", 6, &C::MoveTo, platform::com::defaults<0>),
        property(u"Bookmark", 7, &C::get_Bookmark),
        method(u"MoveToBookmark", 8, &C::MoveToBookmark),
        property(u"RowCount", 9, &C::get_RowCount),
        property(u"IsRowCountKnown", 10, &C::get_IsRowCountKnown, boolValue),
        property(u"CurrentRowNumber", 11, &C::get_CurrentRowNumber),
        property(u"IsEOF", 12, &C::get_IsEOF, boolValue),
        property(u"Rowset", 30, &C::get_Rowset),
        property(u"MetaData", 31, &C::get_MetaData),
    };
    return table;
}

CSearchResultCursor::CSearchResultCursor() = default;

CSearchResultCursor::~CSearchResultCursor()
{
    // Runs before any member is destroyed, so the window lets go of its rowset while the search
    // and the controller still stand.
    window_.detach();
}

// ---- The search and its window ----

void CSearchResultCursor::requeryIfPending()
{
    if (!requeryPending_) {
        return;
    }
    // Thrown before anything is reset: the window stays as it was and the search stays pending
    // until a controller is set.
    if (!controller_) {
        throw _com_error(E_POINTER);
    }
    // While the controller is asked the cursor shows an empty search, never the old one.
    window_.detach();
    // The count of 0 is marked as known, and moveToRow gives up while search_ is null, so a call
    // arriving during the request finds a finished, empty search.
    window_.setRowCount(0, true);
    search_.reset();
    rowsetBatchSize_ = 0;
    // Without metadata the fields stay null, and the controller is asked with a null collection.
    ComPtr<sa::IPQXFields> fields;
    if (workingMetaData_) {
        call([&] { return workingMetaData_->get_Fields(fields.put()); });
    }
    ComPtr<IPQXRowsetSearchResult> search;
    ThrowIfFailed(unitName, controller_->GetSearchResult(groupPath_.get(), filter_.get(), fields.get(),
                                                         recursive_ ? VARIANT_TRUE : VARIANT_FALSE, search.put()));
    // Cleared only once the controller has answered, but before the first move: if fetching the
    // first batch fails, the next call does not ask for the whole search again.
    requeryPending_ = false;
    search_ = std::move(search);
    // The count must be marked as unknown here, because moveToRow fetches only while it is; left
    // as known, the search would stay empty.
    window_.setRowCount(0, false);  // no batch yet: the count grows from 0
    // Fetches the first batch and attaches the rowset, which get_Rowset relies on. It also means
    // that any changed setting takes the cursor back to row 0.
    moveToRow(0);
}

LONG CSearchResultCursor::searchBatchSize()
{
    if (rowsetBatchSize_ > 0) {
        return rowsetBatchSize_;
    }
    // The rowset in the window is asked first, then the one the search offers, and with neither
    // the request behind the search. A result of 0 makes moveToRow give up.
    ComPtr<sa::IPQXRowset> rowset = window_.rowset();
    if (!rowset) {
        call([&] { return search_->get_Rowset(rowset.put()); });
    }
    LONG size = 0;
    if (rowset) {
        call([&] { return rowset->get_BatchSize(&size); });
        // The rowset's size is the search's for good: read once, not at every move.
        rowsetBatchSize_ = rowset == window_.rowset() ? size : 0;
        return size;
    }
    const auto internal = search_.as<IPQXRowsetSearchResultInternal>(IPQXRowsetSearchResultInternal::iid);
    if (!internal) {
        // A handle of another make says nothing of its request: the controller's size is all there is.
        call([&] { return controller_->get_RowsetBatchSize(&size); });
        return size;
    }
    ComPtr<ISARowsetRequest> request;
    call([&] { return internal->get_Request(request.put()); });
    if (request) {
        call([&] { return request->get_BatchSize(&size); });
    }
    return size;
}

LONG CSearchResultCursor::finalRecordCount(sa::IPQXRowset& rowset, LONG batchSize) const
{
    // A negative total stands for a count nobody has set, so a true total of 0 is still taken at
    // its word.
    LONG total = -1;
    call([&] { return rowset.get_TotalRecordCount(&total); });
    if (total >= 0) {
        return total;
    }
    // Not set by whoever filled the rowset: every batch but the last is full.
    const LONG batches = window_.batchCount();
    if (batches <= 0) {
        return 0;
    }
    LONG last = 0;
    if (const auto batch = window_.batchAt(batches - 1)) {
        call([&] { return batch->get_RecordCount(&last); });
    }
    // With 3 batches of 100 and 40 records in the last, the count is 2 * 100 + 40 = 240. The
    // product is formed in 64 bits and then cut to the range of LONG. A last batch that cannot be
    // had counts as 0 records.
    return RowsetWindow::saturate(std::int64_t{batches - 1} * batchSize + last);
}

// True only when the cursor stands on the row asked for. For a row past the end it goes to the
// last row and returns false, so a false result can still have moved the cursor.
bool CSearchResultCursor::moveToRow(LONG row)
{
    if (!search_) {
        return false;
    }
    const LONG batchSize = searchBatchSize();
    // Also keeps the divisions by the batch size below from dividing by zero.
    if (batchSize <= 0) {
        return false;
    }
    // Inside the open batch only the reader moves.
    if (!window_.isEOF()) {
        // A row below the count but outside the open batch falls through to the full lookup. A row
        // past the end ends here only when the count is final and the last row lies in the open
        // batch; with an unknown count more batches must be fetched first.
        if (row < window_.rowCount()) {
            if (window_.moveInOpenBatch(row)) {
                return true;
            }
        } else if (window_.rowCountKnown() && window_.moveInOpenBatch(window_.rowCount() - 1)) {
            return false;
        }
    }

    // Fetch until the row is there or the search has no more.
    LONG rowCount = window_.rowCount();
    bool known = window_.rowCountKnown();
    // A known count is final, so nothing more is fetched for it.
    bool more = !known;
    while (row >= rowCount && more) {
        VARIANT_BOOL fetched = VARIANT_FALSE;
        call([&] { return search_->FetchNextBatch(&fetched); });
        more = fetched != VARIANT_FALSE;
        if (more) {
            // Each fetched batch is counted as full, so the count may run ahead of the records
            // until the search ends. For row 250 with batches of 100 it goes 100, 200, 300 while
            // fetches succeed.
            rowCount = RowsetWindow::saturate(std::int64_t{rowCount} + batchSize);
        }
        // Stored after every fetch, so that if a later one fails the window still counts the
        // batches already fetched.
        window_.setRowCount(rowCount, known);
    }
    if (!window_.rowset()) {
        ComPtr<sa::IPQXRowset> rowset;
        call([&] { return search_->get_Rowset(rowset.put()); });
        if (!rowset) {
            return false;
        }
        window_.attach(std::move(rowset));  // leaves no row current, as it was
        window_.setRowCount(rowCount, known);
    }
    // The search has just run out, so the count of full batches is replaced by the real one. If
    // two batches of 100 and 40 were fetched, 200 becomes 140.
    if (!known && !more) {
        rowCount = finalRecordCount(*window_.rowset(), batchSize);
        known = true;
        window_.setRowCount(rowCount, known);
    }
    if (rowCount <= 0) {
        return false;
    }

    bool found = true;
    std::int64_t target = row;
    // A row past the end is turned into the last one. With 140 records, row 250 becomes 139.
    if (target >= rowCount) {
        found = false;
        target = std::int64_t{rowCount} - 1;
    }
    // Batches are numbered from 0 and all but the last are full, so division finds the batch and
    // the remainder the place in it: row 139 at size 100 is record 39 of batch 1.
    const std::int64_t k = target / batchSize;
    const auto batch = window_.batchAt(static_cast<LONG>(k));
    if (!batch) {
        return false;
    }
    LONG records = 0;
    call([&] { return batch->get_RecordCount(&records); });
    window_.place(static_cast<LONG>(target), static_cast<LONG>(target % batchSize), records);
    window_.openReader(*batch);
    return found;
}

// ---- sa::IPQXCursor ----

HRESULT CSearchResultCursor::get_CurrentRecord(sa::IPQXRecord** record)
{
    if (HRESULT hr = checkPointer(record); FAILED(hr)) {
        return hr;
    }
    *record = nullptr;
    // Hands out the window's one record object with a reference added, not a copy for the current
    // row. No pending search is started here.
    return lockFreeFrame([&] {
        sa::IPQXRecord& shown = window_.record();
        shown.AddRef();
        *record = &shown;
        return S_OK;
    });
}

HRESULT CSearchResultCursor::MoveFirst()
{
    return lockFreeFrame([&] {
        // Starting the search already moves to row 0, so a second move would be wasted.
        if (requeryPending_) {
            requeryIfPending();  // ends on row 0
        } else {
            moveToRow(0);
        }
        return S_OK;
    });
}

HRESULT CSearchResultCursor::MoveLast()
{
    return lockFreeFrame([&] {
        requeryIfPending();
        // The window works out which row to go to and calls back into moveToRow, which does the
        // fetching. The other moves use the same arrangement.
        window_.moveLast([this](LONG row) { return moveToRow(row); });
        return S_OK;
    });
}

HRESULT CSearchResultCursor::MoveNext(VARIANT_BOOL* moved)
{
    // The flag says false until a move succeeded, whatever fails on the way.
    if (moved != nullptr) {
        *moved = VARIANT_FALSE;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        return window_.moveNext([this](LONG row) { return moveToRow(row); }, moved);
    });
}

HRESULT CSearchResultCursor::MovePrevious(VARIANT_BOOL* moved)
{
    if (moved != nullptr) {
        *moved = VARIANT_FALSE;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        return window_.movePrevious([this](LONG row) { return moveToRow(row); }, moved);
    });
}

HRESULT CSearchResultCursor::MoveTo(LONG row, LONG)
{
    // Refused before the pending search is started, so a bad argument costs no request. The second
    // parameter is ignored.
    if (row < 0) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        return window_.moveTo([this](LONG row) { return moveToRow(row); }, row);
    });
}

HRESULT CSearchResultCursor::get_Bookmark(VARIANT* bookmark)
{
    // The caller gets an empty variant despite the failure, so it can be cleared as usual.
    if (bookmark != nullptr) {
        VariantInit(bookmark);
    }
    return E_NOTIMPL;
}

HRESULT CSearchResultCursor::MoveToBookmark(VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CSearchResultCursor::get_RowCount(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        *count = window_.rowCount();
        // S_FALSE marks a provisional count: it covers the batches fetched so far, each taken as
        // full. Callers that test only for success will miss the difference.
        return window_.rowCountKnown() ? S_OK : S_FALSE;
    });
}

HRESULT CSearchResultCursor::get_IsRowCountKnown(VARIANT_BOOL* known)
{
    if (HRESULT hr = checkPointer(known); FAILED(hr)) {
        return hr;
    }
    *known = window_.rowCountKnown() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CSearchResultCursor::get_CurrentRowNumber(LONG* row)
{
    if (HRESULT hr = checkPointer(row); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        *row = window_.currentRow();
        return S_OK;
    });
}

HRESULT CSearchResultCursor::get_IsEOF(VARIANT_BOOL* eof)
{
    if (HRESULT hr = checkPointer(eof); FAILED(hr)) {
        return hr;
    }
    *eof = window_.isEOF() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

// ---- IPQXSearchResultCursor ----

HRESULT CSearchResultCursor::get_Rowset(sa::IPQXRowset** rowset)
{
    if (rowset != nullptr) {
        *rowset = nullptr;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        // Checked only after the pending search has run, so even a call with a null pointer starts
        // the search before it fails.
        if (HRESULT hr = checkPointer(rowset); FAILED(hr)) {
            return hr;
        }
        return handOut(window_.rowset(), rowset);
    });
}

HRESULT CSearchResultCursor::get_MetaData(sa::IPQXRowsetMetaData** metaData)
{
    if (HRESULT hr = checkPointer(metaData); FAILED(hr)) {
        return hr;
    }
    // This is the caller's own metadata, with any fields SetMetaData added, not the working copy
    // sent with the search. It is null until metadata has been set.
    return handOut(sourceMetaData_, metaData);
}

// ---- IPQXSearchResultCursorInternal ----

HRESULT CSearchResultCursor::SetMetaData(sa::IPQXRowsetMetaData* metaData)
{
    if (metaData == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        requeryPending_ = true;
        sourceMetaData_ = ComPtr<sa::IPQXRowsetMetaData>(metaData);
        // Dropped first and set again only at the very end, so a failure in between never leaves
        // half-prepared fields for the next search.
        workingMetaData_.reset();
        specialFieldIndex_ = -1;
        CRowsetCursorRecord& record = window_.record();
        // The old field index means nothing in the new metadata, so the record must stop showing
        // the special value there.
        record.dropSpecial();
        record.setShownValues(-1);

        // The server is asked for a copy of the fields without the one the cursor fills itself.
        ComPtr<sa::IPQXFields> callers;
        call([&] { return metaData->get_Fields(callers.put()); });
        ComPtr<sa::IPQXFields> copied;
        call([&] { return callers->Clone(VARIANT_FALSE, copied.put()); });
        ComPtr<sa::IPQXRowsetMetaData> working;
        call([&] { return metaData->Copy(working.put()); });
        // The copy gets the cloned fields, so that removing the cursor's own field below leaves
        // the caller's collection as it is.
        call([&] { return working->put_Fields(copied.get()); });
        LONG count = 0;
        call([&] { return copied->get_Count(&count); });
        bool hasSearchSpecial = false;
        LONG keyAt = -1;  // the last record key seen, in the caller's fields
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            call([&] { return copied->get_Item(i, field.put()); });
            const LONG type = specialTypeOf(field.get());
            hasSearchSpecial = hasSearchSpecial || type == searchSpecialType;
            // Of several record keys the last counts, since only a trailing one is of use; of
            // several cursor fields the first does.
            if (type == sa::special_field::recordKey) {
                keyAt = i;
            } else if (type == sa::special_field::cursorValue && specialFieldIndex_ < 0) {
                specialFieldIndex_ = i;
            }
        }
        // The key stands at the end when only the cursor's own field may follow it.
        const LONG s = specialFieldIndex_;
        // For A, key, cursor field the key is at 1 of 3 and the cursor field at 2, so the key is
        // last once that field is removed. For key, A it is not, and a second key is added at the
        // end.
        const bool keyLast = keyAt >= 0 && (keyAt == count - 1 || (keyAt == count - 2 && s == count - 1));
        if (s >= 0) {
            call([&] { return copied->Remove(s); });
            --count;
        }
        // A field added at working position w stands at the caller's position before or after the
        // cursor's own field; the caller's collection keeps the same order as the working one.
        LONG callerCount = count + (s >= 0 ? 1 : 0);
        // Example: the caller has A, key, cursor field, so the working fields are A, key and the
        // index is 2. Adding type 1 at w = 1 gives c = 1: the working fields become A, type 1,
        // key, the caller's A, type 1, key, cursor field, and the index moves to 3.
        const auto addField = [&](LONG type, LONG w) {
            const auto added = createModelObject<sa::IPQXSpecialField>(CLSID_SpecialField, u"SpecialField", unitName);
            call([&] { return added->put_SpecialFieldType(type); });
            const LONG c = (specialFieldIndex_ < 0 || w < specialFieldIndex_) ? w : w + 1;
            LONG at = -1;
            // A position at or past the end is passed as -1, which appends. The same field object
            // goes into both collections.
            call([&] { return copied->Insert(added.get(), w < count ? w : -1, &at); });
            call([&] { return callers->Insert(added.get(), c < callerCount ? c : -1, &at); });
            if (specialFieldIndex_ >= 0 && c <= specialFieldIndex_) {
                ++specialFieldIndex_;
            }
            ++count;
            ++callerCount;
        };
        if (!hasSearchSpecial) {
            // Before a trailing key, so that the key stays last.
            addField(searchSpecialType, keyLast ? count - 1 : count);
        }
        // A key standing further forward is left in place; the new one goes after everything else,
        // including a type 1 field just added.
        if (!keyLast) {
            addField(sa::special_field::recordKey, count);
        }
        if (specialFieldIndex_ >= 0) {
            record.setSpecial(specialValue_.get(), specialFieldIndex_);
        }
        // This counts the working fields, thus without the cursor's own field, which the record
        // shows from specialValue_ instead.
        record.setShownValues(count);
        workingMetaData_ = working;
        return S_OK;
    });
}

HRESULT CSearchResultCursor::SetGroupPath(sa::IPQXGroupPath* path)
{
    groupPath_ = ComPtr<sa::IPQXGroupPath>(path);
    // Only this call marks the search as outdated. Null is accepted and passed on to the
    // controller as it is.
    requeryPending_ = true;
    return S_OK;
}

HRESULT CSearchResultCursor::SetFilter(sa::IPQXFilter* filter)
{
    filter_ = ComPtr<sa::IPQXFilter>(filter);
    requeryPending_ = true;
    return S_OK;
}

HRESULT CSearchResultCursor::SetRecursiveGroupSearch(VARIANT_BOOL recursive)
{
    const bool value = recursive != VARIANT_FALSE;
    // Any nonzero value counts as true, so setting true as 1 after VARIANT_TRUE changes nothing
    // and the current search and row are kept.
    if (value != recursive_) {
        recursive_ = value;
        requeryPending_ = true;
    }
    return S_OK;
}

HRESULT CSearchResultCursor::SetRowsetController(IPQXRowsetController* controller)
{
    return lockFreeFrame([&] {
        requeryPending_ = true;
        controller_ = ComPtr<IPQXRowsetController>(controller);
        // Cleared before the new controller is asked, so a value from the old one is never carried
        // over.
        specialValue_.clear();
        if (controller == nullptr) {
            return S_OK;
        }
        // None put yet is no failure: the field then shows an empty value.
        if (FAILED(controller->GetSpecialFieldValue(sa::special_field::cursorValue, specialValue_.receive()))) {
            specialValue_.clear();
        }
        // Metadata may have been set before the controller. As SetMetaData hands over the value
        // too, the two can be called in either order.
        if (specialFieldIndex_ >= 0) {
            window_.record().setSpecial(specialValue_.get(), specialFieldIndex_);
        }
        return S_OK;
    });
}

}  // namespace tolvark
