// CustomFunctions: the collection's item rules, its look-up by name and its dispatch table.
#include "reportserver/models/CustomFunctions.h"

#include <new>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/LocaleText.h"

namespace platform::reportserver {

HRESULT CustomFunctionItems::text(Item* item, std::u16string& text)
{
    if (item == nullptr) {
        return E_POINTER;
    }
    BSTR described = nullptr;
    const HRESULT hr = item->get_Description(&described);
    if (SUCCEEDED(hr)) {
        text.assign(com::bstrView(described));
    }
    SysFreeString(described);
    return hr;
}

// The items are copied out under the lock and asked for their names after it is released: a
// function may be of another implementation, and no call leaves this object with its lock held.
// Names are case-folded under the neutral locale, so "TAX" finds "Tax" whatever the user's
// language.
HRESULT CustomFunctions::FindByName(BSTR name, LONG* index)
{
    if (index == nullptr) {
        return E_POINTER;
    }
    *index = -1;
    try {
        const std::vector<com::ComPtr<Item>> items = locked([](const State& state) { return state.items; });
        const std::u16string_view wanted = com::bstrView(name);
        for (std::size_t i = 0; i < items.size(); ++i) {
            BSTR itemName = nullptr;
            const HRESULT hr = items[i]->get_Name(&itemName);
            const bool same = SUCCEEDED(hr) && com::compareNoCase(com::bstrView(itemName), wanted, LOCALE_NEUTRAL) == 0;
            SysFreeString(itemName);
            if (FAILED(hr)) {
                return hr;
            }
            if (same) {
                *index = static_cast<LONG>(i);
                return S_OK;
            }
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

const com::DispatchTable<CustomFunctions>& CustomFunctions::dispatchTable()
{
    static const com::DispatchTable<CustomFunctions> table = modelTable(
        com::property(u"Count", 1, &CustomFunctions::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &CustomFunctions::get_Item),
        com::method(u"Add", 2, &CustomFunctions::Add), com::method(u"FindByName", 3, &CustomFunctions::FindByName));
    return table;
}

}  // namespace platform::reportserver
