// The data-definition controller's read-only services: finding items by the field they refer to,
// the predicates that say what a field can be grouped, summarized or sorted on, and turning a
// client's argument (an index or an object, in a VARIANT) into an index or a failure the client can
// act on. Nothing here changes the definition.
//
// Names compare without regard to case, a field without a name as the empty name. Lookups of
// result, parameter and formula fields by name go through the collection's own name index, so a
// caller that adds many fields one by one does not walk the collection for each.
#include <climits>

#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;
using platform::com::ComVariant;

constexpr UINT notAResultFieldMessage = 16969;
constexpr UINT sortNotFoundMessage = 16970;

bool hasName(sa::IPQXField* field, BSTR name)
{
    return field != nullptr && equalNoCase(nameOf(field).get(), name);
}

LONG firstIndex(LONG start) noexcept
{
    return start < 0 ? 0 : start;
}

// The index in fields of the field named name, through the collection's name index; -1 for an
// empty name (no field is looked up by the absence of a name).
LONG indexByName(sa::IPQXFields* fields, BSTR name, LCID lcid)
{
    if (fields == nullptr || platform::com::bstrView(name).empty()) {
        return -1;
    }
    LONG index = -1;
    ThrowIfFailed(unitName, fields->FindByName(name, lcid, &index));
    return index;
}

// Whether a filter item refers to a field of that name: a range item by its field, a list item by
// any range item it holds.
bool itemRefersTo(sa::IPQXFilterItem* item, BSTR name)
{
    if (const ComPtr<sa::IPQXFieldRangeFilterItem> range = as<sa::IPQXFieldRangeFilterItem>(item)) {
        ComPtr<sa::IPQXField> field;
        ThrowIfFailed(unitName, range->get_RangeField(field.put()));
        return hasName(field.get(), name);
    }
    if (const ComPtr<sa::IPQXFieldRangeListFilterItem> list = as<sa::IPQXFieldRangeListFilterItem>(item)) {
        ComPtr<sa::IPQXFilterItems> items;
        ThrowIfFailed(unitName, list->get_Items(items.put()));
        const LONG count = countOf(items.get(), unitName);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXFilterItem> inner;
            ThrowIfFailed(unitName, items->get_Item(i, inner.put()));
            if (as<sa::IPQXFieldRangeFilterItem>(inner.get()) && itemRefersTo(inner.get(), name)) {
                return true;
            }
        }
    }
    return false;
}

// The index of the first item of collection from start on that match accepts; -1 when none.
template <typename Item, typename Collection, typename Match>
LONG firstMatch(Collection* collection, LONG start, Match&& match)
{
    const LONG count = countOf(collection, unitName);
    for (LONG i = firstIndex(start); i < count; ++i) {
        ComPtr<Item> item;
        ThrowIfFailed(unitName, collection->get_Item(i, item.put()));
        if (item && match(item.get())) {
            return i;
        }
    }
    return -1;
}

// A client's index argument: an object to look up, or a number converted to an index.
struct IndexArgument {
    ComPtr<IUnknown> object;
    bool isObject = false;
    LONG index = -1;
};

IndexArgument readIndexArgument(const VARIANT& argument)
{
    ComVariant value;
    ThrowIfFailed(unitName, value.copyFrom(argument));
    IndexArgument read;
    if (value.type() == VT_DISPATCH || value.type() == VT_UNKNOWN) {
        read.isObject = true;
        read.object =
            value.type() == VT_DISPATCH ? as<IUnknown>(value.get().pdispVal) : as<IUnknown>(value.get().punkVal);
        return read;
    }
    ThrowIfFailed(unitName, value.changeType(VT_I4));
    read.index = value.get().lVal;
    return read;
}

}  // namespace

// ---- Finders ----

LONG CDataDefController::FindResultFieldIndex(sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    return FindResultFieldByName(nameOf(field).get());
}

LONG CDataDefController::FindResultFieldByName(BSTR name)
{
    return indexByName(resultFields().get(), name, localeId());
}

LONG CDataDefController::FindSortByField(LONG start, sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    const ComBstr name = nameOf(field);
    return firstMatch<sa::IPQXSort>(sorts().get(), start,
                                    [&](sa::IPQXSort* sort) { return hasName(sortFieldOf(sort).get(), name.get()); });
}

LONG CDataDefController::FindSummarySortByGroupField(LONG start, sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    const ComBstr name = nameOf(field);
    return firstMatch<sa::IPQXSort>(sorts().get(), start, [&](sa::IPQXSort* sort) {
        const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(sortFieldOf(sort).get());
        return summary && hasName(summaryGroupCondition(summary.get()).get(), name.get());
    });
}

