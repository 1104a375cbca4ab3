// Record: its values, the copy/compare core shared with the reader's view, and its dispatch table.
// Values are copied in and out with no lock held where the copy may call out (AddRef of an object
// value), and values dropped are cleared after the lock is released.
#include "reportserver/models/Record.h"

#include <cstddef>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "platform/com/ComPtr.h"
#include "reportserver/models/ModelObject.h"
#include "shared/lib/ipqxobject.h"
#include "shared/lib/ipqxrecordutil.h"
#include "shared/lib/sa_error.h"

namespace platform::reportserver {

namespace {

// Stores a record as a vector of VARIANTs that it owns by hand, and copies or compares it with
// other records. CopyTo, Clone, Equals and CopyCompare go through copyCompareRecord, which reads
// one record into a temporary vector and writes that into the other, or leaves the comparing to
// ipqxrecordutil. VARIANT has no destructor, so each element must be cleared once by whoever holds
// it last; moving one bitwise passes that duty on. Setters copy the incoming value before they
// take mutex_ and clear what is left over after releasing it.
bool outside(LONG index, std::size_t size) noexcept
{
    return index < 0 || static_cast<std::size_t>(index) >= size;
}

// A deep clone of a value object: through IPQXObject when it answers it, else through its own
// late-bound Clone(deep) (every model object has one). Null when it can do neither.
HRESULT cloneObject(IUnknown* object, VARIANT& to) noexcept
{
    com::ComPtr<IPQXObject> generic;
    if (SUCCEEDED(object->QueryInterface(IPQXObject::iid, generic.putVoid()))) {
        com::ComPtr<IPQXObject> clone;
        if (HRESULT hr = generic->Clone(VARIANT_TRUE, clone.put()); FAILED(hr)) {
            return hr;
        }
        // The clone's reference passes to the variant through detach; it is kept as VT_UNKNOWN
        // even when the source was VT_DISPATCH.
        to.vt = VT_UNKNOWN;
        to.punkVal = clone.detach();
        return S_OK;
    }
    com::ComPtr<IDispatch> dispatch;
    if (FAILED(object->QueryInterface(IID_IDispatch, dispatch.putVoid()))) {
        // SUCCEEDED is true for S_FALSE, so the caller must compare with it: it says that nothing
        // was cloned and that the target is still empty.
        return S_FALSE;
    }
    std::u16string name = u"Clone";
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
        return S_FALSE;
    }
    VARIANT deep;
    VariantInit(&deep);
    deep.vt = VT_BOOL;
    deep.boolVal = VARIANT_TRUE;
    DISPPARAMS params{&deep, nullptr, 1, 0};
    if (HRESULT hr = dispatch->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &to, nullptr, nullptr); FAILED(hr)) {
        // A failed Invoke may have left something in the result, and callers treat the target as
        // holding nothing after an error.
        VariantClear(&to);
        return hr;
    }
    return S_OK;
}

// A copy of a value for the record to keep; a value object is cloned when deep asks for it (one
// that cannot clone itself is shared).
HRESULT copyValue(const VARIANT& from, VARIANT& to, bool deep) noexcept
{
    // VariantCopy clears its target before writing, so the target must be a valid variant by then.
    VariantInit(&to);
    if (deep && (from.vt == VT_UNKNOWN || from.vt == VT_DISPATCH) && from.punkVal != nullptr) {
        // Success and real errors end here; only S_FALSE falls through to the plain copy, which
        // shares the object.
        if (HRESULT hr = cloneObject(from.punkVal, to); hr != S_FALSE) {
            return hr;
        }
    }
    return VariantCopy(&to, &from);
}

// Reads every value of a record through its interface, copied as asked.
HRESULT readValues(sa::IPQXRecord* source, bool deep, std::vector<VARIANT>& values) noexcept
{
    LONG count = 0;
    if (HRESULT hr = source->get_Count(&count); FAILED(hr)) {
        return hr;
    }
    try {
        // Room for all values is taken up front, so the push_back calls below never reallocate and
        // cannot throw out of this noexcept function. A negative count turns into a huge size_t,
        // which makes reserve throw length_error and ends as E_OUTOFMEMORY.
        values.reserve(static_cast<std::size_t>(count));
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    for (LONG index = 0; index < count; ++index) {
        VARIANT value;
        VariantInit(&value);
        // A peeked value is borrowed: it is copied and must not be cleared here. Any result but
        // S_OK leads to get_Value, whose result this function owns.
        if (HRESULT hr = source->PeekValue(index, &value); hr == S_OK) {
            VARIANT copy;
            if (hr = copyValue(value, copy, deep); FAILED(hr)) {
                return hr;
            }
            values.push_back(copy);
            continue;
        }
        VARIANT copy;
        VariantInit(&copy);
        if (HRESULT hr = source->get_Value(index, &copy); FAILED(hr)) {
            return hr;
        }
        if (deep) {
            VARIANT cloned;
            const HRESULT hr = copyValue(copy, cloned, true);
            // The value from get_Value is released whether or not the cloning worked; cloned then
            // takes its place bitwise.
            VariantClear(&copy);
            if (FAILED(hr)) {
                return hr;
            }
            copy = cloned;
        }
        values.push_back(copy);
    }
    return S_OK;
}

// Writes the values into a record: our own takes them whole, another through its interface.
HRESULT writeValues(sa::IPQXRecord* target, std::vector<VARIANT>& values) noexcept
{
    void* self = nullptr;
    if (SUCCEEDED(target->GetSelf(&self)) && self != nullptr) {
        // An object of another class yields null here and is filled through the interface instead.
        if (auto* own = dynamic_cast<Record*>(static_cast<sa::IPQXRecord*>(self))) {
            // After the swap, values holds the target's old contents, which copyCompareRecord then
            // clears with no lock held.
            own->swapValues(values);
            return S_OK;
        }
    }
    if (HRESULT hr = target->Clear(); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = target->put_Count(static_cast<LONG>(values.size())); FAILED(hr)) {
        return hr;
    }
    for (std::size_t index = 0; index < values.size(); ++index) {
        if (HRESULT hr = target->put_Value(static_cast<LONG>(index), values[index]); FAILED(hr)) {
            return hr;
        }
    }
    return S_OK;
}

}  // namespace

