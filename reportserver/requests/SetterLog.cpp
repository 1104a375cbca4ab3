// SetterLog: the log's storage and the VARIANTs its entries are kept as.
#include "reportserver/requests/SetterLog.h"

#include <new>
#include <utility>

namespace platform::reportserver {

namespace {

// Keeps setter calls in order and gives out copies of them, so a reader never holds memory that
// belongs to the log. The logged functions turn a raw argument into an owned VARIANT before
// RequestBase takes the lock; append then stores it under that lock, while count and entry take
// the lock themselves.
constexpr std::string_view progIdPrefix = "ReportServer.";

// Hands over the contents without a further copy or AddRef, so the callers must not clear their
// VARIANT afterwards.
com::ComVariant adopt(VARIANT& value)
{
    com::ComVariant owned;
    owned.attach(&value);
    return owned;
}

}  // namespace

void SetterLog::append(std::u16string_view name, com::ComVariant value)
{
    // A request takes a handful of setters (its id, perhaps its option, one or two arguments):
    // room for them at the first, so the log does not grow step by step.
    if (calls_.capacity() == 0) {
        calls_.reserve(typicalSetterCount);
    }
    // If this throws, record in RequestBase never reaches its assignment, so the field keeps its
    // old value too.
    calls_.push_back(Call{std::u16string(name), std::move(value)});
}

HRESULT SetterLog::count(LONG* count) const noexcept
{
    if (count == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(calls_.size());
    return S_OK;
}

HRESULT SetterLog::entry(LONG index, BSTR* name, VARIANT* value) const noexcept
{
    if (name == nullptr && value == nullptr) {
        return E_POINTER;
    }
    if (name != nullptr) {
        *name = nullptr;
    }
    if (value != nullptr) {
        // VariantCopy clears its target before it copies, so the caller's memory must first be a
        // valid empty VARIANT.
        VariantInit(value);
    }
    std::lock_guard lock(mutex_);
    // With three entries, 0 to 2 pass, while 3 and -1 fail with the outs already null and empty.
    if (index < 0 || static_cast<std::size_t>(index) >= calls_.size()) {
        return DISP_E_BADINDEX;
    }
    const Call& call = calls_[static_cast<std::size_t>(index)];
    if (value != nullptr) {
        if (HRESULT hr = VariantCopy(value, &call.value.get()); FAILED(hr)) {
            return hr;
        }
    }
    if (name != nullptr) {
        *name = SysAllocStringLen(call.name.data(), static_cast<UINT>(call.name.size()));
        if (*name == nullptr) {
            if (value != nullptr) {
                // The value was copied first, so it is freed here and a failed call leaves the
                // caller nothing to release.
                VariantClear(value);
            }
            return E_OUTOFMEMORY;
        }
    }
    return S_OK;
}

com::ComVariant loggedNumber(LONG value)
{
    return com::ComVariant(static_cast<std::int32_t>(value));
}

com::ComVariant loggedFlag(VARIANT_BOOL value)
{
    // Kept as given rather than as bool: a caller's 1 instead of VARIANT_TRUE shows in the log.
    VARIANT flag;
    VariantInit(&flag);
    flag.vt = VT_BOOL;
    flag.boolVal = value;
    return adopt(flag);
}

com::ComVariant loggedText(BSTR value)
{
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    if (value != nullptr) {
        // The length comes from the BSTR itself, so embedded nulls are kept.
        text.bstrVal = SysAllocStringLen(value, SysStringLen(value));
        if (text.bstrVal == nullptr) {
            throw std::bad_alloc();
        }
    }
    return adopt(text);
}

com::ComVariant loggedObject(IDispatch* value)
{
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    object.pdispVal = value;
    if (value != nullptr) {
        // This reference belongs to the log entry and keeps the object alive even after the field
        // is given another.
        value->AddRef();
    }
    return adopt(object);
}

com::ComVariant loggedObject(IUnknown* value)
{
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_UNKNOWN;
    object.punkVal = value;
    if (value != nullptr) {
        value->AddRef();
    }
    return adopt(object);
}

HRESULT copyClassName(std::string_view progId, BSTR* name) noexcept
{
    if (name == nullptr) {
        return E_POINTER;
    }
    // "ReportServer.RowsetRequest" loses 13 characters and gives "RowsetRequest"; a ProgID without
    // the prefix is returned whole.
    if (progId.starts_with(progIdPrefix)) {
        progId.remove_prefix(progIdPrefix.size());
    }
    // ProgIDs are ASCII.
    *name = SysAllocStringLen(nullptr, static_cast<UINT>(progId.size()));
    if (*name == nullptr) {
        return E_OUTOFMEMORY;
    }
    for (std::size_t i = 0; i < progId.size(); ++i) {
        (*name)[i] = static_cast<char16_t>(progId[i]);
    }
    return S_OK;
}

}  // namespace platform::reportserver
