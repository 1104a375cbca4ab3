// PropertyBag: the entries in order, looked up by a caseless compare; the deep copy's cloning.
#include "reportserver/PropertyBag.h"

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/LocaleText.h"
#include "platform/com/VariantChange.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

namespace {

// Names are keys that travel to the server: their comparison must not change with the user's
// language (a Turkish user's "I" would otherwise not match "i").
bool sameName(std::u16string_view a, std::u16string_view b) noexcept
{
    return a == b || com::compareNoCase(a, b, LOCALE_NEUTRAL) == 0;
}

HRESULT copyOut(std::u16string_view text, BSTR* out) noexcept
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

// The deep copy running on this thread, from its outermost bag down. A bag met again while it is
// being copied (a bag that holds itself, directly or through another) is shared there, so the copy
// ends; a bag met again after its copy was made is given that same copy, so each bag is copied
// once however many bags hold it (copying every path anew would take factorial time).
struct CopyState {
    int depth = 0;
    std::vector<const void*> inProgress;
    std::map<const void*, com::ComPtr<IUnknown>> done;
};
thread_local CopyState copyState;

class CopyGuard {
public:
    explicit CopyGuard(const void* bag) : bag_(bag)
    {
        copyState.inProgress.push_back(bag);
        ++copyState.depth;
    }
    ~CopyGuard()
    {
        copyState.inProgress.erase(std::find(copyState.inProgress.begin(), copyState.inProgress.end(), bag_));
        if (--copyState.depth == 0) {
            copyState.done.clear();
        }
    }
    CopyGuard(const CopyGuard&) = delete;
    CopyGuard& operator=(const CopyGuard&) = delete;

    static bool active(const void* bag) noexcept
    {
        return std::find(copyState.inProgress.begin(), copyState.inProgress.end(), bag) != copyState.inProgress.end();
    }
    // The copy already made of bag in this deep copy; empty when none is.
    static com::ComPtr<IUnknown> madeFor(const void* bag)
    {
        const auto found = copyState.done.find(bag);
        return found != copyState.done.end() ? found->second : com::ComPtr<IUnknown>();
    }
    void made(const com::ComPtr<IUnknown>& copy) { copyState.done[bag_] = copy; }

private:
    const void* bag_;
};

// Replaces an object value by its deep clone; leaves it alone when it cannot be cloned.
HRESULT cloneValue(com::ComVariant& value)
{
    const VARIANT& held = value.get();
    if ((held.vt != VT_DISPATCH && held.vt != VT_UNKNOWN) || held.punkVal == nullptr) {
        return S_OK;
    }
    com::ComPtr<IUnknown> object(held.punkVal);
    com::ComPtr<IUnknown> clone;
    if (const auto bag = object.as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid)) {
        com::ComPtr<IUnknown> identity = object.as<IUnknown>(IID_IUnknown);
        if (CopyGuard::active(identity.get())) {
            return S_OK;
        }
        clone = CopyGuard::madeFor(identity.get());
        if (!clone) {
            com::ComPtr<sa::IPQXPropertyBag> copied;
            if (HRESULT hr = bag->Copy(VARIANT_TRUE, copied.put()); FAILED(hr)) {
                return hr;
            }
            clone = copied.as<IUnknown>(IID_IUnknown);
        }
    } else {
        const auto dispatch = object.as<IDispatch>(IID_IDispatch);
        if (!dispatch) {
            return S_OK;
        }
        std::u16string name = u"Clone";
        LPOLESTR names[] = {name.data()};
        DISPID id = DISPID_UNKNOWN;
        if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
            return S_OK;  // no Clone: the object is shared
        }
        VARIANT deep;
        VariantInit(&deep);
        deep.vt = VT_BOOL;
        deep.boolVal = VARIANT_TRUE;
        com::ComVariant result;
        if (HRESULT hr = com::invoke(dispatch.get(), id, DISPATCH_METHOD, {&deep, 1}, result.receive()); FAILED(hr)) {
            return hr;
        }
        const VARIANT& made = result.get();
        if ((made.vt != VT_DISPATCH && made.vt != VT_UNKNOWN) || made.punkVal == nullptr) {
            return E_UNEXPECTED;
        }
        clone = com::ComPtr<IUnknown>(made.punkVal);
    }
    // The value keeps its type: an object put as VT_UNKNOWN stays one.
    const VARTYPE type = held.vt;
    VARIANT replaced;
    VariantInit(&replaced);
    replaced.vt = type;
    if (type == VT_DISPATCH) {
        com::ComPtr<IDispatch> dispatchClone = clone.as<IDispatch>(IID_IDispatch);
        if (!dispatchClone) {
            return E_NOINTERFACE;
        }
        replaced.pdispVal = dispatchClone.detach();
    } else {
        replaced.punkVal = clone.detach();
    }
    value.attach(&replaced);
    return S_OK;
}

