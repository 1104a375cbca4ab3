// Fields: the item rules of the field collection, its look-up by name through the name index, and
// its dispatch table.
#include "reportserver/models/Fields.h"

#include <new>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/LocaleText.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "reportserver/models/TextReading.h"

namespace platform::reportserver {

namespace {

// The field is called unchecked, so it must not be null. On failure name keeps what it held.
HRESULT nameOf(sa::IPQXField* field, std::u16string& name)
{
    BSTR text = nullptr;
    const HRESULT hr = field->get_Name(&text);
    if (SUCCEEDED(hr)) {
        name.assign(com::bstrView(text));
    }
    // SysFreeString accepts null, so a call that gave no text needs no branch of its own.
    SysFreeString(text);
    return hr;
}

// The field seen through another interface. The callers take a null result to mean that the field
// is not of the class behind Face.
template <typename Face>
com::ComPtr<Face> asFace(sa::IPQXField* field)
{
    return com::ComPtr<sa::IPQXField>(field).as<Face>(Face::iid);
}

// Both fields of the class behind Face: compared by that class's Equals, which sees every
// property. Otherwise not decided here.
template <typename Face>
bool compareAs(sa::IPQXField* a, sa::IPQXField* b, bool& equal, HRESULT& hr)
{
    const com::ComPtr<Face> faceA = asFace<Face>(a);
    const com::ComPtr<Face> faceB = faceA ? asFace<Face>(b) : com::ComPtr<Face>();
    if (!faceA || !faceB) {
        return false;
    }
    // A failing Equals still counts as decided: true is returned with the failure in hr, so the
    // caller reports it and does not go on to compare names.
    hr = itemsEqual(faceA.get(), faceB.get(), equal);
    return true;
}

// Follows compareAs: false means the field lacks Face and text and hr are untouched; true means hr
// holds the outcome, failure included.
template <typename Face>
bool describeAs(sa::IPQXField* field, std::u16string& text, HRESULT& hr)
{
    const com::ComPtr<Face> face = asFace<Face>(field);
    if (!face) {
        return false;
    }
    hr = itemText(face.get(), text);
    return true;
}

}  // namespace

HRESULT FieldItems::equal(sa::IPQXField* a, sa::IPQXField* b, bool& equal)
{
    equal = false;
    // Covers two nulls as well, so the next test is left with exactly one null, which is unequal
    // and no error.
    if (a == b) {
        equal = true;
        return S_OK;
    }
    if (a == nullptr || b == nullptr) {
        return S_OK;
    }
    HRESULT hr = S_OK;
    // The chain stops at the first interface that both fields have, and hr is that comparison's
    // result. A parameter field against a formula field matches no pair unless they share one of
    // these interfaces, and falls through to the names.
    if (compareAs<sa::IPQXModelField>(a, b, equal, hr) || compareAs<sa::IPQXDatabaseField>(a, b, equal, hr) ||
        compareAs<sa::IPQXParameterField>(a, b, equal, hr) || compareAs<sa::IPQXFormulaField>(a, b, equal, hr) ||
        compareAs<sa::IPQXSummaryField>(a, b, equal, hr) || compareAs<sa::IPQXGroupNameField>(a, b, equal, hr)) {
        return hr;
    }
    std::u16string nameA;
    std::u16string nameB;
    if (hr = nameOf(a, nameA); FAILED(hr)) {
        return hr;
    }
    if (hr = nameOf(b, nameB); FAILED(hr)) {
        return hr;
    }
    // An exact comparison, unlike the look-up by name: "Total" and "TOTAL" are unequal here, while
    // FindByName ignores case.
    equal = nameA == nameB;
    return S_OK;
}

HRESULT FieldItems::text(sa::IPQXField* field, std::u16string& text)
{
    if (field == nullptr) {
        return E_POINTER;
    }
    // The other field classes are described by their names: a parameter list reads as names.
    HRESULT hr = S_OK;
    if (describeAs<sa::IPQXModelField>(field, text, hr) || describeAs<sa::IPQXDatabaseField>(field, text, hr)) {
        return hr;
    }
    return nameOf(field, text);
}

HRESULT FieldItems::name(sa::IPQXField* field, std::u16string& name)
{
    if (field == nullptr) {
        return E_POINTER;
    }
    return nameOf(field, name);
}

// Built once, on the first call, and shared by every Fields object. Callers using IDispatch may
// hold on to the numbers, so an existing member has to keep its own; DISPID_VALUE makes Item the
// default member.
const com::DispatchTable<Fields>& Fields::dispatchTable()
{
    static const com::DispatchTable<Fields> table =
        modelTable(com::property(u"Count", 1, &Fields::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &Fields::get_Item), com::method(u"Add", 2, &Fields::Add),
                   com::method(u"FindByName", 3, &Fields::FindByName), com::method(u"Insert", 4, &Fields::Insert),
                   com::method(u"Remove", 5, &Fields::Remove), com::method(u"Move", 6, &Fields::Move),
                   com::method(u"IndexOf", 7, &Fields::IndexOf), com::method(u"Reserve", 8, &Fields::Reserve));
    return table;
}

HRESULT Fields::get_Item(LONG index, sa::IPQXField** field)
{
    const HRESULT hr = OrderedCollection::get_Item(index, field);
    if (SUCCEEDED(hr)) {
        // Marked before this call returns, so the caller cannot rename the field through the
        // pointer before the index knows that its names may be out of date. A failed call hands
        // out nothing and leaves the mark alone.
        locked([](const State& state) { state.names.markHandedOut(); });
    }
    return hr;
}

// The index answers from the names it keeps. The field it names is asked once, after the lock is
// released, whether it still has that name; a field renamed in place since, or a miss while fields
// have been handed out, makes every name be read again.
HRESULT Fields::FindByName(BSTR name, LCID lcid, LONG* index)
{
    if (index == nullptr) {
        return E_POINTER;
    }
    *index = -1;
    try {
        const std::u16string_view wanted = com::bstrView(name);
        struct Answer {
            com::ComPtr<Item> field;
            LONG at = -1;
            bool mayBeStale = false;
        };
        // Position and field are taken under one lock, so they belong together. The reference in
        // Answer keeps the field alive for the name check even if it is removed from the
        // collection meanwhile.
        const Answer answer = locked([&](const State& state) {
            const std::size_t at = state.names.find(wanted, lcid);
            if (at == NameIndex::npos) {
                // An empty field stands for a miss. If no field was ever marked as handed out, the
                // miss is final and no name is read again.
                return Answer{{}, -1, state.names.handedOut()};
            }
            return Answer{state.items[at], static_cast<LONG>(at), false};
        });
        if (!answer.field) {
            return answer.mayBeStale ? rescan(wanted, lcid, index) : S_OK;
        }
        std::u16string current;
        if (HRESULT hr = nameOf(answer.field.get(), current); FAILED(hr)) {
            return hr;
        }
        // Say the index keeps "Total" at 2 and that field was since renamed "Sum": the look-up for
        // "Total" lands on 2, reads "Sum", and the rescan decides whether another field has the
        // name.
        if (com::compareNoCase(current, wanted, lcid) != 0) {
            return rescan(wanted, lcid, index);
        }
        *index = answer.at;
        return S_OK;
    } catch (const std::bad_alloc&) {
        // Also covers rescan, which is called inside this try and has no handler of its own.
        return E_OUTOFMEMORY;
    }
}

// Expects *index to be -1 already, as FindByName sets it: a failure return leaves it as it is. May
// throw bad_alloc.
HRESULT Fields::rescan(std::u16string_view wanted, LCID lcid, LONG* index)
{
    struct Snapshot {
        std::vector<com::ComPtr<Item>> items;
        std::uint64_t revision = 0;
    };
    // The items and the revision are copied under one lock, so that the revision tells later
    // whether the names still fit the collection. The names themselves are read without the lock.
    const Snapshot taken = locked([](const State& state) { return Snapshot{state.items, state.names.revision()}; });
    std::vector<std::u16string> names;
    names.reserve(taken.items.size());
    for (const com::ComPtr<Item>& field : taken.items) {
        std::u16string read;
        // One field that fails to give its name ends the whole look-up, and the index keeps its
        // earlier names.
        if (HRESULT hr = nameOf(field.get(), read); FAILED(hr)) {
            return hr;
        }
        names.push_back(std::move(read));
    }
    // Searched before the names are moved into the index below, which would leave this vector
    // without them.
    const std::size_t at = findNameNoCase(names, wanted, lcid);
    locked([&](State& state) {
        // Names go by position, so a list read at revision 7 is dropped if the collection is at 8
        // by now. The answer still comes from the snapshot, and its position is the one the field
        // had there.
        if (state.names.revision() == taken.revision) {
            state.names.assign(std::move(names));
        }
    });
    *index = at == NameIndex::npos ? -1 : static_cast<LONG>(at);
    // A name that is not found is a success with -1, the same as a miss in FindByName.
    return S_OK;
}

}  // namespace platform::reportserver
