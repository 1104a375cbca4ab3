// The cursor record: the current row's record with the cursor's special value mapped in.
#include "tolvark/rowsetcursorrecord.h"

#include "platform/com/Bstr.h"
#include "platform/com/DispatchTable.h"
#include "shared/lib/ipqxrecordutil.h"
#include "shared/lib/modelobject.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

// A record that only shows another one has nothing of its own to size or fill.
constexpr HRESULT noCurrentRow = E_UNEXPECTED;

}  // namespace

// Built once, on the first call. Late-bound callers find members by these names and numbers, so a
// number must stay with its member. DISPID_VALUE makes Value the default member.
const platform::com::DispatchTable<CRowsetCursorRecord>& CRowsetCursorRecord::dispatchTable()
{
    using platform::com::method;
    using platform::com::property;
    using R = CRowsetCursorRecord;
    static const platform::com::DispatchTable<R> table{
        property(u"Count", 1, &R::get_Count, &R::put_Count),
        property(u"Value", DISPID_VALUE, &R::get_Value, &R::put_Value),
        method(u"Clear", 2, &R::Clear),
        property(u"ClassText", 3, &R::get_ClassText),
        method(u"Append", 4, &R::Append),
        method(u"InsertValue", 5, &R::InsertValue),
        method(u"RemoveValue", 6, &R::RemoveValue),
        property(u"Capacity", 7, &R::get_Capacity),
        method(u"Reserve", 8, &R::Reserve),
    };
    return table;
}

ComPtr<CRowsetCursorRecord> CRowsetCursorRecord::createNew()
{
    ComPtr<sa::IPQXRecord> made;
    sa_error::CheckHResult(unitName, Create(nullptr, sa::IPQXRecord::iid, made.putVoid()), u"RowsetCursorRecord");
    // made gives up its reference at return, so the returned pointer takes one of its own. The
    // downcast holds because Create builds this very class.
    return ComPtr<CRowsetCursorRecord>(static_cast<CRowsetCursorRecord*>(made.get()));
}

void CRowsetCursorRecord::setSpecial(const VARIANT& value, LONG index)
{
    // A failed copy does not fail the call: the slot stays present, so the indexes after it keep
    // their places and a reader gets the error value there.
    if (const HRESULT hr = special_.copyFrom(value); FAILED(hr)) {
        special_.clear();
        special_.receive()->vt = VT_ERROR;
        special_.receive()->scode = hr;
    }
    hasSpecial_ = true;
    specialIndex_ = index;
}

void CRowsetCursorRecord::dropSpecial() noexcept
{
    special_.clear();
    hasSpecial_ = false;
    specialIndex_ = -1;
}

// Counts the inner values a caller may see. With 4 inner values and shownValues_ 3 the result is
// 3; with shownValues_ -1 it is 4; without a row it is 0. A failing get_Count is raised by call,
// so the methods that get here do so inside lockFreeFrame.
LONG CRowsetCursorRecord::innerCount() const
{
    LONG count = 0;
    if (inner_) {
        call([&] { return inner_->get_Count(&count); });
    }
    return shownValues_ >= 0 && shownValues_ < count ? shownValues_ : count;
}

HRESULT CRowsetCursorRecord::slotOf(LONG index, Slot& slot) const
{
    const LONG count = innerCount();
    if (!inner_ || index < 0 || index >= count + (hasSpecial_ ? 1 : 0)) {
        return DISP_E_BADINDEX;
    }
    // With the special value at 2 and three inner values shown, the valid indexes are 0 to 3: 0
    // and 1 map to themselves, 2 is the special value and 3 becomes inner index 2. For the special
    // slot, slot.inner is set too but is not to be used.
    slot.special = hasSpecial_ && index == specialIndex_;
    slot.inner = hasSpecial_ && index > specialIndex_ ? index - 1 : index;
    return S_OK;
}

HRESULT CRowsetCursorRecord::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return lockFreeFrame([&] {
        // No current row shows no values, the special one included.
        *count = inner_ ? innerCount() + (hasSpecial_ ? 1 : 0) : 0;
        return S_OK;
    });
}

