// What the tests of the controller's field operations and of its sort and group rules share:
// builders of groups with options, Top N sorts, summaries and report parameters as a client makes
// them, and a fixture that lays out a local definition of the database's own fields directly (no
// action runs for it, so only what the test then does is sent and heard).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/tolvark/datadef/DataDefSupport.h"

namespace datadeftest {

inline constexpr HRESULT errFieldAlreadyExists = static_cast<HRESULT>(0x80042005);
inline constexpr HRESULT errGroupAlreadyExists = static_cast<HRESULT>(0x80042006);
inline constexpr HRESULT errSortAlreadyExists = static_cast<HRESULT>(0x80042007);
inline constexpr HRESULT errInvalidParameterField = static_cast<HRESULT>(0x80042009);
inline constexpr HRESULT errInvalidSort = static_cast<HRESULT>(0x8004200C);
inline constexpr HRESULT errNotSupported = static_cast<HRESULT>(0x80004021);

// A group on the field with plain options (neither named groups nor date periods).
inline ComPtr<sa::IPQXGroup> newGroupOn(sa::IPQXField* field)
{
    const ComPtr<sa::IPQXGroup> group = newGroup(field);
    if (group) {
        group->put_GroupOptions(make<sa::IPQXGroupOptions>(CLSID_GroupOptions).get());
    }
    return group;
}

// A group on the field made of named groups.
inline ComPtr<sa::IPQXGroup> newNamedGroupsOn(sa::IPQXField* field, std::initializer_list<std::u16string_view> names)
{
    const ComPtr<sa::IPQXGroup> group = newGroup(field);
    const ComPtr<sa::IPQXSpecifiedGroupOptions> options =
        make<sa::IPQXSpecifiedGroupOptions>(CLSID_SpecifiedGroupOptions);
    const ComPtr<sa::IPQXStrings> list = make<sa::IPQXStrings>(CLSID_Strings);
    if (!group || !options || !list) {
        return {};
    }
    for (const std::u16string_view name : names) {
        list->Add(ComBstr(name).get());
    }
    options->put_NamedGroups(list.get());
    group->put_GroupOptions(as<sa::IPQXGroupOptions>(options.get()).get());
    return group;
}

inline ComPtr<sa::IPQXSort> newTopNSort(sa::IPQXField* summary, LONG direction = 0)
{
    const ComPtr<sa::IPQXTopNSort> sort = make<sa::IPQXTopNSort>(CLSID_TopNSort);
    if (sort) {
        sort->put_SortField(summary);
        sort->put_SortDirection(direction);
    }
    return as<sa::IPQXSort>(sort.get());
}

// A report parameter of text values that takes discrete values, with these current values.
inline ComPtr<sa::IPQXParameterField> newDiscreteParameter(std::u16string_view name,
                                                           std::initializer_list<ComVariant> currentValues = {})
{
    const ComPtr<sa::IPQXParameterField> parameter = newParameter(name, text, currentValues);
    if (parameter) {
        parameter->put_ValueRangeKind(1);
    }
    return parameter;
}

template <typename I>
ComPtr<sa::IPQXField> fieldOf(const ComPtr<I>& object)
{
    return as<sa::IPQXField>(object.get());
}

// A parameter field's text: "name = values".
inline std::string parameterText(sa::IPQXParameterField* parameter)
{
    ComBstr text;
    return parameter != nullptr && SUCCEEDED(parameter->get_Text(text.receive())) ? text.toUtf8() : "?";
}

// Layouts of one collection.
inline DefinitionLayout sortsLayout(std::vector<ComPtr<sa::IPQXSort>> sorts)
{
    DefinitionLayout layout;
    layout.sorts = std::move(sorts);
    return layout;
}
inline DefinitionLayout parametersLayout(std::vector<ComPtr<sa::IPQXField>> parameters)
{
    DefinitionLayout layout;
    layout.parameterFields = std::move(parameters);
    return layout;
}
inline DefinitionLayout recordFilterLayout(std::vector<ComPtr<sa::IPQXFilterItem>> items)
{
    DefinitionLayout layout;
    layout.recordFilterItems = std::move(items);
    return layout;
}
inline DefinitionLayout groupFilterLayout(std::vector<ComPtr<sa::IPQXFilterItem>> items)
{
    DefinitionLayout layout;
    layout.groupFilterItems = std::move(items);
    return layout;
}

class FieldOperationsFixture : public DataDefFixture {
public:
    // The local definition becomes this one, laid out as it is.
    void layOut(const DefinitionLayout& layout) { useDefinition(newDefinition(layout)); }

    std::string sentText() const
    {
        Texts ids;
        for (const LONG id : sent()) {
            ids.push_back(std::to_string(id));
        }
        return joined(ids);
    }
    std::string groupsNow() const { return groupTexts(local().get()); }
    std::string sortsNow() const { return sortTexts(local().get()); }
    std::string resultsNow() const { return resultFieldTexts(local().get()); }

    // The definition's own items.
    ComPtr<sa::IPQXSort> sortAt(LONG index) const
    {
        ComPtr<sa::IPQXSort> sort;
        EXPECT_EQ(sortsOf(local().get())->get_Item(index, sort.put()), S_OK);
        return sort;
    }
    ComPtr<sa::IPQXField> resultAt(LONG index) const
    {
        ComPtr<sa::IPQXField> field;
        EXPECT_EQ(resultFieldsOf(local().get())->get_Item(index, field.put()), S_OK);
        return field;
    }
};

}  // namespace datadeftest
