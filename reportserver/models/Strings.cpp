// Strings: texts kept as values, compared case-sensitively.
#include "reportserver/models/Strings.h"

#include <new>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

namespace platform::reportserver {

namespace {

// Keeps an ordered list of texts and offers it by count, zero-based index and append, with
// comparison, display text and XML storage. Strings reaches its StringsState through locked and
// copies texts in and out, so it never keeps a caller's BSTR. The free function readStrings works
// from the other side: it copies a list out through the interface alone, with one call for each
// text. This element name is shared by save and load and ties the stored form together.
constexpr std::u16string_view itemName = u"Item";

}  // namespace

HRESULT StringsState::equals(const StringsState& other, bool& equal) const
{
    // Order and duplicates count: "a", "b" is not equal to "b", "a".
    equal = items == other.items;
    return S_OK;
}

std::u16string StringsState::text() const
{
    if (items.empty()) {
        // Only for a list without items; a list holding one empty text gives an empty string.
        return u"(empty)";
    }
    std::u16string joined;
    for (const std::u16string& item : items) {
        if (!joined.empty()) {
            joined += u"; ";
        }
        joined += item;
    }
    return joined;
}

void StringsState::save(IXmlDomElement* element, const _xml_util::XmlContext&) const
{
    // Written even when empty: an empty text is an item of its own, not a missing one.
    for (const std::u16string& item : items) {
        const com::ComPtr<IXmlDomElement> child = _xml_util::appendChildElement(element, itemName);
        if (!item.empty()) {
            _xml_util::appendText(child.get(), item);
        }
    }
}

void StringsState::load(IXmlDomElement* element, const _xml_util::XmlContext&)
{
    // Appends without clearing first, so it expects a state that has no items yet.
    for (const com::ComPtr<IXmlDomElement>& child : childElements(element, itemName)) {
        const com::ComVariant text = _xml_util::elementText(child.get());
        // An element without text becomes an empty item, which brings back the empty texts that
        // save wrote as bare elements.
        items.emplace_back(text.type() == VT_BSTR ? com::bstrView(text.get().bstrVal) : std::u16string_view());
    }
}

const com::DispatchTable<Strings>& Strings::dispatchTable()
{
    static const com::DispatchTable<Strings> table =
        modelTable(com::property(u"Count", 1, &Strings::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &Strings::get_Item), com::method(u"Add", 2, &Strings::Add));
    return table;
}

HRESULT Strings::get_Count(LONG* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = locked([](const StringsState& state) { return static_cast<LONG>(state.items.size()); });
    return S_OK;
}

HRESULT Strings::get_Item(LONG index, BSTR* text)
{
    if (text == nullptr) {
        return E_POINTER;
    }
    *text = nullptr;
    try {
        std::u16string found;
        // The range check and the copy share one lock, so the list cannot change between them.
        // With three items, 0 to 2 are valid, while -1 and 3 give DISP_E_BADINDEX.
        const bool inRange = locked([&](const StringsState& state) {
            if (index < 0 || static_cast<std::size_t>(index) >= state.items.size()) {
                return false;
            }
            found = state.items[index];
            return true;
        });
        return inRange ? copyText(found, text) : DISP_E_BADINDEX;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Strings::Add(BSTR text)
{
    try {
        // Copied before the lock is taken, which leaves only a move into the list to do under it.
        std::u16string copy(com::bstrView(text));
        locked([&](StringsState& state) { state.items.push_back(std::move(copy)); });
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT readStrings(sa::IPQXStrings* strings, std::vector<std::u16string>& texts)
{
    // Cleared first, so a null list gives no texts and S_OK. After a failure, the texts read up to
    // then are still in the vector.
    texts.clear();
    if (strings == nullptr) {
        return S_OK;
    }
    LONG count = 0;
    if (HRESULT hr = strings->get_Count(&count); FAILED(hr)) {
        return hr;
    }
    try {
        for (LONG i = 0; i < count; ++i) {
            com::ComBstr text;
            if (HRESULT hr = strings->get_Item(i, text.receive()); FAILED(hr)) {
                return hr;
            }
            texts.emplace_back(text.view());
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