HRESULT CRowsetCursorRecord::get_Value(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // The caller's VARIANT is overwritten without being cleared, so it must not own a value on
    // entry; after a bad index it is left VT_EMPTY.
    VariantInit(value);
    return lockFreeFrame([&] {
        Slot slot;
        if (const HRESULT hr = slotOf(index, slot); FAILED(hr)) {
            return hr;
        }
        if (slot.special) {
            return VariantCopy(value, &special_.get());
        }
        return inner_->get_Value(slot.inner, value);
    });
}

HRESULT CRowsetCursorRecord::put_Value(LONG index, VARIANT value)
{
    return lockFreeFrame([&] {
        Slot slot;
        if (const HRESULT hr = slotOf(index, slot); FAILED(hr)) {
            return hr;
        }
        // A write to the special slot changes only the value held here; the inner record has no
        // place for it.
        if (slot.special) {
            return special_.copyFrom(value);
        }
        return inner_->put_Value(slot.inner, value);
    });
}

HRESULT CRowsetCursorRecord::PeekValue(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // Unlike get_Value, nothing is initialised or copied: on a bad index value keeps what it held,
    // and the special value's bits stay valid only until special_ next changes.
    return lockFreeFrame([&] {
        Slot slot;
        if (const HRESULT hr = slotOf(index, slot); FAILED(hr)) {
            return hr;
        }
        if (slot.special) {
            *value = special_.get();  // the held bits; the caller does not clear them
            return S_OK;
        }
        return inner_->PeekValue(slot.inner, value);
    });
}

HRESULT CRowsetCursorRecord::put_Count(LONG count)
{
    return inner_ ? inner_->put_Count(count) : noCurrentRow;
}

HRESULT CRowsetCursorRecord::Append(VARIANT value)
{
    return inner_ ? inner_->Append(value) : noCurrentRow;
}

HRESULT CRowsetCursorRecord::Reserve(LONG capacity)
{
    return inner_ ? inner_->Reserve(capacity) : noCurrentRow;
}

HRESULT CRowsetCursorRecord::get_Capacity(LONG* capacity)
{
    if (capacity == nullptr) {
        return E_POINTER;
    }
    *capacity = 0;
    return inner_ ? inner_->get_Capacity(capacity) : noCurrentRow;
}

HRESULT CRowsetCursorRecord::InsertValue(LONG index, VARIANT value)
{
    if (!inner_) {
        return noCurrentRow;
    }
    // Above the special value the inner record's index is one less; at or below it the value goes
    // in front, and the special value moves up with the rest.
    const bool above = !hasSpecial_ || index > specialIndex_;
    // With the special value at 2, an insert at 3 goes to inner index 2 and leaves the special
    // value there; an insert at 2 also goes to inner index 2 but pushes the special value to 3.
    const LONG at = hasSpecial_ && above ? index - 1 : index;
    const HRESULT hr = inner_->InsertValue(at, value);
    if (SUCCEEDED(hr)) {
        if (!above) {
            ++specialIndex_;
        }
        if (shownValues_ >= 0 && at <= shownValues_) {
            ++shownValues_;  // one more of the caller's values before the record key
        }
    }
    return hr;
}

HRESULT CRowsetCursorRecord::RemoveValue(LONG index)
{
    if (!inner_) {
        return noCurrentRow;
    }
    if (hasSpecial_ && index == specialIndex_) {
        dropSpecial();  // the inner record keeps its values
        return S_OK;
    }
    const bool above = !hasSpecial_ || index > specialIndex_;
    const LONG at = hasSpecial_ && above ? index - 1 : index;
    // at is already an inner index. With shownValues_ 3 the removable ones are 0 to 2, so index 4
    // above a special value at 2 becomes 3 and is refused. With shownValues_ -1 the inner record
    // judges the range itself.
    if (shownValues_ >= 0 && (at < 0 || at >= shownValues_)) {
        return DISP_E_BADINDEX;  // the record key is not the caller's to remove
    }
    const HRESULT hr = inner_->RemoveValue(at);
    if (SUCCEEDED(hr)) {
        if (!above) {
            --specialIndex_;
        }
        if (shownValues_ >= 0) {
            --shownValues_;
        }
    }
    return hr;
}

HRESULT CRowsetCursorRecord::Clear()
{
    // The special value goes even when there is no row, and that case succeeds, unlike the
    // changing calls above that return noCurrentRow.
    dropSpecial();
    return inner_ ? inner_->Clear() : S_OK;
}