void clearValues(std::vector<VARIANT>& values) noexcept
{
    for (VARIANT& value : values) {
        VariantClear(&value);
    }
}

HRESULT copyCompareRecord(sa::IPQXRecord* self, sa::IPQXRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* flag,
                          LONG mode) noexcept
{
    // Mode 1 compares and needs flag; mode 0 copies and ignores it. A null other is E_POINTER in
    // every mode, even one that would otherwise be E_INVALIDARG.
    if (other == nullptr || (mode == 1 && flag == nullptr)) {
        return E_POINTER;
    }
    if (mode == 1) {
        try {
            ipqxrecordutil::CompareRecords(self, other, flag);
            return S_OK;
        } catch (const _com_error& error) {
            return sa_error::ErrorToHResult(error);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    if (mode != 0) {
        return E_INVALIDARG;
    }
    if (other == self) {
        return S_OK;
    }
    std::vector<VARIANT> values;
    // Everything is read before the target is touched, so a failed read leaves it unchanged. The
    // copies made up to the failure are still in values and are released below.
    HRESULT hr = readValues(self, deep != VARIANT_FALSE, values);
    if (SUCCEEDED(hr)) {
        hr = writeValues(other, values);
    }
    clearValues(values);
    return hr;
}

HRESULT recordClassText(BSTR* text) noexcept
{
    if (text == nullptr) {
        return E_POINTER;
    }
    *text = nullptr;
    try {
        const std::string_view progId = recordProgId;
        return copyText(std::u16string(progId.begin(), progId.end()), text);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

const com::DispatchTable<Record>& Record::dispatchTable()
{
    static const com::DispatchTable<Record> table = recordTable<Record>();
    return table;
}

Record::~Record()
{
    clearValues(values_);
}

void Record::swapValues(std::vector<VARIANT>& values) noexcept
{
    const std::lock_guard lock(mutex_);
    values_.swap(values);
}

HRESULT Record::Clone(sa::IPQXRecord** clone)
{
    if (clone == nullptr) {
        return E_POINTER;
    }
    *clone = nullptr;
    com::ComPtr<sa::IPQXRecord> made;
    if (HRESULT hr = Record::Create(nullptr, sa::IPQXRecord::iid, made.putVoid()); FAILED(hr)) {
        return hr;
    }
    // Not deep, so a value object is shared between the record and its clone; made releases the
    // unfinished clone when the copying fails.
    if (HRESULT hr = copyCompareRecord(this, made.get(), VARIANT_FALSE, nullptr, 0); FAILED(hr)) {
        return hr;
    }
    *clone = made.detach();
    return S_OK;
}

HRESULT Record::CopyTo(sa::IPQXRecord* target, VARIANT_BOOL deepCopy)
{
    return copyCompareRecord(this, target, deepCopy, nullptr, 0);
}

HRESULT Record::Equals(sa::IPQXRecord* other, VARIANT_BOOL* equal)
{
    if (equal == nullptr) {
        return E_POINTER;
    }
    *equal = VARIANT_FALSE;
    if (other == this) {
        *equal = VARIANT_TRUE;
        return S_OK;
    }
    return copyCompareRecord(this, other, VARIANT_FALSE, equal, 1);
}

HRESULT Record::get_ClassText(BSTR* text)
{
    return recordClassText(text);
}

HRESULT Record::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(values_.size());
    return S_OK;
}

HRESULT Record::get_Value(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // Done before the index check, so the caller gets an empty variant along with DISP_E_BADINDEX.
    // Whatever the variant held before is overwritten, not released.
    VariantInit(value);
    const std::lock_guard lock(mutex_);
    if (outside(index, values_.size())) {
        return DISP_E_BADINDEX;
    }
    return VariantCopy(value, &values_[static_cast<std::size_t>(index)]);
}

HRESULT Record::put_Value(LONG index, VARIANT value)
{
    VARIANT copy;
    if (HRESULT hr = copyValue(value, copy, false); FAILED(hr)) {
        return hr;
    }
    HRESULT hr = S_OK;
    {
        const std::lock_guard lock(mutex_);
        if (outside(index, values_.size())) {
            hr = DISP_E_BADINDEX;
        } else {
            std::swap(values_[static_cast<std::size_t>(index)], copy);
        }
    }
    VariantClear(&copy);  // the old value, or the refused copy
    return hr;
}

HRESULT Record::put_Count(LONG count)
{
    if (count < 0) {
        return E_INVALIDARG;
    }
    std::vector<VARIANT> dropped;
    try {
        VARIANT empty;
        VariantInit(&empty);
        const std::lock_guard lock(mutex_);
        const auto wanted = static_cast<std::size_t>(count);
        if (wanted < values_.size()) {
            // Shrinking from 5 to 3 copies elements 3 and 4 bitwise into dropped, then resize cuts
            // them off without clearing them, so each has one owner again. The assign comes first
            // because it may throw, and values_ is still whole then.
            dropped.assign(values_.begin() + static_cast<std::ptrdiff_t>(wanted), values_.end());
            values_.resize(wanted);
        } else {
            values_.resize(wanted, empty);
        }
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
    clearValues(dropped);
    return S_OK;
}

HRESULT Record::Append(VARIANT value)
{
    VARIANT copy;
    if (HRESULT hr = copyValue(value, copy, false); FAILED(hr)) {
        return hr;
    }
    try {
        const std::lock_guard lock(mutex_);
        values_.push_back(copy);
        return S_OK;
    } catch (const std::exception&) {
        VariantClear(&copy);
        return E_OUTOFMEMORY;
    }
}

HRESULT Record::Reserve(LONG capacity)
{
    if (capacity < 0) {
        return E_INVALIDARG;
    }
    try {
        const std::lock_guard lock(mutex_);
        values_.reserve(static_cast<std::size_t>(capacity));
        return S_OK;
    } catch (const std::exception&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Record::InsertValue(LONG index, VARIANT value)
{
    VARIANT copy;
    if (HRESULT hr = copyValue(value, copy, false); FAILED(hr)) {
        return hr;
    }
    HRESULT hr = S_OK;
    try {
        const std::lock_guard lock(mutex_);
        // Unlike in outside, the end is allowed: with 3 values, index 3 appends and 4 is refused.
        if (index < 0 || static_cast<std::size_t>(index) > values_.size()) {
            hr = DISP_E_BADINDEX;
        } else {
            values_.insert(values_.begin() + index, copy);
            // The vector now owns the value, so this return must skip the VariantClear below.
            return S_OK;
        }
    } catch (const std::exception&) {
        hr = E_OUTOFMEMORY;
    }
    VariantClear(&copy);
    return hr;
}

HRESULT Record::RemoveValue(LONG index)
{
    VARIANT removed;
    VariantInit(&removed);
    {
        const std::lock_guard lock(mutex_);
        if (outside(index, values_.size())) {
            return DISP_E_BADINDEX;
        }
        // A bitwise move: erase runs no VariantClear, so removed becomes the sole owner. It is
        // cleared after unlocking, since releasing an object may call out.
        removed = values_[static_cast<std::size_t>(index)];
        values_.erase(values_.begin() + index);
    }
    VariantClear(&removed);
    return S_OK;
}

HRESULT Record::Clear()
{
    std::vector<VARIANT> old;
    {
        const std::lock_guard lock(mutex_);
        // The buffer goes along with the values, so room taken by Reserve is given up too.
        old.swap(values_);
    }
    clearValues(old);
    return S_OK;
}

HRESULT Record::get_Capacity(LONG* capacity)
{
    if (capacity == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex_);
    *capacity = static_cast<LONG>(values_.capacity());
    return S_OK;
}

HRESULT Record::PeekValue(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // The stored VARIANT is handed out bitwise, with no new reference or string copy: the caller
    // must not clear it, and it holds only until the record changes that value.
    VariantInit(value);
    const std::lock_guard lock(mutex_);
    if (outside(index, values_.size())) {
        return DISP_E_BADINDEX;
    }
    *value = values_[static_cast<std::size_t>(index)];
    return S_OK;
}

HRESULT Record::CopyCompare(sa::IPQXRecord* other, VARIANT_BOOL deep, VARIANT_BOOL* flag, LONG mode)
{
    return copyCompareRecord(this, other, deep, flag, mode);
}

// The pointer carries no reference of its own, and it is an IPQXRecord pointer because writeValues
// casts the void* back to exactly that type.
HRESULT Record::GetSelf(void** self)
{
    if (self == nullptr) {
        return E_POINTER;
    }
    *self = static_cast<sa::IPQXRecord*>(this);
    return S_OK;
}

}  // namespace platform::reportserver
