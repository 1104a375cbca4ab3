// RecordReader and its record view. The reader keeps its position under its own mutex; the view
// keeps the current record under another, and forwards each call to it with no lock held.
#include "reportserver/models/RecordReader.h"

#include <mutex>
#include <utility>

#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "reportserver/ReportServerModule.h"
#include "reportserver/models/Record.h"

namespace platform::reportserver {

namespace {

// The record a reader shows: every call goes to the current record, and with none current it is an
// empty record that refuses to take values.
class RecordView final : public com::ComClass<RecordView, sa::IPQXRecord> {
public:
    // The names and dispatch ids come from the table template that record classes share, so a
    // late-bound caller uses the view just as it would a plain record.
    static const com::DispatchTable<RecordView>& dispatchTable()
    {
        static const com::DispatchTable<RecordView> table = recordTable<RecordView>();
        return table;
    }

    // Shows record (null: none); the record shown before is released after the lock.
    void show(com::ComPtr<sa::IPQXRecord> record) noexcept
    {
        {
            const std::lock_guard lock(mutex_);
            current_.swap(record);
        }
    }

    // A plain record with the current values.
    HRESULT Clone(sa::IPQXRecord** clone) override
    {
        // The result is a detached record: later moves of the reader change what the view shows
        // but not the clone. The copy is shallow, so objects among the values are not cloned. When
        // the copy fails, `made` releases the new record and the caller is left with null.
        if (clone == nullptr) {
            return E_POINTER;
        }
        *clone = nullptr;
        com::ComPtr<sa::IPQXRecord> made;
        if (HRESULT hr = Record::Create(nullptr, sa::IPQXRecord::iid, made.putVoid()); FAILED(hr)) {
            return hr;
        }
        if (HRESULT hr = copyCompareRecord(this, made.get(), VARIANT_FALSE, nullptr, 0); FAILED(hr)) {
            return hr;
        }
        *clone = made.detach();
        return S_OK;
    }
    HRESULT CopyTo(sa::IPQXRecord* target, VARIANT_BOOL deepCopy) override
    {
        return copyCompareRecord(this, target, deepCopy, nullptr, 0);
    }
    HRESULT Equals(sa::IPQXRecord* other, VARIANT_BOOL* equal) override
    {
        if (equal == nullptr) {
            return E_POINTER;
        }
        *equal = VARIANT_FALSE;
        // Identity is settled first, which spares comparing the current record's values with
        // themselves. A null `other` falls through to copyCompareRecord, which answers E_POINTER
        // with *equal already false.
        if (other == this) {
            *equal = VARIANT_TRUE;
            return S_OK;
        }
        return copyCompareRecord(this, other, VARIANT_FALSE, equal, 1);
    }
    HRESULT get_ClassText(BSTR* text) override { return recordClassText(text); }
    // The zero is stored before forwarding, so with no current record the caller reads a count of
    // 0 together with S_OK, as from an empty record.
    HRESULT get_Count(LONG* count) override
    {
        if (count == nullptr) {
            return E_POINTER;
        }
        *count = 0;
        return forward([&](sa::IPQXRecord& record) { return record.get_Count(count); }, S_OK);
    }
    HRESULT get_Value(LONG index, VARIANT* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        // VariantInit marks the output as VT_EMPTY without freeing what it held, so a caller
        // reusing a VARIANT must clear it first. It also leaves a valid empty value when no record
        // is current.
        VariantInit(value);
        return forward([&](sa::IPQXRecord& record) { return record.get_Value(index, value); }, DISP_E_BADINDEX);
    }
    // Writes reach the current record itself, since the view stores no values of its own. With no
    // record, no index is valid, hence DISP_E_BADINDEX; the calls that would grow a record answer
    // E_UNEXPECTED instead.
    HRESULT put_Value(LONG index, VARIANT value) override
    {
        return forward([&](sa::IPQXRecord& record) { return record.put_Value(index, value); }, DISP_E_BADINDEX);
    }
    HRESULT put_Count(LONG count) override
    {
        return forward([&](sa::IPQXRecord& record) { return record.put_Count(count); }, E_UNEXPECTED);
    }
    HRESULT Append(VARIANT value) override
    {
        return forward([&](sa::IPQXRecord& record) { return record.Append(value); }, E_UNEXPECTED);
    }
    HRESULT Reserve(LONG capacity) override
    {
        return forward([&](sa::IPQXRecord& record) { return record.Reserve(capacity); }, E_UNEXPECTED);
    }
    HRESULT InsertValue(LONG index, VARIANT value) override
    {
        return forward([&](sa::IPQXRecord& record) { return record.InsertValue(index, value); }, E_UNEXPECTED);
    }
    HRESULT RemoveValue(LONG index) override
    {
        return forward([&](sa::IPQXRecord& record) { return record.RemoveValue(index); }, DISP_E_BADINDEX);
    }
    // Clearing with no current record succeeds, because there is nothing to remove.
    HRESULT Clear() override
    {
        return forward([&](sa::IPQXRecord& record) { return record.Clear(); }, S_OK);
    }
    HRESULT get_Capacity(LONG* capacity) override
    {
        if (capacity == nullptr) {
            return E_POINTER;
        }
        *capacity = 0;
        return forward([&](sa::IPQXRecord& record) { return record.get_Capacity(capacity); }, S_OK);
    }
    HRESULT PeekValue(LONG index, VARIANT* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        VariantInit(value);
        return forward([&](sa::IPQXRecord& record) { return record.PeekValue(index, value); }, DISP_E_BADINDEX);
    }
    HRESULT CopyCompare(sa::IPQXRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* flag, LONG mode) override
    {
        return copyCompareRecord(this, other, deep, flag, mode);
    }
    HRESULT GetSelf(void** self) override
    {
        // The pointer goes out as the sa::IPQXRecord base and without an added reference, so it
        // must be cast back to that type and used only while the view is held.
        if (self == nullptr) {
            return E_POINTER;
        }
        *self = static_cast<sa::IPQXRecord*>(this);
        return S_OK;
    }

private:
    friend com::ClassAccess;
    RecordView() = default;
    ~RecordView() override = default;

