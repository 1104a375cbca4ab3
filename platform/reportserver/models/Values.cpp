// Values: plain values only (numbers, texts, dates, Booleans), so copies are whole and deep and
// shallow copies are alike.
#include "platform/reportserver/models/Values.h"

#include "platform/com/VariantChange.h"
#include "platform/reportserver/models/ModelCollection.h"

namespace platform::reportserver {

namespace {

// The value as text, as a message shows it; "?" for one that has none.
std::u16string valueText(const VARIANT& value)
{
    if (value.vt == VT_EMPTY) {
        return u"";
    }
    // The conversion writes into a variant of its own, so the value being shown keeps its type,
    // and the converted string is released on return.
    com::ComVariant text;
    if (FAILED(VariantChangeType(text.receive(), &value, 0, VT_BSTR))) {
        return u"?";
    }
    return std::u16string(com::bstrView(text.get().bstrVal));
}

// Whether a value can be held as it is. Arrays, references into a caller's memory and object
// pointers are refused; other types pass.
bool isPlainValue(const VARIANT& value)
{
    // These are flag bits joined to a base type, so an array of VT_I4 would slip past the plain
    // comparisons below.
    if ((value.vt & (VT_ARRAY | VT_BYREF)) != 0) {
        return false;
    }
    return value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN && value.vt != VT_VARIANT;
}

}  // namespace

HRESULT ValuesState::equals(const ValuesState& other, bool& equal) const
{
    // Unequal sizes skip the loop, so index i is valid in both lists.
    equal = values.size() == other.values.size();
    for (std::size_t i = 0; equal && i < values.size(); ++i) {
        const VARIANT& a = values[i].get();
        const VARIANT& b = other.values[i].get();
        // The type counts as well as the text: a VT_I4 of 5 and a VT_BSTR "5" read alike but are
        // unequal.
        equal = a.vt == b.vt && valueText(a) == valueText(b);
    }
    return S_OK;
}

std::u16string ValuesState::text() const
{
    if (values.empty()) {
        return u"(empty)";
    }
    std::u16string joined;
    for (const com::ComVariant& value : values) {
        if (!joined.empty()) {
            joined += itemSeparator;
        }
        joined += valueText(value.get());
    }
    return joined;
}

void ValuesState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    for (const com::ComVariant& value : values) {
        _xml_util::writeVariantElement(element, itemElement, value.get(), context);
    }
}

// Appends one value per item element and clears nothing first.
void ValuesState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    for (const com::ComPtr<IXmlDomElement>& child : childElements(element, itemElement)) {
        com::ComVariant value;
        _xml_util::readVariant(child.get(), value.receive(), nullptr, context);
        values.push_back(std::move(value));
    }
}

const com::DispatchTable<Values>& Values::dispatchTable()
{
    // Built once, on the first call. Item carries DISPID_VALUE, which makes it the default member
    // for automation clients.
    static const com::DispatchTable<Values> table{
        com::method(u"Clone", 1001, &Values::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &Values::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &Values::Equals, com::boolValue),
        com::property(u"Text", 1004, &Values::get_Text),
        com::property(u"Count", 1, &Values::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &Values::get_Item),
        com::method(u"Add", 2, &Values::Add),
    };
    return table;
}

HRESULT Values::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = locked([](const ValuesState& state) { return static_cast<LONG>(state.values.size()); });
    return S_OK;
}

HRESULT Values::get_Item(LONG index, VARIANT* value)
{
    if (value == nullptr) {
        return E_POINTER;
    }
    // VariantCopy clears its target first, so the caller's uninitialised memory must become
    // VT_EMPTY before it. A bad index therefore also leaves an empty value.
    VariantInit(value);
    return locked([&](const ValuesState& state) {
        // With three values, 0 to 2 pass; 3 and -1 are refused.
        if (index < 0 || static_cast<std::size_t>(index) >= state.values.size()) {
            return DISP_E_BADINDEX;
        }
        return VariantCopy(value, &state.values[index].get());
    });
}

HRESULT Values::Add(VARIANT value)
{
    if (!isPlainValue(value)) {
        return E_INVALIDARG;
    }
    try {
        // The copy is finished before the list is touched, so a failed copy leaves the list
        // unchanged.
        com::ComVariant copy;
        if (HRESULT hr = copy.copyFrom(value); FAILED(hr)) {
            return hr;
        }
        locked([&](ValuesState& state) { state.values.push_back(std::move(copy)); });
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Growing the list can throw, and no C++ exception may cross a COM method boundary.
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