HRESULT CRowsetCursorRecord::get_ClassText(BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    *text = SysAllocString(u"OmbrelReports.Record");
    return *text == nullptr ? E_OUTOFMEMORY : S_OK;
}

HRESULT CRowsetCursorRecord::Clone(sa::IPQXRecord** clone)
{
    if (HRESULT hr = checkPointer(clone); FAILED(hr)) {
        return hr;
    }
    *clone = nullptr;
    return lockFreeFrame([&] {
        // A snapshot of the row as a plain record: it must not follow the cursor's next move.
        const auto copy = createModelObject<sa::IPQXRecord>(CLSID_Record, u"Record", unitName);
        call([&] { return CopyCompare(copy.get(), VARIANT_TRUE, nullptr, 0); });
        *clone = ComPtr<sa::IPQXRecord>(copy).detach();
        return S_OK;
    });
}

HRESULT CRowsetCursorRecord::CopyTo(sa::IPQXRecord* target, VARIANT_BOOL deepCopy)
{
    // Copying a record onto itself would read and write the same values, so the identity test
    // makes it a no-op. deepCopy is passed on, but CopyCompare ignores it.
    if (target == static_cast<sa::IPQXRecord*>(this)) {
        return S_OK;
    }
    return CopyCompare(target, deepCopy, nullptr, 0);
}

HRESULT CRowsetCursorRecord::Equals(sa::IPQXRecord* other, VARIANT_BOOL* equal)
{
    if (equal != nullptr && other == static_cast<sa::IPQXRecord*>(this)) {
        *equal = VARIANT_TRUE;
        return S_OK;
    }
    return CopyCompare(other, VARIANT_FALSE, equal, 1);
}

// Serves Clone, CopyTo and Equals: mode 0 copies this record into other, mode 1 compares the two
// into flag. It passes itself, not inner_, to the helpers, so that they work on the mapped
// indexes, with the special value in and the record key out.
HRESULT CRowsetCursorRecord::CopyCompare(sa::IPQXRecord* other, VARIANT_BOOL, VARIANT_BOOL* flag, LONG mode)
{
    if (other == nullptr || (mode == 1 && flag == nullptr)) {
        return E_POINTER;
    }
    if (mode != 0 && mode != 1) {
        return E_INVALIDARG;
    }
    return lockFreeFrame([&] {
        if (mode == 0) {
            ipqxrecordutil::CopyRecord(this, other);
        } else {
            *flag = VARIANT_TRUE;
            ipqxrecordutil::CompareRecords(this, other, flag);
        }
        return S_OK;
    });
}

// Hands out the bare object with no reference added: the caller must not release it and must keep
// the record alive while using it.
HRESULT CRowsetCursorRecord::GetSelf(void** self)
{
    if (self == nullptr) {
        return E_POINTER;
    }
    *self = this;
    return S_OK;
}

HRESULT CRowsetCursorRecord::Clone(VARIANT_BOOL, IPQXObject** clone)
{
    if (clone == nullptr) {
        return E_POINTER;
    }
    *clone = nullptr;
    ComPtr<sa::IPQXRecord> record;
    if (const HRESULT hr = Clone(record.put()); FAILED(hr)) {
        return hr;
    }
    return record->QueryInterface(IPQXObject::iid, reinterpret_cast<void**>(clone));
}

HRESULT CRowsetCursorRecord::CopyTo(IPQXObject* target, VARIANT_BOOL deepCopy)
{
    // A null target and an object that yields no record interface both give an empty pointer,
    // hence the same E_POINTER.
    const ComPtr<sa::IPQXRecord> record = ComPtr<IPQXObject>(target).as<sa::IPQXRecord>(sa::IPQXRecord::iid);
    return record ? CopyTo(record.get(), deepCopy) : E_POINTER;
}

HRESULT CRowsetCursorRecord::Equals(IPQXObject* other, VARIANT_BOOL* result)
{
    const ComPtr<sa::IPQXRecord> record = ComPtr<IPQXObject>(other).as<sa::IPQXRecord>(sa::IPQXRecord::iid);
    return record ? Equals(record.get(), result) : E_POINTER;
}

}  // namespace tolvark
