// The items of the report server's data definition beyond plain fields: formula, summary and
// group-name fields, the options of a group, sorts and Top N sorts, the items of a filter (field
// ranges, operators and lists of field ranges), the range and discrete values a parameter takes,
// and the ordered collections of groups, sorts and filter items. Header only; clients create the
// objects by CLSID.
//
// The IIDs of the formula, summary and group-name fields, the specified and date group options, the
// Top N sort and the two field-range filter items, and the CLSIDs of the summary field, the sort
// and the Top N sort, are the model's own; the others are ours, made up once and kept stable,
// because the model's are not known here.
//
// Every collection here works alike: Item hands out the object held, not a copy; Insert puts the
// object itself before the one at index, or at the end for -1, and answers where it went; Move takes
// the item out at from and puts it in at to (both 0..Count-1) and answers where it now stands;
// IndexOf finds an object by identity; Reserve makes room for a number of items. A bad index is
// DISP_E_BADINDEX.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/com/Bstr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/ModelInterfaces.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/StringsInterfaces.h"

inline constexpr CLSID CLSID_FormulaField = platform::com::guid("{E746F2D2-E8CA-4C51-A107-9EFFA35A5C68}");
inline constexpr CLSID CLSID_SummaryField = platform::com::guid("{9D033096-F059-45D8-A6CF-F052B0E2F40A}");
inline constexpr CLSID CLSID_GroupNameField = platform::com::guid("{603F8FB4-6AC2-4DEF-8C71-67EB719562F2}");
inline constexpr CLSID CLSID_Group = platform::com::guid("{DD8044C8-D120-4AA3-9119-4EBA8FB9FCC2}");
inline constexpr CLSID CLSID_GroupOptions = platform::com::guid("{D4E37927-77FC-4DC4-A97F-48FAAA51C111}");
inline constexpr CLSID CLSID_SpecifiedGroupOptions = platform::com::guid("{04E1FFF2-04B8-46DB-89D5-532FA73CC7EB}");
inline constexpr CLSID CLSID_DateGroupOptions = platform::com::guid("{02063B06-C67C-4E26-B406-56C887D7D41E}");
inline constexpr CLSID CLSID_Groups = platform::com::guid("{1341AE8C-0325-45F3-B606-6C6135A2B285}");
inline constexpr CLSID CLSID_Sort = platform::com::guid("{31C4396D-4189-4FE3-8D41-75878C433F1D}");
inline constexpr CLSID CLSID_TopNSort = platform::com::guid("{1A2BBFFC-79E6-40EC-98CD-F3200980BAE3}");
inline constexpr CLSID CLSID_Sorts = platform::com::guid("{C4952DB7-82B9-44F3-A184-4D9F3B88B156}");
inline constexpr CLSID CLSID_FieldRangeFilterItem = platform::com::guid("{9249EC43-1F5A-44F9-9200-0E56A810B39D}");
inline constexpr CLSID CLSID_OperatorFilterItem = platform::com::guid("{7CA67043-521E-499C-BB43-07FC0D2C780D}");
inline constexpr CLSID CLSID_FieldRangeListFilterItem = platform::com::guid("{52B150C9-FB58-4F05-8A77-63C89B2FCB30}");
inline constexpr CLSID CLSID_FilterItems = platform::com::guid("{648DA73D-7BCF-4A69-94DB-5203846429A9}");
inline constexpr CLSID CLSID_DiscreteValue = platform::com::guid("{321341F9-2761-4CA4-A912-77094CCA176E}");
inline constexpr CLSID CLSID_RangeValue = platform::com::guid("{E5D7C982-2E20-4555-A4F7-F9814F04A523}");

namespace sa {

// ---- Fields ----

// A formula field: its formula text in a syntax, the kind of value it gives (255 until the server
// has checked it), and whether a report may group on it.
struct IPQXFormulaField : IPQXField {
    static constexpr IID iid = platform::com::guid("{86ACA0BE-3E06-11D3-9169-00902741EE7C}");
    using Base = IPQXField;
    using Cloned = IPQXField;

