// The report-definition controller's data-definition edits of groups and sorts: a group comes and
// goes with its header and footer areas and its sort, a group moves with its areas, and the groups
// keep the order of their sorts. Each step is an undoable action of its own; the sorts' own steps
// are the data definition's actions, run by the contained controller.
#include "platform/com/ComBstr.h"
#include "shared/lib/modelobject.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/action_datadef_move.h"
#include "tolvark/action_reportdef_addremove.h"
#include "tolvark/action_reportdef_modify.h"
#include "tolvark/datadefcontroller_parts.h"
#include "tolvark/reportdefcontroller2.h"
#include "tolvark/reportdefcontroller2_dataeditparts.h"
#include "tolvark/reportdefcontroller2_layoutparts.h"
#include "tolvark/reportdefcontroller2_parts.h"
#include "tolvark/reportdefparameters.h"

namespace tolvark {

using datadef_parts::as;
using datadef_parts::conditionOf;
using datadef_parts::newSortObject;
using datadef_parts::sortFieldOf;
using datadef_parts::unitOf;
using dataedits::clampedPosition;
using dataedits::rethrownHere;
using platform::com::ComBstr;
using platform::com::ComPtr;

namespace {

constexpr std::string_view groupsUnit = CReportDefController2::unitName;

// Resource ids passed to raise() beside the error code; where no text applies, this code passes 0
// instead.
constexpr UINT msgGroupExists = 16916;
constexpr UINT msgCannotSort = 16919;
constexpr UINT msgSortExists = 16920;
constexpr UINT msgOthersGroupName = 4096;

constexpr LONG ascending = 0;
// Height of the one empty section a new group area starts with. It is only a starting value:
// FitSectionToObject raises it when an object added later needs more room.
constexpr LONG newSectionHeight = 250;

// The areas before the group headers: the report header and the page header.
constexpr LONG areasBeforeGroups = 2;

// The data definition; none is E_POINTER, as the contained controller's collections answer.
ComPtr<sa::IPQXDataDefinition> requireDataDefinition(CReportDefController2& controller)
{
    ComPtr<sa::IPQXDataDefinition> data = controller.GetDataDefinition();
    if (!data) {
        ThrowIfFailed(groupsUnit, E_POINTER);
    }
    return data;
}

// Counted afresh from the data definition on each call, because removing or moving sorts can
// reorder the groups between two steps of one edit.
LONG countOfGroups(CReportDefController2& controller)
{
    return countOf(reportdef::partOf(*requireDataDefinition(controller), &sa::IPQXDataDefinition::get_Groups),
                   groupsUnit);
}

}  // namespace

// ---- Groups ----

HRESULT CReportDefController2::AddGroup(LONG index, sa::IPQXGroup* group, LONG* addedIndex)
{
    // Set before any check, so a call that fails leaves the caller with -1 and not with an old
    // index.
    if (addedIndex != nullptr) {
        *addedIndex = -1;
    }
    if (group == nullptr) {
        return reportError(E_INVALIDARG);
    }
    return lockFreeFrame([&] {
        const LONG added = addGroup(index, group);
        if (addedIndex != nullptr) {
            *addedIndex = added;
        }
        return S_OK;
    });
}

// Checks first, then submits the group and its two areas as one action, and only then sees to the
// sort, which is an action of its own. The checks come before any submit, so a duplicate or
// invalid group leaves the report as it was.
LONG CReportDefController2::addGroup(LONG index, sa::IPQXGroup* group)
{
    const ComPtr<sa::IPQXField> clientCondition = conditionOf(group);
    if (dataDef_->FindGroupByField(0, clientCondition.get()) >= 0) {
        raise(datadef_parts::qxErrGroupAlreadyExists, msgGroupExists);
    }
    dataDef_->ValidateGroup(group);

    // Settled before the submit, since the same number goes into the action, finds the new group
    // again afterwards and is returned.
    const LONG position = clampedPosition(index, countOfGroups(*this));
    const SABstr baseText = SABstr::fromBstr(datadef_parts::nameOf(clientCondition.get()).get());
    const auto pair = createModelObject<sa::IPQXAreas>(CLSID_AreaPair, u"AreaPair", groupsUnit);
    // Header first, footer second. RemoveGroupAt fills its pair in the same order.
    ThrowIfFailed(groupsUnit, pair->Add(newGroupArea(baseText, false).get()));
    ThrowIfFailed(groupsUnit, pair->Add(newGroupArea(baseText, true).get()));
    const auto bag = parameters::newBag();
    parameters::putLong(*bag, parameters::groupIndex, position);
    // The action gets a deep copy, so the caller's group object does not become part of the
    // report.
    parameters::putObject(*bag, parameters::group, layout::deepClone(*group).get());
    parameters::putObject(*bag, parameters::areaPair, pair.get());
    layout::submitInsertDelete(*this, newAddReportGroupAreaPairAction(*this, localeId()), bag.get());

    // A group is sorted on its condition field: a sort there already moves behind the sorts of
    // the earlier groups, else one is added. Neither moves a group.
    const ComPtr<sa::IPQXField> condition = conditionOf(dataDef_->GetGroup(position).get());
    // The condition was read again from the group now in the report, as the one inserted is a copy
    // of the caller's. A field that cannot be sorted on leaves the group without a sort, which is
    // no error.
    if (dataDef_->CanSortOnField(condition.get())) {
        if (dataDef_->FindSortByField(0, condition.get()) < 0) {
            AddSort(-1, condition.get(), ascending);
        } else {
            dataDef_->MoveGroupSortIntoPlace(position);
        }
    }
    return position;
}

// Builds a group area with a single section, both of the same kind. The section's default name is
// made from the area, so the area has its name and kind before the section is named.
ComPtr<sa::IPQXArea> CReportDefController2::newGroupArea(const SABstr& baseText, bool isFooter)
{
    const LONG kind = isFooter ? sa::areaGroupFooter : sa::areaGroupHeader;
    const auto area = createModelObject<sa::IPQXArea>(CLSID_Area, u"Area", groupsUnit);
    ThrowIfFailed(groupsUnit, area->put_Name(MakeDefaultGroupAreaName(baseText, isFooter).toComBstr().get()));
    ThrowIfFailed(groupsUnit, area->put_Kind(kind));
    const auto section = createModelObject<sa::IPQXSection>(CLSID_Section, u"Section", groupsUnit);
    ThrowIfFailed(groupsUnit, section->put_Name(MakeDefaultSectionName(area.get()).toComBstr().get()));
    ThrowIfFailed(groupsUnit, section->put_Kind(kind));
    ThrowIfFailed(groupsUnit, section->put_Height(newSectionHeight));
    ThrowIfFailed(groupsUnit, SectionsOf(area.get())->Add(section.get()));
    return area;
}

HRESULT CReportDefController2::RemoveGroup(const VARIANT& group)
{
    return lockFreeFrame([&] {
        RemoveGroupAt(dataDef_->GetGroupIndex(group));
        return S_OK;
    });
}

// Takes away what depends on the group first (sorts, group filter items, summaries, group name
// fields), then empties its two areas, and last removes the group with them. Each step is
// submitted by itself, so the group has to be found again by its field once the sorts are gone.
void CReportDefController2::RemoveGroupAt(LONG index)
{
    const ComPtr<sa::IPQXGroup> group =
        index >= 0 && index < countOfGroups(*this) ? dataDef_->GetGroup(index) : ComPtr<sa::IPQXGroup>();
    // An index out of range and a missing group end in the same error, before anything has
    // changed.
    if (!group) {
        raise(DISP_E_BADINDEX, 0);
    }
    // Held for the whole removal: unlike the index, the condition field still identifies the group
    // after a reorder.
    const ComPtr<sa::IPQXField> condition = conditionOf(group.get());
    rethrownHere([&] {
        dataDef_->RemoveSortsOnField(condition.get(), 0);
        removeGroupFilterItemsOn(condition.get());
        // The search goes on from the same index, not the next, because removing a field moves
        // those behind it up by one.
        for (LONG at = dataDef_->FindSummaryFieldByGroup(0, group.get()); at >= 0;
             at = dataDef_->FindSummaryFieldByGroup(at, group.get())) {
            RemoveResultFieldAt(at);
        }
        // Its name as a result field would name a group no longer there, as would its objects.
        for (LONG at = dataDef_->FindGroupNameFieldByGroup(0, group.get()); at >= 0;
             at = dataDef_->FindGroupNameFieldByGroup(at, group.get())) {
            RemoveResultFieldAt(at);
        }
    });
    // The sorts removed brought the groups into line, which may have moved this one.
    const LONG at = dataDef_->FindGroupByField(0, condition.get());
    if (at < 0) {
        raise(DISP_E_BADINDEX, 0);
    }
    // The areas run: report header, page header, the group headers in group order, the detail, the
    // group footers in reverse group order, page footer, report footer.
    const ComPtr<sa::IPQXAreas> areas = AreasOf(requireReportDefinition().get());
    const LONG areaCount = countOf(areas, groupsUnit);
    // With two groups and one detail area there are 9 areas. Group 0 has its header at 0 + 2 = 2
    // and its footer at 9 - 0 - 2 - 1 = 6; group 1 has them at 3 and 5.
    const auto header = ItemAt<sa::IPQXArea>(areas.get(), at + areasBeforeGroups);
    const auto footer = ItemAt<sa::IPQXArea>(areas.get(), areaCount - at - areasBeforeGroups - 1);
    // RemoveAreaSections leaves one empty section in each area. The sections and objects it takes
    // out are actions of their own, so the pair copied below must hold only what is left, or an
    // undo would bring them back twice.
    RemoveAreaSections(header.get());
    RemoveAreaSections(footer.get());

    const auto pair = createModelObject<sa::IPQXAreas>(CLSID_AreaPair, u"AreaPair", groupsUnit);
    ThrowIfFailed(groupsUnit, pair->Add(header.get()));
    ThrowIfFailed(groupsUnit, pair->Add(footer.get()));
    const auto bag = parameters::newBag();
    parameters::putLong(*bag, parameters::groupIndex, at);
    parameters::putObject(*bag, parameters::group, layout::deepClone(*dataDef_->GetGroup(at)).get());
    parameters::putObject(*bag, parameters::areaPair, layout::deepClone(*pair).get());
    layout::submitInsertDelete(*this, newRemoveReportGroupAreaPairAction(*this, localeId()), bag.get());
}

// Removes each item of the group filter that names the field, together with an operator that
// joined it. Without a group filter there is nothing to do.
void CReportDefController2::removeGroupFilterItemsOn(sa::IPQXField* field)
{
    if (!dataDef_->GetFilter(filter_kind::group)) {
        return;
    }
    for (LONG at = dataDef_->FindFilterItemByField(filter_kind::group, 0, field); at >= 0;) {
        const LONG removedOperator = dataDef_->RemoveFilterItemWithOperator(filter_kind::group, at);
        // An operator standing before the item shifts the rest by two places, so the search
        // resumes at the operator's index. With the item at 4 and its operator at 3, what stood at
        // 5 is now at 3; resuming at 4 would pass over it. With the operator at 5, or none, the
        // search resumes at 4.
        const LONG from = removedOperator >= 0 && removedOperator < at ? removedOperator : at;
        at = dataDef_->FindFilterItemByField(filter_kind::group, from, field);
    }
}

HRESULT CReportDefController2::MoveGroup(const VARIANT& group, LONG to)
{
    return lockFreeFrame([&] {
        moveGroup(dataDef_->GetGroupIndex(group), to, true);
        return S_OK;
    });
}

// Moves a group and its areas in one action. keepSorts is false when the move comes from
// SyncGroupsWithSorts, where the sorts already lead and must not be moved in answer.
void CReportDefController2::moveGroup(LONG from, LONG to, bool keepSorts)
{
    const LONG count = countOfGroups(*this);
    if (from < 0 || from >= count) {
        raise(DISP_E_BADINDEX, 0);
    }
    // Any target out of range means the last place: of three groups, both -1 and 7 become 2. The
    // source index gets no such leniency.
    if (to < 0 || to >= count) {
        to = count - 1;
    }
    const auto forward = parameters::newBag();
    parameters::putLong(*forward, parameters::from, from);
    parameters::putLong(*forward, parameters::to, to);
    // The undo is the same move with its ends exchanged. It uses the corrected target, as the raw
    // one might name no group.
    const auto backward = parameters::newBag();
    parameters::putLong(*backward, parameters::from, to);
    parameters::putLong(*backward, parameters::to, from);
    const auto action = newMoveReportGroupAreaPairAction(*this, localeId());
    ThrowIfFailed(groupsUnit, action->SetParameters(forward.get(), backward.get()));
    SubmitAction(static_cast<ISAOleUndoUnit*>(action.get()), false);
    if (keepSorts) {
        dataDef_->MoveGroupSortIntoPlace(to);
    }
}

// ---- Sorts ----

LONG CReportDefController2::AddSort(LONG index, sa::IPQXField* field, LONG direction)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    // Both checks stand before RemoveSortsOnField, so a refused sort changes nothing.
    if (!dataDef_->CanSortOnField(field)) {
        raise(datadef_parts::qxErrInvalidSort, msgCannotSort);
    }
    if (dataDef_->FindSortByField(0, field) >= 0) {
        raise(datadef_parts::qxErrSortAlreadyExists, msgSortExists);
    }
    // The call also returns the place to use from here on, so the caller's index is not used
    // again.
    const LONG position = dataDef_->RemoveSortsOnField(field, index);
    ComPtr<sa::IPQXSort> sort;
    if (as<sa::IPQXSummaryField>(field)) {
        // Summary values are sorted as a Top N sort; its others group has the caption.
        const auto topN = newSortObject<sa::IPQXTopNSort>(CLSID_TopNSort, u"TopNSort", field, direction);
        const ComBstr others = SABstr::LoadString(langId(), msgOthersGroupName).toComBstr();
        ThrowIfFailed(groupsUnit, topN->put_OthersGroupName(others.get()));
        sort = ComPtr<sa::IPQXSort>(topN.get());
    } else {
        sort = newSortObject<sa::IPQXSort>(CLSID_Sort, u"Sort", field, direction);
    }
    return submitSortAdd(position, sort.get(), field);
}