// Numbers and dates as LCID 0x0809 writes them, so a bag's text reads the same on every machine.
constexpr LCID textLocale = 0x0809;

// An object's own one-line text, read through its "Text" property; empty when it has none.
std::u16string objectText(IUnknown* object)
{
    const auto dispatch = com::ComPtr<IUnknown>(object).as<IDispatch>(IID_IDispatch);
    if (!dispatch) {
        return {};
    }
    std::u16string name = u"Text";
    LPOLESTR names[] = {name.data()};
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &id))) {
        return {};
    }
    com::ComVariant text;
    if (FAILED(com::invoke(dispatch.get(), id, DISPATCH_PROPERTYGET, {}, text.receive())) || text.type() != VT_BSTR) {
        return {};
    }
    return std::u16string(com::bstrView(text.get().bstrVal));
}

// The bags written so far in the text being written on this thread, from its outermost bag down.
// A bag met again there is written "...": one that holds itself, directly or through another, so
// the text ends; and one that several bags hold, so each bag is written once (writing every path
// anew takes factorial time on bags that hold one another).
struct TextState {
    int depth = 0;
    std::set<const void*> written;
};
thread_local TextState textState;

class TextGuard {
public:
    explicit TextGuard(const void* bag)
    {
        repeated_ = !textState.written.insert(bag).second;
        ++textState.depth;
    }
    ~TextGuard()
    {
        if (--textState.depth == 0) {
            textState.written.clear();
        }
    }
    TextGuard(const TextGuard&) = delete;
    TextGuard& operator=(const TextGuard&) = delete;

    bool repeated() const noexcept { return repeated_; }

private:
    bool repeated_ = false;
};

std::u16string valueText(const VARIANT& value)
{
    switch (value.vt) {
        case VT_EMPTY:
            return u"(empty)";
        case VT_NULL:
            return u"(null)";
        case VT_BSTR:
            return u"\"" + std::u16string(com::bstrView(value.bstrVal)) + u"\"";
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            if (value.punkVal == nullptr) {
                return u"(nothing)";
            }
            std::u16string text = objectText(value.punkVal);
            return text.empty() ? u"(object)" : u"(" + text + u")";
        }
        default:
            break;
    }
    com::ComVariant converted;
    if (FAILED(VariantChangeTypeEx(converted.receive(), &value, textLocale, 0, VT_BSTR))) {
        return u"?";
    }
    return std::u16string(com::bstrView(converted.get().bstrVal));
}

}  // namespace

PropertyBag::PropertyBag() : moduleLock_(reportServerModule()) {}

PropertyBag::~PropertyBag() = default;

const com::DispatchTable<PropertyBag>& PropertyBag::dispatchTable()
{
    static const com::DispatchTable<PropertyBag> table{
        com::property(u"Count", 1, &PropertyBag::get_Count),
        com::propertyGet(u"Name", 2, &PropertyBag::get_Name),
        com::propertyGet(u"ValueAt", 3, &PropertyBag::get_ValueAt),
        com::propertyGet(u"Value", 4, &PropertyBag::get_Value),
        com::propertyPut(u"Value", 4, &PropertyBag::put_Value),
        // An object value is put by reference by scripting clients.
        com::propertyPutRef(u"Value", 4, &PropertyBag::put_Value),
        com::method(u"Remove", 5, &PropertyBag::Remove),
        com::method(u"Copy", 6, &PropertyBag::Copy, com::boolAt<0>),
        com::property(u"Text", 7, &PropertyBag::get_Text),
        com::method(u"Equals", 8, &PropertyBag::Equals, com::boolValue),
    };
    return table;
}

std::size_t PropertyBag::find(std::u16string_view name) const noexcept
{
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [&](const Entry& entry) { return sameName(entry.name, name); });
    return static_cast<std::size_t>(found - entries_.begin());
}

std::vector<PropertyBag::Entry> PropertyBag::snapshot() const
{
    std::lock_guard lock(mutex_);
    return entries_;
}

HRESULT PropertyBag::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *count = static_cast<LONG>(entries_.size());
    return S_OK;
}

HRESULT PropertyBag::get_Name(LONG index, BSTR* name)
{
    if (name == nullptr) {
        return E_POINTER;
    }
    *name = nullptr;
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return DISP_E_BADINDEX;
    }
    return copyOut(entries_[static_cast<std::size_t>(index)].name, name);
}