    virtual HRESULT CopyTo(IPQXFormulaField* target, VARIANT_BOOL deepCopy) = 0;
    // Same name (without regard to case), text, syntax, value kind and flags.
    virtual HRESULT Equals(IPQXFormulaField* other, VARIANT_BOOL* equal) = 0;
    // "name = text".
    virtual HRESULT get_Text(BSTR* text) = 0;
    // The name in its formula form, "{@name}".
    virtual HRESULT put_Name(BSTR name) = 0;
    virtual HRESULT put_ValueKind(LONG valueKind) = 0;
    virtual HRESULT get_FormulaText(BSTR* text) = 0;
    virtual HRESULT put_FormulaText(BSTR text) = 0;
    // -1, 1 or 2 for the syntaxes a report knows; a new formula has 1.
    virtual HRESULT get_Syntax(LONG* syntax) = 0;
    virtual HRESULT put_Syntax(LONG syntax) = 0;
    virtual HRESULT get_CanGroup(VARIANT_BOOL* canGroup) = 0;
    virtual HRESULT put_CanGroup(VARIANT_BOOL canGroup) = 0;
    // The two further properties the server's check of a formula gives beside its value kind.
    virtual HRESULT get_EvaluationTime(LONG* time) = 0;
    virtual HRESULT put_EvaluationTime(LONG time) = 0;
    virtual HRESULT get_IsArray(VARIANT_BOOL* isArray) = 0;
    virtual HRESULT put_IsArray(VARIANT_BOOL isArray) = 0;

protected:
    ~IPQXFormulaField() = default;
};

// The name a summary's text gives its operation, by number: "Sum" ... "DistinctCount", and
// "Operation 12" for a number without a name.
inline std::u16string summaryOperationName(LONG operation)
{
    static constexpr std::array<std::u16string_view, 10> names{
        u"Sum",     u"Average", u"Variance",           u"StdDev",           u"Maximum",
        u"Minimum", u"Count",   u"PopulationVariance", u"PopulationStdDev", u"DistinctCount",
    };
    if (operation >= 0 && operation < static_cast<LONG>(names.size())) {
        return std::u16string(names[static_cast<std::size_t>(operation)]);
    }
    const std::string digits = std::to_string(operation);
    return u"Operation " + std::u16string(digits.begin(), digits.end());
}

// A summary field: an operation (0 Sum ... 9 DistinctCount) over a summarized field, per group or
// for the whole report (no group). Its name is its summary text, "Sum ({T.F})" or, with a group,
// "Sum ({T.F}, {T.G})" where {T.G} is the group's condition field; it cannot be set.
struct IPQXSummaryField : IPQXField {
    static constexpr IID iid = platform::com::guid("{FD51A742-3F89-11D3-A682-000000000000}");
    using Base = IPQXField;
    using Cloned = IPQXField;

    virtual HRESULT CopyTo(IPQXSummaryField* target, VARIANT_BOOL deepCopy) = 0;
    // Same operation, the same summarized field (by name, without regard to case) and equal groups.
    virtual HRESULT Equals(IPQXSummaryField* other, VARIANT_BOOL* equal) = 0;
    // The name.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Operation(LONG* operation) = 0;
    virtual HRESULT put_Operation(LONG operation) = 0;
    // The objects held (null when none); a deep clone or copy clones them.
    virtual HRESULT get_SummarizedField(IPQXField** field) = 0;
    virtual HRESULT put_SummarizedField(IPQXField* field) = 0;
    virtual HRESULT get_Group(IPQXGroup** group) = 0;
    virtual HRESULT put_Group(IPQXGroup* group) = 0;

protected:
    ~IPQXSummaryField() = default;
};

// The name of a group as a field: "GroupName ({T.G})" for the group's condition field {T.G}.
struct IPQXGroupNameField : IPQXField {
    static constexpr IID iid = platform::com::guid("{FD51A76A-3F89-11D3-A682-000000000000}");
    using Base = IPQXField;
    using Cloned = IPQXField;

    virtual HRESULT CopyTo(IPQXGroupNameField* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXGroupNameField* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Group(IPQXGroup** group) = 0;
    virtual HRESULT put_Group(IPQXGroup* group) = 0;

protected:
    ~IPQXGroupNameField() = default;
};

// ---- Group options ----

// Groups made of named ranges of values (the named groups, by name).
struct IPQXSpecifiedGroupOptions : IPQXGroupOptions {
    static constexpr IID iid = platform::com::guid("{FD51A740-3F89-11D3-A682-000000000000}");
    using Base = IPQXGroupOptions;

    // The list held (null when none).
    virtual HRESULT get_NamedGroups(IPQXStrings** names) = 0;
    virtual HRESULT put_NamedGroups(IPQXStrings* names) = 0;

protected:
    ~IPQXSpecifiedGroupOptions() = default;
};

// Groups of a date, time or date-time field by period (0 to 11: daily, weekly ... by the second).
struct IPQXDateGroupOptions : IPQXGroupOptions {
    static constexpr IID iid = platform::com::guid("{FD51A73E-3F89-11D3-A682-000000000000}");
    using Base = IPQXGroupOptions;