    // Copies the pointer under the lock and makes the call after it. The local reference keeps the
    // record alive even if show() swaps in another one meanwhile, and the record's code never runs
    // under mutex_, so it may call back into the view without deadlock. `withoutRecord` is the
    // answer when nothing is current.
    template <typename Call>
    HRESULT forward(Call&& call, HRESULT withoutRecord)
    {
        com::ComPtr<sa::IPQXRecord> record;
        {
            const std::lock_guard lock(mutex_);
            record = current_;
        }
        return record ? std::forward<Call>(call)(*record) : withoutRecord;
    }

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    // Null while the reader stands outside the batch; show() alone replaces it.
    com::ComPtr<sa::IPQXRecord> current_;
};

class RecordReader final : public com::ComClass<RecordReader, sa::IPQXRecordReader> {
public:
    static const com::DispatchTable<RecordReader>& dispatchTable()
    {
        static const com::DispatchTable<RecordReader> table{
            com::method(u"MoveFirst", 1, &RecordReader::MoveFirst),
            com::method(u"MoveLast", 2, &RecordReader::MoveLast),
            com::method(u"MoveNext", 3, &RecordReader::MoveNext),
            com::method(u"MoveTo", 4, &RecordReader::MoveTo),
            com::property(u"CurrentRecord", 5, &RecordReader::get_CurrentRecord),
        };
        return table;
    }

    // Must succeed before any other method is called: the moves use records_ and view_ without a
    // null check. makeRecordReader sees to this before it hands the reader out.
    HRESULT start(sa::IPQXRecords* records) noexcept
    {
        records_ = com::ComPtr<sa::IPQXRecords>(records);
        return RecordView::Create(nullptr, sa::IPQXRecord::iid, view_.putVoid());
    }

