// The rowset cursor: its moves over the window, its set-up by the rowset controller and the
// special field it fills itself.
#include "tolvark/rowsetcursor.h"

#include "platform/com/DispatchTable.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/throwiffailed.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

constexpr LONG specialFieldKind = 4;

// The temporary copy takes a reference of its own and detach passes that one to the caller, while
// held keeps its own. If nothing is held, the caller gets null with S_OK.
template <typename T>
HRESULT handOut(const ComPtr<T>& held, T** out)
{
    *out = ComPtr<T>(held).detach();
    return S_OK;
}

}  // namespace

HRESULT CreateRowsetCursor(IPQXRowsetCursor** cursor) noexcept
{
    if (cursor == nullptr) {
        return E_POINTER;
    }
    *cursor = nullptr;
    return CRowsetCursor::Create(nullptr, IPQXRowsetCursor::iid, reinterpret_cast<void**>(cursor));
}

const platform::com::DispatchTable<CRowsetCursor>& CRowsetCursor::dispatchTable()
{
    using platform::com::boolValue;
    using platform::com::method;
    using platform::com::property;
    using C = CRowsetCursor;
    // The numbers are the dispatch ids that late-bound clients call by, so an existing one must
    // not be reused or changed. MoveTo's second argument may be left out and is then 0; the member
    // ignores it either way.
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
        property(u"GroupPath", 31, &C::get_GroupPath),
        property(u"RowsetController", 32, &C::get_RowsetController),
        property(u"NumOfCachedBatches", 33, &C::get_NumOfCachedBatches, &C::put_NumOfCachedBatches),
    };
    return table;
}

CRowsetCursor::CRowsetCursor() = default;

CRowsetCursor::~CRowsetCursor()
{
    // Done in the body because the members, among them the controller and the group path, are
    // destroyed only after it ends.
    window_.detach();
}

void CRowsetCursor::fetchBatchForRow(sa::IPQXRowset* rowset, LONG row)
{
    // The controller is used without a test. Each SetRowsetController raises requeryPending_, so a
    // move made after the controller was taken away fails in requeryIfPending before it gets here.
    call([&] { return controller_->FetchRowsetBatchByRowN(groupPath_.get(), rowset, row); });
}

void CRowsetCursor::releaseBatch(sa::IPQXRowset* rowset, LONG k)
{
    // Releasing needs the controller's internal interface. A controller that does not offer it is
    // passed over without an error, and the batch is simply not given back by this call.
    const auto internal = controller_.as<IPQXRowsetControllerInternal>(IPQXRowsetControllerInternal::iid);
    if (internal) {
        call([&] { return internal->ReleaseBatch(rowset, k); });
    }
}

// The setters only raise requeryPending_; the rowset is asked for here, by the first member that
// needs rows. Setting metadata, group path and controller in a row therefore costs one GetRowset,
// not three, and their order does not matter.
void CRowsetCursor::requeryIfPending()
{
    if (!requeryPending_) {
        return;
    }
    if (!controller_) {
        throw _com_error(E_POINTER);
    }
    // Until the controller answers, the window shows no rowset and no count, never an empty one.
    window_.detach();
    ComPtr<sa::IPQXRowset> rowset;
    ThrowIfFailed(unitName, controller_->GetRowset(groupPath_.get(), workingMetaData_.get(), rowset.put()));
    // Cleared only after GetRowset succeeded: a failure throws on the line above, the flag stays
    // up and the next member that needs rows asks again.
    requeryPending_ = false;
    window_.attach(std::move(rowset));
    moveToRow(0);
}

HRESULT CRowsetCursor::get_CurrentRecord(sa::IPQXRecord** record)
{
    if (HRESULT hr = checkPointer(record); FAILED(hr)) {
        return hr;
    }
    *record = nullptr;
    return lockFreeFrame([&] {
        // No pending requery is run here. The caller gets a counted reference to the window's own
        // record, the same object that SetMetaData and SetRowsetController change, not a snapshot
        // of the current row.
        sa::IPQXRecord& shown = window_.record();
        shown.AddRef();
        *record = &shown;
        return S_OK;
    });
}

HRESULT CRowsetCursor::MoveFirst()
{
    return lockFreeFrame([&] {
        // The requery already moves to row 0, so the two branches keep the cursor from moving
        // there twice.
        if (requeryPending_) {
            requeryIfPending();  // ends on row 0
        } else {
            moveToRow(0);
        }
        return S_OK;
    });
}