    virtual HRESULT get_DateCondition(LONG* condition) = 0;
    virtual HRESULT put_DateCondition(LONG condition) = 0;

protected:
    ~IPQXDateGroupOptions() = default;
};

// ---- Sorts ----

// A sort: the field sorted on and the direction (0 ascending, 1 descending; 4 to 7 the Top N
// directions).
struct IPQXSort : IDispatch {
    static constexpr IID iid = platform::com::guid("{6F22C0F6-AE42-41E2-85BF-12CDB9FA1741}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXSort** clone) = 0;
    virtual HRESULT CopyTo(IPQXSort* target, VARIANT_BOOL deepCopy) = 0;
    // Same kind of sort, the same field (by name, without regard to case), direction and, for a
    // Top N sort, its count and others-group name.
    virtual HRESULT Equals(IPQXSort* other, VARIANT_BOOL* equal) = 0;
    // "<field name> ascending" ...
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_SortField(IPQXField** field) = 0;
    virtual HRESULT put_SortField(IPQXField* field) = 0;
    virtual HRESULT get_SortDirection(LONG* direction) = 0;
    virtual HRESULT put_SortDirection(LONG direction) = 0;

protected:
    ~IPQXSort() = default;
};

// A Top N sort of summary values: the number of groups shown on their own (0 unset) and the name
// of the group that gathers the others.
struct IPQXTopNSort : IPQXSort {
    static constexpr IID iid = platform::com::guid("{86ACA0B7-3E06-11D3-9169-00902741EE7C}");
    using Base = IPQXSort;

    virtual HRESULT get_NIndividualGroups(LONG* count) = 0;
    virtual HRESULT put_NIndividualGroups(LONG count) = 0;
    virtual HRESULT get_OthersGroupName(BSTR* name) = 0;
    virtual HRESULT put_OthersGroupName(BSTR name) = 0;

protected:
    ~IPQXTopNSort() = default;
};

// ---- Filter items ----

// One item of a filter: a field range, an operator, or a list of field ranges.
struct IPQXFilterItem : IDispatch {
    static constexpr IID iid = platform::com::guid("{F583F291-D1C3-4A92-8E69-9858F42A90F8}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXFilterItem** clone) = 0;
    virtual HRESULT CopyTo(IPQXFilterItem* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXFilterItem* other, VARIANT_BOOL* equal) = 0;
    // The item as formula text: "{T.F} = 5", "AND", "({T.F} = 5 OR {T.G} > 2)".
    virtual HRESULT get_Text(BSTR* text) = 0;

protected:
    ~IPQXFilterItem() = default;
};

// A field compared with values: the operation and the values. Operations: 0 any value (no value);
// 1 equal, 2 not equal, 3 less, 4 less or equal, 5 greater, 6 greater or equal (one value each);
// 7 between, 8 not between (two values); 9 one of, 10 none of (any number); 11 and 12 is null and is
// not null; 13 and 14 in and not in a date period (one value); 15 and 16 is true and is false;
// 17 to 24 the text tests, starts with and like, each for one value, not, a list and not a list.
struct IPQXFieldRangeFilterItem : IPQXFilterItem {
    static constexpr IID iid = platform::com::guid("{C64E46D5-405D-11D3-9169-00902741EE7C}");
    using Base = IPQXFilterItem;

    virtual HRESULT get_RangeField(IPQXField** field) = 0;
    virtual HRESULT put_RangeField(IPQXField* field) = 0;
    virtual HRESULT get_Operation(LONG* operation) = 0;
    virtual HRESULT put_Operation(LONG operation) = 0;
    // The collection held (never null for a new item).
    virtual HRESULT get_Values(IPQXValues** values) = 0;
    virtual HRESULT put_Values(IPQXValues* values) = 0;

protected:
    ~IPQXFieldRangeFilterItem() = default;
};

// An operator between items: "AND", "OR", "NOT", "(" or ")".
struct IPQXOperatorFilterItem : IPQXFilterItem {
    static constexpr IID iid = platform::com::guid("{DC67DF17-49EB-4D1D-863B-214E9357A406}");
    using Base = IPQXFilterItem;

    virtual HRESULT get_Operator(BSTR* text) = 0;
    virtual HRESULT put_Operator(BSTR text) = 0;

protected:
    ~IPQXOperatorFilterItem() = default;
};

struct IPQXFilterItems;

// A bracketed list of field ranges and operators, one item of a filter.
struct IPQXFieldRangeListFilterItem : IPQXFilterItem {
    static constexpr IID iid = platform::com::guid("{E92FC3C8-F62D-45B0-B34E-D672B120C34A}");
    using Base = IPQXFilterItem;

