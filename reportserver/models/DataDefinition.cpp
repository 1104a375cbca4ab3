// DataDefinition: seven parts held as objects of their own; a deep copy clones each of them. The
// collections are always there (a definition read from XML without one gets an empty one), the
// filters only when put.
#include "reportserver/models/DataDefinition.h"

#include <utility>

#include "reportserver/models/Fields.h"
#include "reportserver/models/Groups.h"
#include "reportserver/models/HeldObject.h"
#include "reportserver/models/NestedObject.h"
#include "reportserver/models/Sorts.h"

namespace platform::reportserver {

namespace {

// The collection's count, 0 when it cannot tell.
template <typename Collection>
LONG countOf(Collection* collection)
{
    LONG count = 0;
    if (collection == nullptr || FAILED(collection->get_Count(&count))) {
        // A plain 0 and not count, which a failing get_Count may already have written to.
        return 0;
    }
    return count;
}

void addCount(std::u16string& text, LONG count, std::u16string_view one, std::u16string_view many)
{
    // An empty collection adds nothing, not even a separator, so the list never shows "0 groups".
    if (count == 0) {
        return;
    }
    if (!text.empty()) {
        text += u", ";
    }
    // With text "2 result fields" and a count of 1, the separator above and this line give "2
    // result fields, 1 group".
    text += numberText(count) + u" " + std::u16string(count == 1 ? one : many);
}

// Each part in turn, stopping at the first that fails or differs.
template <typename Part, typename... Rest>
HRESULT allEqual(bool& equal, const std::pair<Part*, Part*>& first, const Rest&... rest)
{
    // A difference is a successful answer: the result is then S_OK with equal false. A failure
    // code also ends the walk, and equal has no meaning in that case.
    if (HRESULT hr = nestedEqual(first.first, first.second, equal); FAILED(hr) || !equal) {
        return hr;
    }
    // The branch is decided at compile time because allEqual needs at least one pair; an ordinary
    // if would still compile the call with none left and fail to build.
    if constexpr (sizeof...(rest) == 0) {
        return S_OK;
    } else {
        return allEqual(equal, rest...);
    }
}

}  // namespace

HRESULT DataDefinitionState::detach(bool deep)
{
    // A shallow copy keeps the pointers it was given, so both definitions then work on the same
    // collections and filters.
    if (!deep) {
        return S_OK;
    }
    // Each clone replaces the pointer in this state, and hr carries the first failure past the
    // remaining steps. If cloning sorts fails, say, resultFields and groups are already clones
    // while the later parts are still shared, so a state whose detach failed is no usable deep
    // copy.
    HRESULT hr = cloneNested(resultFields);
    if (SUCCEEDED(hr)) {
        hr = cloneNested(groups);
    }
    if (SUCCEEDED(hr)) {
        hr = cloneNested(sorts);
    }
    if (SUCCEEDED(hr)) {
        hr = cloneNested(formulaFields);
    }
    if (SUCCEEDED(hr)) {
        hr = cloneNested(parameterFields);
    }
    if (SUCCEEDED(hr)) {
        hr = cloneNested(recordFilter);
    }
    if (SUCCEEDED(hr)) {
        hr = cloneNested(groupFilter);
    }
    return hr;
}

HRESULT DataDefinitionState::equals(const DataDefinitionState& other, bool& equal) const
{
    // Set before the first comparison so that a value left over from the caller cannot pass for a
    // result.
    equal = false;
    return allEqual(
        equal, std::pair{resultFields.get(), other.resultFields.get()}, std::pair{groups.get(), other.groups.get()},
        std::pair{sorts.get(), other.sorts.get()}, std::pair{formulaFields.get(), other.formulaFields.get()},
        std::pair{parameterFields.get(), other.parameterFields.get()},
        std::pair{recordFilter.get(), other.recordFilter.get()}, std::pair{groupFilter.get(), other.groupFilter.get()});
}

std::u16string DataDefinitionState::text() const
{
    // Collected apart from the final text, because addCount decides on its comma by whether the
    // string is still empty, and the leading "data definition: " would make it add one too early.
    std::u16string counts;
    addCount(counts, countOf(resultFields.get()), u"result field", u"result fields");
    addCount(counts, countOf(groups.get()), u"group", u"groups");
    addCount(counts, countOf(sorts.get()), u"sort", u"sorts");
    addCount(counts, countOf(formulaFields.get()), u"formula field", u"formula fields");
    addCount(counts, countOf(parameterFields.get()), u"parameter field", u"parameter fields");
    std::u16string text = u"data definition: ";
    // The bar is written only after at least one count. A definition with empty collections and no
    // filters reads "data definition: no record filter".
    if (!counts.empty()) {
        text += counts + u" | ";
    }
    text += recordFilter ? nestedText(recordFilter.get()) : std::u16string(u"no record filter");
    // A missing group filter is left out silently, unlike a missing record filter, which is named
    // as such.
    if (groupFilter) {
        text += u" | group " + nestedText(groupFilter.get());
    }
    return text;
}

void DataDefinitionState::save(IXmlDomElement* element, const _xml_util::XmlContext& context) const
{
    // These element names are the ones load looks for, so the two lists have to change together.
    saveNested(element, u"ResultFields", resultFields, context);
    saveNested(element, u"Groups", groups, context);
    saveNested(element, u"Sorts", sorts, context);
    saveNested(element, u"FormulaFields", formulaFields, context);
    saveNested(element, u"ParameterFields", parameterFields, context);
    saveNested(element, u"RecordFilter", recordFilter, context);
    saveNested(element, u"GroupFilter", groupFilter, context);
}

void DataDefinitionState::load(IXmlDomElement* element, const _xml_util::XmlContext& context)
{
    resultFields = loadNested<sa::IPQXFields>(element, u"ResultFields", context);
    // The member is an interface pointer, so the template argument names the class to create when
    // the XML gave no collection. Each of the five loads is followed by such a call, which keeps
    // the collections non-null for the rest of the code.
    ensureHeld<Fields>(resultFields);
    groups = loadNested<sa::IPQXGroups>(element, u"Groups", context);
    ensureHeld<Groups>(groups);
    sorts = loadNested<sa::IPQXSorts>(element, u"Sorts", context);
    ensureHeld<Sorts>(sorts);
    formulaFields = loadNested<sa::IPQXFields>(element, u"FormulaFields", context);
    ensureHeld<Fields>(formulaFields);
    parameterFields = loadNested<sa::IPQXFields>(element, u"ParameterFields", context);
    ensureHeld<Fields>(parameterFields);
    // The filters get no ensureHeld: an absent one has to stay null, as text and equals tell a
    // missing filter from a present one.
    recordFilter = loadNested<sa::IPQXFilter>(element, u"RecordFilter", context);
    groupFilter = loadNested<sa::IPQXFilter>(element, u"GroupFilter", context);
}

const com::DispatchTable<DataDefinition>& DataDefinition::dispatchTable()
{
    using D = DataDefinition;
    // Only the two filters have a put function. The collections cannot be replaced through this
    // table, which helps keep them non-null; callers change the collection they are given instead.
    static const com::DispatchTable<DataDefinition> table =
        modelTable(com::property(u"RecordFilter", 1, &D::get_RecordFilter, &D::put_RecordFilter),
                   com::property(u"ViewingDataDefinition", 2, &D::get_ViewingDataDefinition),
                   com::property(u"ResultFields", 3, &D::get_ResultFields), com::property(u"Groups", 4, &D::get_Groups),
                   com::property(u"Sorts", 5, &D::get_Sorts), com::property(u"FormulaFields", 6, &D::get_FormulaFields),
                   com::property(u"ParameterFields", 7, &D::get_ParameterFields),
                   com::property(u"GroupFilter", 8, &D::get_GroupFilter, &D::put_GroupFilter));
    return table;
}

HRESULT DataDefinition::finalConstruct() noexcept
{
    if (isCloneTarget()) {
        return S_OK;  // the clone's copy brings its own
    }
    // The collections are made in a local state first, so that a failure halfway leaves the
    // object's own state untouched and no lock is held while other objects are being created.
    DataDefinitionState made;
    HRESULT hr = makeHeld<Fields>(made.resultFields);
    if (SUCCEEDED(hr)) {
        hr = makeHeld<Groups>(made.groups);
    }
    if (SUCCEEDED(hr)) {
        hr = makeHeld<Sorts>(made.sorts);
    }
    if (SUCCEEDED(hr)) {
        hr = makeHeld<Fields>(made.formulaFields);
    }
    if (SUCCEEDED(hr)) {
        hr = makeHeld<Fields>(made.parameterFields);
    }
    if (FAILED(hr)) {
        return hr;
    }
    // Swapping only exchanges pointers, so the lock is held briefly, and whatever the state held
    // before is released with the local after the lock is gone. The filters are not touched and
    // stay null.
    locked([&](DataDefinitionState& state) {
        state.resultFields.swap(made.resultFields);
        state.groups.swap(made.groups);
        state.sorts.swap(made.sorts);
        state.formulaFields.swap(made.formulaFields);
        state.parameterFields.swap(made.parameterFields);
    });
    return S_OK;
}

HRESULT DataDefinition::get_ResultFields(sa::IPQXFields** fields)
{
    return readObject(&DataDefinitionState::resultFields, fields);
}

HRESULT DataDefinition::get_Groups(sa::IPQXGroups** groups)
{
    return readObject(&DataDefinitionState::groups, groups);
}

HRESULT DataDefinition::get_Sorts(sa::IPQXSorts** sorts)
{
    return readObject(&DataDefinitionState::sorts, sorts);
}

HRESULT DataDefinition::get_FormulaFields(sa::IPQXFields** fields)
{
    return readObject(&DataDefinitionState::formulaFields, fields);
}

HRESULT DataDefinition::get_ParameterFields(sa::IPQXFields** fields)
{
    return readObject(&DataDefinitionState::parameterFields, fields);
}

HRESULT DataDefinition::get_RecordFilter(sa::IPQXFilter** filter)
{
    return readObject(&DataDefinitionState::recordFilter, filter);
}

HRESULT DataDefinition::put_RecordFilter(sa::IPQXFilter* filter)
{
    return writeObject(&DataDefinitionState::recordFilter, filter);
}

HRESULT DataDefinition::get_GroupFilter(sa::IPQXFilter** filter)
{
    return readObject(&DataDefinitionState::groupFilter, filter);
}

HRESULT DataDefinition::put_GroupFilter(sa::IPQXFilter* filter)
{
    return writeObject(&DataDefinitionState::groupFilter, filter);
}

// Every call makes a new deep copy, so what a viewer changes in its definition does not reach this
// one, and later changes here do not show in a copy already handed out.
HRESULT DataDefinition::get_ViewingDataDefinition(IDispatch** definition)
{
    if (definition == nullptr) {
        return E_POINTER;
    }
    *definition = nullptr;
    com::ComPtr<sa::IPQXDataDefinition> clone;
    if (HRESULT hr = Clone(VARIANT_TRUE, clone.put()); FAILED(hr)) {
        return hr;
    }
    // The caller receives a reference of its own from QueryInterface. The local pointer drops its
    // reference on return, which leaves the caller to keep the clone alive, or destroys the clone
    // if the query fails.
    return clone->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(definition));
}

}  // namespace platform::reportserver
