// Fields: the item rules of the field collection, its look-up by name and its dispatch table.
#include "platform/reportserver/models/Fields.h"

#include <new>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/TextReading.h"

namespace platform::reportserver {

namespace {

// Compares, describes and looks up fields through whichever interface each one answers. The
// equality and text rules ask for the model interface first, then the database interface, and fall
// back on the plain name. FindByName works on names alone and matches without regard to case,
// whereas the name fallback of the equality rule is case-sensitive. So "Total" and "total" are one
// name to the look-up but two different fields to a comparison by name.
HRESULT nameOf(sa::IPQXField* field, std::u16string& name)
{
    BSTR text = nullptr;
    const HRESULT hr = field->get_Name(&text);
    if (SUCCEEDED(hr)) {
        name.assign(com::bstrView(text));
    }
    SysFreeString(text);
    return hr;
}

com::ComPtr<sa::IPQXModelField> asModelField(sa::IPQXField* field)
{
    return com::ComPtr<sa::IPQXField>(field).as<sa::IPQXModelField>(sa::IPQXModelField::iid);
}

com::ComPtr<sa::IPQXDatabaseField> asDatabaseField(sa::IPQXField* field)
{
    return com::ComPtr<sa::IPQXField>(field).as<sa::IPQXDatabaseField>(sa::IPQXDatabaseField::iid);
}

}  // namespace

HRESULT FieldItems::equal(sa::IPQXField* a, sa::IPQXField* b, bool& equal)
{
    // Cleared first, so an early return or a failing get_Name leaves the answer at false.
    equal = false;
    if (a == b) {
        equal = true;
        return S_OK;
    }
    // Two nulls were already equal by the pointer test above, so exactly one is null here: the
    // fields differ, and that is no error.
    if (a == nullptr || b == nullptr) {
        return S_OK;
    }
    // The queried pointers stay in locals because itemsEqual receives them raw; the references
    // must outlive the call.
    const com::ComPtr<sa::IPQXModelField> modelA = asModelField(a);
    const com::ComPtr<sa::IPQXModelField> modelB = asModelField(b);
    if (modelA && modelB) {
        return itemsEqual(modelA.get(), modelB.get(), equal);
    }
    const com::ComPtr<sa::IPQXDatabaseField> databaseA = asDatabaseField(a);
    const com::ComPtr<sa::IPQXDatabaseField> databaseB = asDatabaseField(b);
    if (databaseA && databaseB) {
        return itemsEqual(databaseA.get(), databaseB.get(), equal);
    }
    std::u16string nameA;
    std::u16string nameB;
    if (HRESULT hr = nameOf(a, nameA); FAILED(hr)) {
        return hr;
    }
    if (HRESULT hr = nameOf(b, nameB); FAILED(hr)) {
        return hr;
    }
    equal = nameA == nameB;
    return S_OK;
}

HRESULT FieldItems::text(sa::IPQXField* field, std::u16string& text)
{
    if (field == nullptr) {
        return E_POINTER;
    }
    if (const com::ComPtr<sa::IPQXModelField> model = asModelField(field)) {
        return itemText(model.get(), text);
    }
    if (const com::ComPtr<sa::IPQXDatabaseField> database = asDatabaseField(field)) {
        return itemText(database.get(), text);
    }
    return nameOf(field, text);
}

const com::DispatchTable<Fields>& Fields::dispatchTable()
{
    // Built once, on the first call, and shared by all instances. DISPID_VALUE makes Item the
    // default member, so a script can index the collection directly.
    static const com::DispatchTable<Fields> table{
        com::method(u"Clone", 1001, &Fields::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &Fields::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &Fields::Equals, com::boolValue),
        com::property(u"Text", 1004, &Fields::get_Text),
        com::property(u"Count", 1, &Fields::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &Fields::get_Item),
        com::method(u"Add", 2, &Fields::Add),
        com::method(u"FindByName", 3, &Fields::FindByName),
    };
    return table;
}

// The items are copied out under the lock and asked for their names after it is released: a
// field may be of another implementation, and no call leaves this object with its lock held.
HRESULT Fields::FindByName(BSTR name, LONG* index)
{
    if (index == nullptr) {
        return E_POINTER;
    }
    *index = -1;
    try {
        const std::vector<com::ComPtr<Item>> items = locked([](const State& state) { return state.items; });
        const std::u16string_view wanted = com::bstrView(name);
        for (std::size_t i = 0; i < items.size(); ++i) {
            std::u16string itemName;
            if (HRESULT hr = nameOf(items[i].get(), itemName); FAILED(hr)) {
                return hr;
            }
            // The lowest index wins among duplicates: with "Id", "Name" and "NAME", a search for
            // "name" gives 1.
            if (sameNameNoCase(itemName, wanted)) {
                *index = static_cast<LONG>(i);
                return S_OK;
            }
        }
        // Not found is a success with the index at -1, so a caller has to test the index, not only
        // the HRESULT.
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Copying the items or a name can throw, and no C++ exception may cross a COM call.
        return E_OUTOFMEMORY;
    }
}

}  // namespace platform::reportserver