LONG CDataDefController::FindSummaryFieldBySummarizedField(LONG start, sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    const ComBstr name = nameOf(field);
    return firstMatch<sa::IPQXField>(resultFields().get(), start, [&](sa::IPQXField* item) {
        const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(item);
        if (!summary) {
            return false;
        }
        ComPtr<sa::IPQXField> summarized;
        ThrowIfFailed(unitName, summary->get_SummarizedField(summarized.put()));
        return hasName(summarized.get(), name.get());
    });
}

LONG CDataDefController::FindSummaryFieldByGroup(LONG start, sa::IPQXGroup* group)
{
    if (group == nullptr) {
        return -1;
    }
    return firstMatch<sa::IPQXField>(resultFields().get(), start, [&](sa::IPQXField* item) {
        const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(item);
        if (!summary) {
            return false;
        }
        ComPtr<sa::IPQXGroup> summaryGroup;
        ThrowIfFailed(unitName, summary->get_Group(summaryGroup.put()));
        return summaryGroup && fieldutil::IsSameGroup(summaryGroup.get(), group);
    });
}

LONG CDataDefController::FindGroupNameFieldByGroup(LONG start, sa::IPQXGroup* group)
{
    if (group == nullptr) {
        return -1;
    }
    return firstMatch<sa::IPQXField>(resultFields().get(), start, [&](sa::IPQXField* item) {
        const ComPtr<sa::IPQXGroupNameField> groupName = as<sa::IPQXGroupNameField>(item);
        if (!groupName) {
            return false;
        }
        ComPtr<sa::IPQXGroup> named;
        ThrowIfFailed(unitName, groupName->get_Group(named.put()));
        return named && fieldutil::IsSameGroup(named.get(), group);
    });
}

LONG CDataDefController::FindParameterField(LONG start, sa::IPQXField* field)
{
    const ComPtr<sa::IPQXParameterField> wanted = as<sa::IPQXParameterField>(field);
    if (!wanted) {
        return -1;
    }
    return firstMatch<sa::IPQXField>(parameterFields().get(), start, [&](sa::IPQXField* item) {
        const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(item);
        VARIANT_BOOL equal = VARIANT_FALSE;
        if (parameter) {
            ThrowIfFailed(unitName, parameter->Equals(wanted.get(), &equal));
        }
        return equal != VARIANT_FALSE;
    });
}

LONG CDataDefController::FindParameterFieldByName(sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    return indexByName(parameterFields().get(), nameOf(field).get(), localeId());
}

LONG CDataDefController::FindFormulaFieldByName(sa::IPQXField* field)
{
    if (field == nullptr) {
        return -1;
    }
    return indexByName(formulaFields().get(), nameOf(field).get(), localeId());
}

LONG CDataDefController::FindFilterItemByField(LONG filterKind, LONG start, sa::IPQXField* field)
{
    if (field == nullptr || !GetFilter(filterKind)) {
        return -1;
    }
    const ComBstr name = nameOf(field);
    return firstMatch<sa::IPQXFilterItem>(filterItems(filterKind).get(), start,
                                          [&](sa::IPQXFilterItem* item) { return itemRefersTo(item, name.get()); });
}

// ---- Predicates ----

bool CDataDefController::CanGroupOn(sa::IPQXField* field)
{
    if (as<sa::IPQXDatabaseField>(field)) {
        // A database field groups on the kinds whose values can be read and compared: numbers,
        // Booleans, dates and times, texts; never binary data or the kinds this system cannot show.
        LONG valueKind = -1;
        call([&] { return field->get_ValueKind(&valueKind); });
        return fieldutil::IsValidValueKind(valueKind);
    }
    if (const ComPtr<sa::IPQXFormulaField> formula = as<sa::IPQXFormulaField>(field)) {
        VARIANT_BOOL canGroup = VARIANT_FALSE;
        call([&] { return formula->get_CanGroup(&canGroup); });
        return canGroup != VARIANT_FALSE;
    }
    return false;
}

bool CDataDefController::CanSummarizeOn(sa::IPQXField* field)
{
    return CanGroupOn(field);
}

bool CDataDefController::CanTopNSortOn(sa::IPQXField* field)
{
    const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(field);
    if (!summary) {
        return false;
    }
    ComPtr<sa::IPQXGroup> group;
    call([&] { return summary->get_Group(group.put()); });
    if (!group) {
        return false;
    }
    // Groups of named ranges have no order of their own to rank by.
    ComPtr<sa::IPQXGroupOptions> options;
    call([&] { return group->get_GroupOptions(options.put()); });
    return !as<sa::IPQXSpecifiedGroupOptions>(options.get());
}

bool CDataDefController::CanSortOn(sa::IPQXField* field)
{
    return CanGroupOn(field) || CanTopNSortOn(field);
}