HRESULT CRowsetCursor::MoveLast()
{
    return lockFreeFrame([&] {
        requeryIfPending();
        // The window picks the target row and calls back into moveToRow to go there; MoveNext,
        // MovePrevious and MoveTo work the same way.
        window_.moveLast([this](LONG row) { return moveToRow(row); });
        return S_OK;
    });
}

HRESULT CRowsetCursor::MoveNext(VARIANT_BOOL* moved)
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

HRESULT CRowsetCursor::MovePrevious(VARIANT_BOOL* moved)
{
    if (moved != nullptr) {
        *moved = VARIANT_FALSE;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        return window_.movePrevious([this](LONG row) { return moveToRow(row); }, moved);
    });
}

HRESULT CRowsetCursor::MoveTo(LONG row, LONG)
{
    // Refused before the frame, so a negative row neither moves the cursor nor sets off a pending
    // requery.
    if (row < 0) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        // Two different rows meet here: the lambda's parameter is the row the window asks for, the
        // last argument is the one the caller wants.
        return window_.moveTo([this](LONG row) { return moveToRow(row); }, row);
    });
}

HRESULT CRowsetCursor::get_Bookmark(VARIANT* bookmark)
{
    if (bookmark != nullptr) {
        // The caller's VARIANT is made VT_EMPTY although the call fails, so clearing it afterwards
        // does not act on uninitialised memory.
        VariantInit(bookmark);
    }
    return E_NOTIMPL;
}

HRESULT CRowsetCursor::MoveToBookmark(VARIANT)
{
    return E_NOTIMPL;
}

HRESULT CRowsetCursor::get_RowCount(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    return lockFreeFrame([&] {
        requeryIfPending();
        *count = window_.rowCount();
        // The count is written in both cases; S_FALSE marks one that is not known to be final. It
        // is a success code, so a caller testing only SUCCEEDED cannot tell the two apart.
        return window_.rowCountKnown() ? S_OK : S_FALSE;
    });
}

