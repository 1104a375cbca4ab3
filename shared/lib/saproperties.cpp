// CSAProperties: the named property set, its loading from a model object's property collection
// and its conversion to an array of values.
#include "shared/lib/saproperties.h"

#include <algorithm>
#include <cstddef>
#include <new>
#include <source_location>
#include <string_view>
#include <utility>

#include "platform/com/ComBstr.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "shared/lib/sa_error.h"

namespace {

using platform::com::ComPtr;
using platform::com::ComVariant;
using platform::com::CriticalSectionLock;

constexpr std::string_view unitName = "saproperties";

[[noreturn]] void raise(HRESULT hr, std::source_location where = std::source_location::current())
{
    sa_error::ThrowErrorId(sa_error::userDefaultLangId, hr, 0, unitName, nullptr, where);
}

void check(HRESULT hr, std::source_location where = std::source_location::current())
{
    if (FAILED(hr)) {
        raise(hr, where);
    }
}

// An outgoing call to the model object; a failure is raised at the caller's line, chained to the
// error the object left.
template <typename Call>
HRESULT call(Call&& outgoing, std::source_location where = std::source_location::current())
{
    return sa_error::Call(unitName, std::forward<Call>(outgoing), where);
}

// The array a names argument holds, following references, and the element type the VARIANT
// declares. *isArray is false for a value that is no array; null with *isArray true is an array
// never dimensioned.
SAFEARRAY* namesArrayOf(const VARIANT& names, VARTYPE* elementType, bool* isArray)
{
    const VARIANT* value = &names;
    // A VARIANT that refers to a VARIANT may refer on; a cycle must not hang us.
    for (int depth = 0; value != nullptr && value->vt == (VT_BYREF | VT_VARIANT) && depth < 16; ++depth) {
        value = value->pvarVal;
    }
    *isArray = value != nullptr && (value->vt & VT_ARRAY) != 0;
    if (!*isArray) {
        return nullptr;
    }
    *elementType = static_cast<VARTYPE>(value->vt & VT_TYPEMASK);
    if ((value->vt & VT_BYREF) != 0) {
        return value->pparray != nullptr ? *value->pparray : nullptr;
    }
    return value->parray;
}

// A name held by a VARIANT element; false when it holds anything but a text.
bool nameOfElement(const VARIANT& element, SABstr* name)
{
    if (element.vt == VT_BSTR) {
        *name = SABstr::fromBstr(element.bstrVal);
        return true;
    }
    if (element.vt == (VT_BYREF | VT_BSTR) && element.pbstrVal != nullptr) {
        *name = SABstr::fromBstr(*element.pbstrVal);
        return true;
    }
    return false;
}

// The names of a LoadValues argument, in order. Every element is checked before any is used, so
// a refused argument leaves the set as it was.
std::vector<SABstr> namesOf(const VARIANT& names)
{
    VARTYPE declared = VT_EMPTY;
    bool isArray = false;
    SAFEARRAY* source = namesArrayOf(names, &declared, &isArray);
    if (!isArray || (declared != VT_BSTR && declared != VT_VARIANT)) {
        raise(E_INVALIDARG);
    }
    if (source == nullptr) {
        return {};
    }
    VARTYPE stored = VT_EMPTY;
    check(SafeArrayGetVartype(source, &stored));
    // The VARIANT's type and the array's own must agree, or the elements would be misread.
    if (stored != declared || SafeArrayGetDim(source) != 1) {
        raise(E_INVALIDARG);
    }
    // A copy, read under its own lock: the caller's array stays untouched and unlocked.
    SafeArrayHolder copy;
    check(SafeArrayCopy(source, copy.receive()));
    void* data = nullptr;
    check(copy.accessData(&data));
    const std::size_t count = copy.get()->rgsabound[0].cElements;
    std::vector<SABstr> result(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (declared == VT_BSTR) {
            result[i] = SABstr::fromBstr(static_cast<BSTR*>(data)[i]);
        } else if (!nameOfElement(static_cast<VARIANT*>(data)[i], &result[i])) {
            raise(E_INVALIDARG);
        }
    }
    return result;
}

ComPtr<sa::IPQXPropertyCollection> propertiesOf(IUnknown* modelObject)
{
    if (modelObject == nullptr) {
        raise(E_POINTER);
    }
    ComPtr<sa::IPQXModelObject> model;
    const HRESULT hr = modelObject->QueryInterface(sa::IPQXModelObject::iid, model.putVoid());
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !model)) {
        raise(E_POINTER);
    }
    check(hr);
    ComPtr<sa::IPQXPropertyCollection> properties;
    call([&] { return model->get_Properties(properties.put()); });
    if (!properties) {
        raise(E_POINTER);
    }
    return properties;
}

}  // namespace