    HRESULT MoveFirst() override { return MoveTo(0); }
    // With 3 records this is MoveTo(2). With none it is MoveTo(-1), which leaves nothing current
    // and returns S_FALSE. If the count can't be read, the position stays as it was.
    HRESULT MoveLast() override
    {
        LONG count = 0;
        if (HRESULT hr = records_->get_Count(&count); FAILED(hr)) {
            return hr;
        }
        return MoveTo(count - 1);
    }
    // The first call goes from -1 to 0. Over two records the calls reach 0 and 1, then try 2,
    // which the list refuses; index_ becomes pastEnd and further calls return S_FALSE. The lock
    // ends before MoveTo, which takes the same non-recursive mutex.
    HRESULT MoveNext() override
    {
        LONG next = 0;
        {
            const std::lock_guard lock(mutex_);
            if (index_ == pastEnd) {
                return S_FALSE;
            }
            next = index_ + 1;
        }
        return MoveTo(next);
    }
    // Outside the batch nothing is current; MoveNext from there stays past the end.
    HRESULT MoveTo(LONG index) override
    {
        com::ComPtr<sa::IPQXRecord> record;
        // A negative index is turned into DISP_E_BADINDEX here and never reaches the list.
        const HRESULT hr = index < 0 ? DISP_E_BADINDEX : records_->get_Item(index, record.put());
        // Only a bad index counts as leaving the batch. Another failure returns before index_ or
        // the view is touched, so the reader keeps its record.
        if (FAILED(hr) && hr != DISP_E_BADINDEX) {
            return hr;
        }
        {
            const std::lock_guard lock(mutex_);
            index_ = record ? index : pastEnd;
        }
        // Taken before the move below, which empties `record`. show() runs after the reader's lock
        // is released, so the reader's and the view's mutexes are never held together.
        const bool found = static_cast<bool>(record);
        view()->show(std::move(record));
        return found ? S_OK : S_FALSE;
    }
    // Each call hands out the same view, even while nothing is current, so success does not mean
    // that there is a record. No lock is needed, as view_ is set once in start().
    HRESULT get_CurrentRecord(sa::IPQXRecord** record) override
    {
        if (record == nullptr) {
            return E_POINTER;
        }
        return view_.copyTo(record);
    }

private:
    friend com::ClassAccess;
    RecordReader() = default;
    ~RecordReader() override = default;

    // Differs from the starting -1 so that MoveNext can tell a finished walk from one not begun;
    // with -1 for both, the walk would start again at record 0.
    static constexpr LONG pastEnd = -2;

    // The downcast holds because start() fills view_ from RecordView::Create and nothing else
    // assigns it.
    RecordView* view() const noexcept { return static_cast<RecordView*>(view_.get()); }

    com::ModuleLock moduleLock_{reportServerModule()};
    std::mutex mutex_;
    LONG index_ = -1;  // -1 before the first record, pastEnd once a move left the batch
    com::ComPtr<sa::IPQXRecords> records_;
    com::ComPtr<sa::IPQXRecord> view_;  // a RecordView, made with the reader
};

}  // namespace

HRESULT makeRecordReader(sa::IPQXRecords* records, sa::IPQXRecordReader** reader) noexcept
{
    // With null `records`, *reader is left untouched; after this check, a failure leaves it null.
    if (records == nullptr || reader == nullptr) {
        return E_POINTER;
    }
    *reader = nullptr;
    com::ComPtr<sa::IPQXRecordReader> made;
    if (HRESULT hr = RecordReader::Create(nullptr, sa::IPQXRecordReader::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    // start() is not part of the interface, hence the cast to the class that Create has just made.
    // If it fails, `made` releases the unfinished reader.
    if (HRESULT hr = static_cast<RecordReader*>(made.get())->start(records); FAILED(hr)) {
        return hr;
    }
    *reader = made.detach();
    return S_OK;
}

}  // namespace platform::reportserver