bool CDataDefController::CanSortOnField(sa::IPQXField* field)
{
    return CanSortOn(field);
}

bool CDataDefController::CanTopNSortOnField(sa::IPQXField* field)
{
    return CanTopNSortOn(field);
}

// ---- Index-or-raise ----

// A number is the index itself (E_INVALIDARG when negative, the collection checks the rest); an
// object must answer I (E_POINTER) and is looked up by find (notFound with its message when absent).
template <typename I, typename Find>
LONG CDataDefController::indexOrRaise(const VARIANT& argument, Find&& find, HRESULT notFound, UINT message)
{
    const IndexArgument read = readIndexArgument(argument);
    if (!read.isObject) {
        if (read.index < 0) {
            raise(E_INVALIDARG, 0);
        }
        return read.index;
    }
    const ComPtr<I> object = as<I>(read.object.get());
    if (!object) {
        raise(E_POINTER, 0);
    }
    const LONG index = find(object.get());
    if (index < 0) {
        fail(notFound, message);
    }
    return index;
}

LONG CDataDefController::GetResultFieldIndex(const VARIANT& field)
{
    return indexOrRaise<sa::IPQXField>(
        field, [&](sa::IPQXField* object) { return FindResultFieldIndex(object); }, qxErrFieldNotFound,
        notAResultFieldMessage);
}

LONG CDataDefController::ValidateMoveResultField(const VARIANT& field)
{
    const IndexArgument argument = readIndexArgument(field);
    if (!argument.isObject && argument.index < 0) {
        raise(E_INVALIDARG, 0);
    }
    if (!argument.isObject) {
        // The summary controller counts summaries only: the n-th summary among the result fields.
        const std::vector<LONG> summaries = SummaryIndexes();
        if (static_cast<std::size_t>(argument.index) < summaries.size()) {
            return summaries[static_cast<std::size_t>(argument.index)];
        }
        fail(qxErrFieldNotFound, notAResultFieldMessage);
    }
    const ComPtr<sa::IPQXField> object = as<sa::IPQXField>(argument.object.get());
    if (!object) {
        raise(E_INVALIDARG, 0);
    }
    const LONG index = FindResultFieldIndex(object.get());
    if (index < 0) {
        fail(qxErrFieldNotFound, notAResultFieldMessage);
    }
    return index;
}

std::vector<LONG> CDataDefController::SummaryIndexes()
{
    const ComPtr<sa::IPQXFields> fields = resultFields();
    const LONG count = countOf(fields.get(), unitName);
    std::vector<LONG> summaries;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXField> item;
        call([&] { return fields->get_Item(i, item.put()); });
        if (as<sa::IPQXSummaryField>(item.get())) {
            summaries.push_back(i);
        }
    }
    return summaries;
}

LONG CDataDefController::GetGroupIndex(const VARIANT& group)
{
    const auto find = [&](sa::IPQXGroup* object) -> LONG {
        const ComPtr<sa::IPQXGroups> all = groups();
        const LONG count = countOf(all.get(), unitName);
        for (LONG i = 0; i < count; ++i) {
            ComPtr<sa::IPQXGroup> candidate;
            call([&] { return all->get_Item(i, candidate.put()); });
            if (candidate && fieldutil::IsSameGroup(candidate.get(), object)) {
                return i;
            }
        }
        return -1;
    };
    return indexOrRaise<sa::IPQXGroup>(group, find, qxErrGroupNotFound, groupNotFoundMessage);
}

LONG CDataDefController::GetSortIndex(const VARIANT& sort)
{
    // A field is sorted on at most once, so the sort field names the sort.
    const auto find = [&](sa::IPQXSort* object) {
        ComPtr<sa::IPQXField> sortField;
        call([&] { return object->get_SortField(sortField.put()); });
        return FindSortByField(0, sortField.get());
    };
    return indexOrRaise<sa::IPQXSort>(sort, find, qxErrSortNotFound, sortNotFoundMessage);
}

LONG CDataDefController::GetParameterFieldIndex(const VARIANT& field)
{
    return indexOrRaise<sa::IPQXParameterField>(
        field, [&](sa::IPQXParameterField* object) { return FindParameterFieldByName(object); }, qxErrFieldNotFound,
        parameterFieldNotFoundMessage);
}

LONG CDataDefController::GetFormulaFieldIndex(const VARIANT& field)
{
    return indexOrRaise<sa::IPQXFormulaField>(
        field, [&](sa::IPQXFormulaField* object) { return FindFormulaFieldByName(object); }, qxErrFieldNotFound,
        formulaFieldNotFoundMessage);
}

}  // namespace tolvark