// The last step shared by AddSort and AddSortObject: submits the sort, then brings groups and
// sorts back into one order.
LONG CReportDefController2::submitSortAdd(LONG index, sa::IPQXSort* sort, sa::IPQXField* field)
{
    const auto action = newAddSortAction(*dataDef_, localeId());
    ThrowIfFailed(groupsUnit, action->SetAddTarget(index, sort));
    SubmitAction(unitOf(action), false);
    // With no place asked for, the sorts of the groups are put in order; with a given place, the
    // groups are brought into line with the sorts instead.
    if (index == -1) {
        dataDef_->ReorderGroupSorts();
    } else {
        SyncGroupsWithSorts();
    }
    // Looked up by field, because the reordering above may have moved the new sort away from the
    // index it was added at.
    return dataDef_->FindSortByField(0, field);
}

HRESULT CReportDefController2::AddSortObject(LONG index, sa::IPQXSort* sort, LONG* addedIndex)
{
    if (addedIndex != nullptr) {
        *addedIndex = -1;
    }
    if (sort == nullptr) {
        return reportError(E_POINTER);
    }
    return lockFreeFrame([&] {
        dataDef_->ValidateSort(sort);
        const ComPtr<sa::IPQXField> field = sortFieldOf(sort);
        ComPtr<sa::IPQXSort> element(sort);
        // A plain sort on a field that takes a Top N sort is replaced by a new Top N sort with the
        // same field and direction; the caller's object is then not the one added.
        if (!as<sa::IPQXTopNSort>(sort) && dataDef_->CanTopNSortOnField(field.get())) {
            LONG direction = ascending;
            ThrowIfFailed(groupsUnit, sort->get_SortDirection(&direction));
            const auto topN = newSortObject<sa::IPQXTopNSort>(CLSID_TopNSort, u"TopNSort", field.get(), direction);
            element = ComPtr<sa::IPQXSort>(topN.get());
        }
        if (dataDef_->FindSortByField(0, field.get()) >= 0) {
            raise(datadef_parts::qxErrSortAlreadyExists, msgSortExists);
        }
        const LONG position = dataDef_->RemoveSortsOnField(field.get(), index);
        const LONG added = submitSortAdd(position, element.get(), field.get());
        if (addedIndex != nullptr) {
            *addedIndex = added;
        }
        return S_OK;
    });
}

