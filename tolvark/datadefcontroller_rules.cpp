// The rules that keep a report's sorts in step with its groups. A report sorts its records by its
// groups first, so the sorts that belong to groups (a plain sort on a group's condition field, or a
// Top N sort on a summary of that group) stand in front of all other sorts, in group order; and a
// client that puts such a sort somewhere else is taken to want its group there. Every move here is
// a move operation of the controller submitted as an action of its own with the reorder flag clear,
// so that no rule starts another.
#include <optional>
#include <source_location>
#include <vector>

#include "shared/lib/throwiffailed.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

// What the rules read of one sort: the name of its field and, for a sort on a summary, the name of
// the summary's group's condition field (null when the sort is on no summary or the summary has no
// group).
struct SortKeys {
    std::optional<ComBstr> field;
    std::optional<ComBstr> summaryGroup;
};

std::vector<SortKeys> sortKeysOf(sa::IPQXSorts* all)
{
    std::vector<SortKeys> keys;
    const LONG count = countOf(all, unitName);
    keys.reserve(static_cast<std::size_t>(count));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXSort> sort;
        ThrowIfFailed(unitName, all->get_Item(i, sort.put()));
        ComPtr<sa::IPQXField> sortField;
        if (sort) {
            ThrowIfFailed(unitName, sort->get_SortField(sortField.put()));
        }
        SortKeys entry;
        if (sortField) {
            entry.field = nameOf(sortField.get());
            if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(sortField.get())) {
                if (const ComPtr<sa::IPQXField> condition = summaryGroupCondition(summary.get())) {
                    entry.summaryGroup = nameOf(condition.get());
                }
            }
        }
        keys.push_back(std::move(entry));
    }
    return keys;
}

}  // namespace

LONG CDataDefController::RemoveSortsOnField(sa::IPQXField* field, LONG index)
{
    if (field == nullptr) {
        return index;
    }
    // The group the field belongs to, by its condition field: a summary's group, or the group
    // that groups on the field itself.
    ComPtr<sa::IPQXField> key;
    if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(field)) {
        key = summaryGroupCondition(summary.get());
    } else if (FindGroupByField(0, field) >= 0) {
        key = ComPtr<sa::IPQXField>(field);
    }
    if (!key) {
        return index;
    }
    // Each removal brings the groups into line with the remaining sorts, which may move sorts: the
    // search starts over each time. Each round removes one sort, so it ends.
    const auto removeEach = [&](auto find) {
        for (LONG at = find(); at >= 0; at = find()) {
            RemoveSort(at);
            if (at < index) {
                --index;
            }
        }
    };
    removeEach([&] { return FindSummarySortByGroupField(0, key.get()); });
    removeEach([&] { return FindSortByField(0, key.get()); });
    return index;
}

void CDataDefController::ReorderGroupSorts()
{
    // The sorts' keys are read once and moved along with the sorts, so that finding a group's
    // sorts costs no calls into the model: the rule runs after every added group and sort, and
    // reading the sorts for each group made adding n groups cost n^3 model calls.
    std::vector<SortKeys> keys = sortKeysOf(sorts().get());
    const auto findKey = [&](std::optional<ComBstr> SortKeys::*key, BSTR name) -> LONG {
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::optional<ComBstr>& held = keys[i].*key;
            if (held && equalNoCase(held->get(), name)) {
                return static_cast<LONG>(i);
            }
        }
        return -1;
    };
    const LONG groupCount = countOf(groups(), unitName);
    LONG next = 0;
    const auto bringTo = [&](LONG at) {
        if (at < 0) {
            return;
        }
        if (at != next) {
            MoveSort(at, next, false);
            SortKeys moved = std::move(keys[at]);
            keys.erase(keys.begin() + at);
            keys.insert(keys.begin() + next, std::move(moved));
        }
        ++next;
    };
    for (LONG g = 0; g < groupCount; ++g) {
        const ComPtr<sa::IPQXField> key = conditionOf(GetGroup(g).get());
        if (!key) {
            continue;
        }
        const ComBstr name = nameOf(key.get());
        bringTo(findKey(&SortKeys::field, name.get()));
        bringTo(findKey(&SortKeys::summaryGroup, name.get()));
    }
}

void CDataDefController::MoveGroupSortIntoPlace(LONG groupIndex)
{
    const LONG groupCount = countOf(groups(), unitName);
    if (groupIndex < 0 || groupIndex >= groupCount) {
        groupIndex = groupCount - 1;
    }
    if (groupIndex >= 0) {
        const ComPtr<sa::IPQXField> key = conditionOf(GetGroup(groupIndex).get());
        const LONG at = key ? FindSortByField(0, key.get()) : -1;
        if (at >= 0) {
            // Just behind the sort of the nearest earlier group that has one, else first.
            LONG target = 0;
            for (LONG g = groupIndex - 1; g >= 0; --g) {
                const ComPtr<sa::IPQXField> earlier = conditionOf(GetGroup(g).get());
                const LONG earlierAt = earlier ? FindSortByField(0, earlier.get()) : -1;
                if (earlierAt >= 0) {
                    target = earlierAt + 1;
                    break;
                }
            }
            // Taken out from in front of that place, the sort lands one lower.
            if (at < target) {
                --target;
            }
            if (target != at) {
                MoveSort(at, target, false);
            }
        }
    }
    ReorderGroupSorts();
}

void CDataDefController::AlignGroupsWithSorts()
{
    AlignGroupsWithSorts({
        .moveSort = [this](LONG from, LONG to) { MoveSort(from, to, false); },
        .moveGroup = [this](LONG from, LONG to) { MoveGroup(from, to, false); },
    });
}

void CDataDefController::AlignGroupsWithSorts(const GroupSortMoves& moves)
{
    const LONG sortCount = countOf(sorts(), unitName);
    LONG nextSort = 0;
    LONG lastGroup = 0;
    for (LONG i = 0; i < sortCount; ++i) {
        const ComPtr<sa::IPQXSort> sort = GetSort(i);
        ComPtr<sa::IPQXField> key;
        call([&] { return sort->get_SortField(key.put()); });
        if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(key.get())) {
            key = summaryGroupCondition(summary.get());
        }
        const LONG group = key ? FindGroupByField(0, key.get()) : -1;
        if (group < 0) {
            continue;  // a sort of no group stays where the client put it
        }
        if (i != nextSort) {
            moves.moveSort(i, nextSort);
        }
        ++nextSort;
        if (group < lastGroup) {
            moves.moveGroup(group, lastGroup);
        } else {
            lastGroup = group;
        }
    }
    ReorderGroupSorts();
}

}  // namespace tolvark