// Answers from the window as it stands, without a requery, and so does get_IsEOF. After
// SetGroupPath, for example, both still describe the former rowset until a member such as MoveNext
// or get_RowCount has run the requery.
HRESULT CRowsetCursor::get_IsRowCountKnown(VARIANT_BOOL* known)
{
    if (HRESULT hr = checkPointer(known); FAILED(hr)) {
        return hr;
    }
    *known = window_.rowCountKnown() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CRowsetCursor::get_CurrentRowNumber(LONG* row)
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

HRESULT CRowsetCursor::get_IsEOF(VARIANT_BOOL* eof)
{
    if (HRESULT hr = checkPointer(eof); FAILED(hr)) {
        return hr;
    }
    *eof = window_.isEOF() ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT CRowsetCursor::get_Rowset(sa::IPQXRowset** rowset)
{
    if (rowset != nullptr) {
        *rowset = nullptr;
    }
    return lockFreeFrame([&] {
        // The requery comes before the pointer check here, so even a call with a null pointer
        // loads a pending rowset before it fails.
        requeryIfPending();
        if (HRESULT hr = checkPointer(rowset); FAILED(hr)) {
            return hr;
        }
        return handOut(window_.rowset(), rowset);
    });
}

HRESULT CRowsetCursor::get_GroupPath(sa::IPQXGroupPath** path)
{
    if (HRESULT hr = checkPointer(path); FAILED(hr)) {
        return hr;
    }
    return handOut(groupPath_, path);
}

HRESULT CRowsetCursor::get_RowsetController(IPQXRowsetController** controller)
{
    if (HRESULT hr = checkPointer(controller); FAILED(hr)) {
        return hr;
    }
    return handOut(controller_, controller);
}

HRESULT CRowsetCursor::put_NumOfCachedBatches(LONG count)
{
    return lockFreeFrame([&] {
        window_.putNumOfCachedBatches(*this, count);  // without a controller nothing is released
        return S_OK;
    });
}

HRESULT CRowsetCursor::get_NumOfCachedBatches(LONG* count)
{
    if (HRESULT hr = checkPointer(count); FAILED(hr)) {
        return hr;
    }
    *count = window_.numOfCachedBatches();
    return S_OK;
}

HRESULT CRowsetCursor::GetMetaData(sa::IPQXRowsetMetaData** metaData)
{
    if (metaData == nullptr) {
        return E_POINTER;
    }
    // This is the metadata as the client set it, with the special field still in it, not the
    // working copy that GetRowset receives.
    return handOut(sourceMetaData_, metaData);
}

HRESULT CRowsetCursor::SetMetaData(sa::IPQXRowsetMetaData* metaData)
{
    return lockFreeFrame([&] {
        // Raised first, so that a failure in any later step still leaves the requery pending.
        requeryPending_ = true;
        sourceMetaData_ = ComPtr<sa::IPQXRowsetMetaData>(metaData);
        workingMetaData_.reset();
        specialFieldIndex_ = -1;
        CRowsetCursorRecord& record = window_.record();
        // What the record took from the former metadata goes before the new one is read. With null
        // metadata it stays this way, with no special field and a count of -1.
        record.dropSpecial();
        record.setShownValues(-1);
        if (metaData == nullptr) {
            return S_OK;
        }
        // The server is asked for a copy of the fields without the one the cursor fills itself.
        ComPtr<sa::IPQXFields> fields;
        call([&] { return metaData->get_Fields(fields.put()); });
        ComPtr<sa::IPQXFields> copied;
        // The loop below removes a field, so it works on a clone; the caller's collection keeps
        // all its fields.
        call([&] { return fields->Clone(VARIANT_FALSE, copied.put()); });
        ComPtr<sa::IPQXRowsetMetaData> working;
        call([&] { return metaData->Copy(working.put()); });
        call([&] { return working->put_Fields(copied.get()); });
        LONG count = 0;
        call([&] { return copied->get_Count(&count); });
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXField> field;
            call([&] { return copied->get_Item(i, field.put()); });
            const auto modelField = field.as<sa::IPQXModelField>(sa::IPQXModelField::iid);
            LONG kind = -1;
            // A field that lacks the interface or fails to tell its kind counts as an ordinary one
            // and stays in the list; it does not make the call fail. The test of the special type
            // below does the same.
            if (!modelField || FAILED(modelField->get_Kind(&kind)) || kind != specialFieldKind) {
                continue;
            }
            const auto special = field.as<sa::IPQXSpecialField>(sa::IPQXSpecialField::iid);
            LONG type = -1;
            if (!special || FAILED(special->get_SpecialFieldType(&type)) || type != sa::special_field::cursorValue) {
                continue;
            }
            // The index is the field's place before the removal, which is its place in the
            // client's own list.
            specialFieldIndex_ = i;
            record.setSpecial(specialValue_.get(), i);
            call([&] { return copied->Remove(i); });
            // Only the first match is taken out. Going on would also be wrong after Remove, since
            // the later fields have moved down by one and count is out of date.
            break;
        }
        // count was read before the removal. With five fields and the special one at index 2, the
        // record gets 4 shown values and the special one at 2; without a special field it gets 5.
        record.setShownValues(specialFieldIndex_ >= 0 ? count - 1 : count);
        // Assigned last, so a copy left half made by a failure above is never sent to the
        // controller.
        workingMetaData_ = working;
        return S_OK;
    });
}

HRESULT CRowsetCursor::SetGroupPath(sa::IPQXGroupPath* path)
{
    groupPath_ = ComPtr<sa::IPQXGroupPath>(path);
    // The window is left alone: it keeps the rows of the former path until the requery replaces
    // them.
    requeryPending_ = true;
    return S_OK;
}

HRESULT CRowsetCursor::SetRowsetController(IPQXRowsetController* controller)
{
    return lockFreeFrame([&] {
        requeryPending_ = true;
        controller_ = ComPtr<IPQXRowsetController>(controller);
        // The value belonged to the former controller and must not be shown for the new one.
        specialValue_.clear();
        if (controller == nullptr) {
            return S_OK;
        }
        LONG localeId = 0x400;
        // LocaleID changes only when the controller answers; otherwise the cursor keeps the one it
        // had.
        if (SUCCEEDED(controller->get_LocaleID(&localeId))) {
            LocaleID = static_cast<LCID>(localeId);
        }
        // None put yet is no failure: the field then shows an empty value.
        if (FAILED(controller->GetSpecialFieldValue(sa::special_field::cursorValue, specialValue_.receive()))) {
            specialValue_.clear();
        }
        // Metadata and controller may come in either order. If the metadata came first, the
        // field's index is known and the value is put in the record here; if not, SetMetaData does
        // it later from specialValue_.
        if (specialFieldIndex_ >= 0) {
            window_.record().setSpecial(specialValue_.get(), specialFieldIndex_);
        }
        return S_OK;
    });
}

}  // namespace tolvark