    // The collection held (never null).
    virtual HRESULT get_Items(IPQXFilterItems** items) = 0;

protected:
    ~IPQXFieldRangeListFilterItem() = default;
};

// ---- Parameter values ----

// One value a parameter takes; also the item of a browse's value collection.
struct IPQXDiscreteValue : IDispatch {
    static constexpr IID iid = platform::com::guid("{A6C64B39-B014-443B-B81B-B3311FC5260B}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXDiscreteValue** clone) = 0;
    virtual HRESULT CopyTo(IPQXDiscreteValue* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXDiscreteValue* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Value(VARIANT* value) = 0;
    virtual HRESULT put_Value(VARIANT value) = 0;

protected:
    ~IPQXDiscreteValue() = default;
};

// A range of values a parameter takes: a begin and an end, each with its bound type (0 no bound,
// 1 exclusive, 2 inclusive).
struct IPQXRangeValue : IDispatch {
    static constexpr IID iid = platform::com::guid("{D2F4FA20-9B9B-4DE1-84D9-43CC57E47B28}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXRangeValue** clone) = 0;
    virtual HRESULT CopyTo(IPQXRangeValue* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXRangeValue* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_BeginValue(VARIANT* value) = 0;
    virtual HRESULT put_BeginValue(VARIANT value) = 0;
    virtual HRESULT get_EndValue(VARIANT* value) = 0;
    virtual HRESULT put_EndValue(VARIANT value) = 0;
    virtual HRESULT get_LowerBoundType(LONG* type) = 0;
    virtual HRESULT put_LowerBoundType(LONG type) = 0;
    virtual HRESULT get_UpperBoundType(LONG* type) = 0;
    virtual HRESULT put_UpperBoundType(LONG type) = 0;

protected:
    ~IPQXRangeValue() = default;
};

// ---- Collections ----

// The groups of a data definition, in group order.
struct IPQXGroups : IDispatch {
    static constexpr IID iid = platform::com::guid("{FE8C0D75-2426-424E-BA33-F711F128B28B}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXGroups** clone) = 0;
    virtual HRESULT CopyTo(IPQXGroups* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXGroups* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXGroup** group) = 0;
    virtual HRESULT Insert(IPQXGroup* group, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    virtual HRESULT IndexOf(IPQXGroup* group, LONG* index) = 0;
    virtual HRESULT Reserve(LONG count) = 0;

protected:
    ~IPQXGroups() = default;
};

// The sorts of a data definition, in sort order.
struct IPQXSorts : IDispatch {
    static constexpr IID iid = platform::com::guid("{ECF0D273-065D-4A28-ABAA-BE84DEAC9E76}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXSorts** clone) = 0;
    virtual HRESULT CopyTo(IPQXSorts* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXSorts* other, VARIANT_BOOL* equal) = 0;
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXSort** sort) = 0;
    virtual HRESULT Insert(IPQXSort* sort, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    virtual HRESULT IndexOf(IPQXSort* sort, LONG* index) = 0;
    virtual HRESULT Reserve(LONG count) = 0;

protected:
    ~IPQXSorts() = default;
};

// The items of a filter, or of a list of field ranges.
struct IPQXFilterItems : IDispatch {
    static constexpr IID iid = platform::com::guid("{1A6EB550-5E28-4FEB-BE53-67B458B14B98}");

    virtual HRESULT Clone(VARIANT_BOOL deepClone, IPQXFilterItems** clone) = 0;
    virtual HRESULT CopyTo(IPQXFilterItems* target, VARIANT_BOOL deepCopy) = 0;
    virtual HRESULT Equals(IPQXFilterItems* other, VARIANT_BOOL* equal) = 0;
    // The items' texts joined by single blanks: the filter's formula.
    virtual HRESULT get_Text(BSTR* text) = 0;
    virtual HRESULT get_Count(LONG* count) = 0;
    virtual HRESULT get_Item(LONG index, IPQXFilterItem** item) = 0;
    virtual HRESULT Insert(IPQXFilterItem* item, LONG index, LONG* insertedAt) = 0;
    virtual HRESULT Remove(LONG index) = 0;
    virtual HRESULT Move(LONG from, LONG to, LONG* movedTo) = 0;
    virtual HRESULT IndexOf(IPQXFilterItem* item, LONG* index) = 0;
    virtual HRESULT Reserve(LONG count) = 0;

protected:
    ~IPQXFilterItems() = default;
};

}  // namespace sa
