// Filter: the formula is read off the items whenever there are any, so that it always says what the
// items say; the text put stands only for a filter without items. Compared case-sensitively (a
// change of case changes the formula).
#include "reportserver/models/Filter.h"

#include <new>

#include "platform/com/ComBstr.h"
#include "reportserver/models/FilterItems.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"

namespace platform::reportserver {

HRESULT FilterState::detach(bool deep)
{
    return deep ? cloneNested(items) : S_OK;
}

HRESULT FilterState::formula(std::u16string& text) const
{
    text = formulaText;
    if (!items) {
        return S_OK;
    }
    LONG count = 0;
    if (HRESULT hr = items->get_Count(&count); FAILED(hr)) {
        return hr;
    }
    if (count == 0) {
        return S_OK;
    }
    com::ComBstr joined;
    if (HRESULT hr = items->get_Text(joined.receive()); FAILED(hr)) {
        return hr;
    }
    text = joined.toU16String();
    return S_OK;
}

HRESULT FilterState::equals(const FilterState& other, bool& equal) const
{
    equal = false;
    std::u16string mine;
    std::u16string theirs;
    if (HRESULT hr = formula(mine); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = other.formula(theirs); FAILED(hr)) {
        return hr;
    }
    equal = mine == theirs;
    return S_OK;
}

std::u16string FilterState::text() const
{
    std::u16string read;
    return u"filter: " + (SUCCEEDED(formula(read)) ? read : std::u16string(u"?"));
}

void FilterState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    _xml_util::writeString(element, u"FormulaText", SABstr(formulaText), context);
    saveNested(element, u"Items", items, context);
}

// A filter saved without items reads as one with an empty collection, as a new filter has.
void FilterState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    formulaText = readStringElement(element, u"FormulaText");
    items = loadNested<sa::IPQXFilterItems>(element, u"Items", context);
    ensureHeld<FilterItems>(items);
}

const com::DispatchTable<Filter>& Filter::dispatchTable()
{
    static const com::DispatchTable<Filter> table =
        modelTable(com::property(u"FormulaText", 1, &Filter::get_FormulaText, &Filter::put_FormulaText),
                   com::property(u"Items", 2, &Filter::get_Items));
    return table;
}

HRESULT Filter::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    com::ComPtr<sa::IPQXFilterItems> items;
    if (HRESULT hr = makeHeld<FilterItems>(items); FAILED(hr)) {
        return hr;
    }
    locked([&](FilterState& state) { state.items.swap(items); });
    return S_OK;
}

HRESULT Filter::get_FormulaText(BSTR* formulaText)
{
    if (formulaText == nullptr) {
        return E_POINTER;
    }
    *formulaText = nullptr;
    try {
        std::u16string text;
        if (HRESULT hr = snapshot().formula(text); FAILED(hr)) {
            return hr;
        }
        return copyText(text, formulaText);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT Filter::put_FormulaText(BSTR formulaText)
{
    return writeText(&FilterState::formulaText, formulaText);
}

HRESULT Filter::get_Items(sa::IPQXFilterItems** items)
{
    if (items == nullptr) {
        return E_POINTER;
    }
    return locked([&](const FilterState& state) { return state.items.copyTo(items); });
}

}  // namespace platform::reportserver