HRESULT CReportDefController2::RemoveSort(const VARIANT& sort)
{
    return lockFreeFrame([&] {
        rethrownHere([&] { RemoveSortAt(dataDef_->GetSortIndex(sort)); });
        return S_OK;
    });
}

// The groups are aligned after the sort is gone, so a caller holding a group index must look it up
// again, as RemoveGroupAt does.
void CReportDefController2::RemoveSortAt(LONG index)
{
    const auto action = newRemoveSortAction(*dataDef_, localeId());
    ThrowIfFailed(groupsUnit, action->SetRemoveTarget(index));
    SubmitAction(unitOf(action), false);
    SyncGroupsWithSorts();
}

HRESULT CReportDefController2::MoveSort(const VARIANT& sort, LONG to)
{
    return lockFreeFrame([&] {
        moveSort(dataDef_->GetSortIndex(sort), to, true);
        return S_OK;
    });
}

void CReportDefController2::moveSort(LONG from, LONG to, bool synchronise)
{
    // -1 stands for the last place, as the data definition's own move takes it.
    const LONG count =
        countOf(reportdef::partOf(*requireDataDefinition(*this), &sa::IPQXDataDefinition::get_Sorts), groupsUnit);
    if (to == -1) {
        to = count - 1;
    }
    // Stricter than moveGroup: only -1 is turned into the last place, and any other target out of
    // range is an error. With no sorts at all, -1 stays -1 and is refused here too.
    if (from < 0 || from >= count || to < 0 || to >= count) {
        raise(DISP_E_BADINDEX, 0);
    }
    const auto action = newMoveSortAction(*dataDef_, localeId());
    ThrowIfFailed(groupsUnit, action->SetMoveTarget(from, to));
    SubmitAction(unitOf(action), false);
    // Left out for moves made by the alignment walk itself, which would otherwise start a new walk
    // inside the running one.
    if (synchronise) {
        SyncGroupsWithSorts();
    }
}

// Both callbacks pass false, so that a move made during the walk sets off neither another walk nor
// a move of the group's sort. Each move is still submitted as its own undoable action.
void CReportDefController2::SyncGroupsWithSorts()
{
    // The contained controller's walk, with this controller's moves: a group moves with its areas.
    dataDef_->AlignGroupsWithSorts({
        .moveSort = [this](LONG from, LONG to) { moveSort(from, to, false); },
        .moveGroup = [this](LONG from, LONG to) { moveGroup(from, to, false); },
    });
}

}  // namespace tolvark