ComPtr<CSAProperties> CSAProperties::CreateInstance()
{
    ComPtr<ISAObject> created;
    check(Create(nullptr, ISAObject::iid, created.putVoid()));
    ComPtr<CSAProperties> result;
    result.attach(static_cast<CSAProperties*>(created.detach()));
    return result;
}

void CSAProperties::Resize(LONG count)
{
    if (count < 0) {
        raise(E_INVALIDARG);
    }
    CriticalSectionLock lock(section_);
    try {
        std::vector<Entry> entries(static_cast<std::size_t>(count));
        entries_ = std::move(entries);
    } catch (const std::bad_alloc&) {
        raise(E_OUTOFMEMORY);
    }
}

LONG CSAProperties::GetCount() const
{
    CriticalSectionLock lock(section_);
    return static_cast<LONG>(entries_.size());
}

void CSAProperties::SetName(LONG index, const SABstr& name)
{
    CriticalSectionLock lock(section_);
    entryAt(index).name = name;
}

SABstr CSAProperties::GetName(LONG index) const
{
    CriticalSectionLock lock(section_);
    return entryAt(index).name;
}

void CSAProperties::SetValue(LONG index, const VARIANT& value)
{
    CriticalSectionLock lock(section_);
    Entry& entry = entryAt(index);
    // By value: a reference would point into the caller's storage, which may be gone when the
    // set is read.
    ComVariant copy;
    check(VariantCopyInd(copy.receive(), &value));
    entry.value = std::move(copy);
    entry.set = true;
}

bool CSAProperties::GetValue(LONG index, VARIANT* value) const
{
    CriticalSectionLock lock(section_);
    const Entry& entry = entryAt(index);
    if (value == nullptr) {
        raise(E_POINTER);
    }
    if (!entry.set) {
        return false;
    }
    check(VariantCopy(value, &entry.value.get()));
    return true;
}

bool CSAProperties::IsSet(LONG index) const
{
    CriticalSectionLock lock(section_);
    return entryAt(index).set;
}

bool CSAProperties::AllSet() const
{
    CriticalSectionLock lock(section_);
    return std::all_of(entries_.begin(), entries_.end(), [](const Entry& entry) { return entry.set; });
}

void CSAProperties::LoadValues(const VARIANT& names, IUnknown* modelObject)
{
    std::vector<SABstr> list = namesOf(names);
    if (list.empty()) {
        return;
    }
    ComPtr<sa::IPQXPropertyCollection> properties = propertiesOf(modelObject);
    // Built aside and swapped in, so a failure part way leaves the set as it was.
    std::vector<Entry> entries(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        Entry& entry = entries[i];
        entry.name = std::move(list[i]);
        platform::com::ComBstr name = entry.name.toComBstr();
        ComVariant found;
        // Anything but S_OK leaves the entry unset: some collections answer an absent name with
        // an error rather than S_FALSE, and an unset entry is fetched from the server later.
        if (properties->Lookup(name.get(), found.receive()) == S_OK) {
            entry.value = std::move(found);
            entry.set = true;
        }
    }
    CriticalSectionLock lock(section_);
    entries_ = std::move(entries);
}

SafeArrayHolder CSAProperties::ToArray() const
{
    CriticalSectionLock lock(section_);
    SafeArrayHolder array(SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(entries_.size())));
    if (array.get() == nullptr) {
        raise(E_OUTOFMEMORY);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].set) {
            LONG index = static_cast<LONG>(i);
            VARIANT value = entries_[i].value.get();  // a view: PutElement stores its own copy
            check(SafeArrayPutElement(array.get(), &index, &value));
        }
    }
    return array;
}

CSAProperties::Entry& CSAProperties::entryAt(LONG index)
{
    return const_cast<Entry&>(std::as_const(*this).entryAt(index));
}

const CSAProperties::Entry& CSAProperties::entryAt(LONG index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries_.size()) {
        raise(DISP_E_BADINDEX);
    }
    return entries_[static_cast<std::size_t>(index)];
}