HRESULT PropertyBag::get_ValueAt(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    VariantInit(value);
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        return DISP_E_BADINDEX;
    }
    return VariantCopy(value, &entries_[static_cast<std::size_t>(index)].value.get());
}

HRESULT PropertyBag::get_Value(BSTR name, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    VariantInit(value);
    std::lock_guard lock(mutex_);
    const std::size_t at = find(com::bstrView(name));
    if (at == entries_.size()) {
        return S_FALSE;
    }
    return VariantCopy(value, &entries_[at].value.get());
}

HRESULT PropertyBag::put_Value(BSTR name, VARIANT value)
{
    const std::u16string_view key = com::bstrView(name);
    if (key.empty()) {
        return E_INVALIDARG;
    }
    try {
        com::ComVariant copy;
        if (HRESULT hr = VariantCopyInd(copy.receive(), &value); FAILED(hr)) {
            return hr;
        }
        std::u16string newName(key);
        std::lock_guard lock(mutex_);
        const std::size_t at = find(key);
        if (at == entries_.size()) {
            entries_.push_back(Entry{std::move(newName), std::move(copy)});
        } else {
            // The name keeps the spelling it was first set with; the old value leaves with `copy`,
            // released after the lock.
            std::swap(entries_[at].value, copy);
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT PropertyBag::Remove(BSTR name)
{
    Entry removed;
    {
        std::lock_guard lock(mutex_);
        const std::size_t at = find(com::bstrView(name));
        if (at == entries_.size()) {
            return S_FALSE;
        }
        removed = std::move(entries_[at]);
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    return S_OK;
}

HRESULT PropertyBag::Copy(VARIANT_BOOL deep, sa::IPQXPropertyBag** copy)
{
    if (copy == nullptr) {
        return E_POINTER;
    }
    *copy = nullptr;
    try {
        // Copied out first and cloned with no lock held: a Clone may call anything, this bag too.
        std::vector<Entry> entries = snapshot();
        std::optional<CopyGuard> guard;
        if (deep != VARIANT_FALSE) {
            guard.emplace(controllingUnknown());
            for (Entry& entry : entries) {
                if (HRESULT hr = cloneValue(entry.value); FAILED(hr)) {
                    return hr;
                }
            }
        }
        com::ComPtr<sa::IPQXPropertyBag> made;
        if (HRESULT hr = Create(nullptr, sa::IPQXPropertyBag::iid, made.putVoid()); FAILED(hr)) {
            return hr;
        }
        auto* target = static_cast<PropertyBag*>(made.get());
        {
            std::lock_guard lock(target->mutex_);
            target->entries_ = std::move(entries);
        }
        if (guard) {
            guard->made(made.as<IUnknown>(IID_IUnknown));
        }
        *copy = made.detach();
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

namespace {

// The comparison running on this thread, from its outermost pair of bags down: every pair it has
// met. A pair met again counts as equal there: if it differs, that difference is found where the
// pair was first met, and it ends the whole comparison. So bags that hold themselves end, and each
// pair is compared once however many bags hold it (comparing every path anew takes factorial time).
struct ComparisonState {
    int depth = 0;
    std::set<std::pair<const void*, const void*>> met;
};
thread_local ComparisonState comparisonState;

class ComparisonGuard {
public:
    ComparisonGuard(const void* bag, const void* other)
    {
        repeated_ = !comparisonState.met.emplace(bag, other).second;
        ++comparisonState.depth;
    }
    ~ComparisonGuard()
    {
        if (--comparisonState.depth == 0) {
            comparisonState.met.clear();
        }
    }
    ComparisonGuard(const ComparisonGuard&) = delete;
    ComparisonGuard& operator=(const ComparisonGuard&) = delete;

    bool repeated() const noexcept { return repeated_; }

private:
    bool repeated_ = false;
};

// One value of two bags: the same type and value. Nested bags compare as bags, other objects by
// identity (whether held as IUnknown or IDispatch); arrays and by-reference values never reach a bag's comparison
// equal.
HRESULT sameValue(const VARIANT& a, const VARIANT& b, bool& equal)
{
    equal = false;
    const auto isObject = [](VARTYPE type) { return type == VT_DISPATCH || type == VT_UNKNOWN; };
    // An object put as IUnknown by one caller and as IDispatch by another is still one object.
    if (a.vt != b.vt && !(isObject(a.vt) && isObject(b.vt))) {
        return S_OK;
    }
    switch (a.vt) {
        case VT_EMPTY:
        case VT_NULL:
            equal = true;
            break;
        case VT_BSTR:
            equal = com::bstrView(a.bstrVal) == com::bstrView(b.bstrVal);
            break;
        case VT_I1:
            equal = a.cVal == b.cVal;
            break;
        case VT_UI1:
            equal = a.bVal == b.bVal;
            break;
        case VT_I2:
            equal = a.iVal == b.iVal;
            break;
        case VT_UI2:
            equal = a.uiVal == b.uiVal;
            break;
        case VT_I4:
            equal = a.lVal == b.lVal;
            break;
        case VT_UI4:
            equal = a.ulVal == b.ulVal;
            break;
        case VT_INT:
            equal = a.intVal == b.intVal;
            break;
        case VT_UINT:
            equal = a.uintVal == b.uintVal;
            break;
        case VT_I8:
            equal = a.llVal == b.llVal;
            break;
        case VT_UI8:
            equal = a.ullVal == b.ullVal;
            break;
        case VT_R4:
            equal = a.fltVal == b.fltVal;
            break;
        case VT_R8:
            equal = a.dblVal == b.dblVal;
            break;
        case VT_DATE:
            equal = a.date == b.date;
            break;
        case VT_BOOL:
            equal = (a.boolVal != VARIANT_FALSE) == (b.boolVal != VARIANT_FALSE);
            break;
        case VT_CY:
            equal = a.cyVal.int64 == b.cyVal.int64;
            break;
        case VT_ERROR:
            equal = a.scode == b.scode;
            break;
        case VT_DISPATCH:
        case VT_UNKNOWN: {
            if (a.punkVal == nullptr || b.punkVal == nullptr) {
                equal = a.punkVal == b.punkVal;
                break;
            }
            com::ComPtr<IUnknown> first(a.punkVal);
            com::ComPtr<IUnknown> second(b.punkVal);
            if (first.as<IUnknown>(IID_IUnknown).get() == second.as<IUnknown>(IID_IUnknown).get()) {
                equal = true;
                break;
            }
            const auto bagA = first.as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid);
            const auto bagB = second.as<sa::IPQXPropertyBag>(sa::IPQXPropertyBag::iid);
            if (bagA && bagB) {
                VARIANT_BOOL same = VARIANT_FALSE;
                if (HRESULT hr = bagA->Equals(bagB.get(), &same); FAILED(hr)) {
                    return hr;
                }
                equal = same != VARIANT_FALSE;
            }
            break;
        }
        default:
            break;
    }
    return S_OK;
}

}  // namespace

HRESULT PropertyBag::Equals(sa::IPQXPropertyBag* other, VARIANT_BOOL* equal)
{
    if (equal == nullptr) {
        return E_POINTER;
    }
    *equal = VARIANT_FALSE;
    if (other == nullptr) {
        return S_OK;
    }
    try {
        // A pair of bags met again in this comparison counts as equal here: whatever differs is
        // found where the comparison first met the pair.
        const ComparisonGuard guard(controllingUnknown(), other);
        if (guard.repeated()) {
            *equal = VARIANT_TRUE;
            return S_OK;
        }
        // Read with no lock held: the other bag may be this one, or hold it.
        const std::vector<Entry> entries = snapshot();
        LONG otherCount = 0;
        if (HRESULT hr = other->get_Count(&otherCount); FAILED(hr)) {
            return hr;
        }
        // Names are unique without case in a bag, so equal counts and every name found mean the
        // same set of names.
        if (otherCount < 0 || static_cast<std::size_t>(otherCount) != entries.size()) {
            return S_OK;
        }
        for (const Entry& entry : entries) {
            com::ComBstr name(entry.name);
            com::ComVariant value;
            HRESULT hr = other->get_Value(name.get(), value.receive());
            if (FAILED(hr)) {
                return hr;
            }
            if (hr == S_FALSE) {
                return S_OK;
            }
            bool same = false;
            if (hr = sameValue(entry.value.get(), value.get(), same); FAILED(hr) || !same) {
                return hr;
            }
        }
        *equal = VARIANT_TRUE;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT PropertyBag::get_Text(BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    *text = nullptr;
    try {
        const TextGuard guard(controllingUnknown());
        if (guard.repeated()) {
            return copyOut(u"...", text);
        }
        // Described with no lock held: an object's Text may call anything, this bag too.
        const std::vector<Entry> entries = snapshot();
        if (entries.empty()) {
            return copyOut(u"(empty)", text);
        }
        std::u16string line;
        for (const Entry& entry : entries) {
            if (!line.empty()) {
                line += u"; ";
            }
            line += entry.name + u"=" + valueText(entry.value.get());
        }
        return copyOut(line, text);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
