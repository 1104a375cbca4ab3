// The data-definition controller's operations on result fields, summaries, groups, sorts and
// parameter fields, as the field controllers call them: each checks the client's element, keeps the
// rest of the definition consistent with the change (the sorts that belong to groups, the filter
// items, sorts and summaries that refer to what goes away) and submits every change as an action
// of its own, so that the server hears each step and undo takes them back one by one.

#include "platform/com/ComBstr.h"
#include "shared/lib/fieldutil.h"
#include "shared/lib/objectsareequal.h"
#include "shared/lib/sabstr.h"
#include "shared/lib/throwiffailed.h"
#include "tolvark/action_datadef_addremove.h"
#include "tolvark/action_datadef_modify.h"
#include "tolvark/action_datadef_move.h"
#include "tolvark/datadefcontroller.h"
#include "tolvark/datadefcontroller_parts.h"

namespace tolvark {

using namespace datadef_parts;

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

constexpr UINT othersGroupNameMessage = 4096;
constexpr UINT groupExistsMessage = 16916;
constexpr UINT cannotSortMessage = 16919;
constexpr UINT sortExistsMessage = 16920;
constexpr UINT parameterIndexMessage = 16923;
constexpr UINT parameterExistsMessage = 16947;
constexpr UINT conditionFieldChangedMessage = 16964;
constexpr UINT sortFieldChangedMessage = 16965;
constexpr UINT notReportParameterMessage = 17045;

constexpr LONG reportParameter = 0;
constexpr LONG ascending = 0;

// Where an add action put its element.
template <typename Action>
LONG indexOf(const ComPtr<Action>& action)
{
    LONG index = -1;
    ThrowIfFailed(unitName, action->get_Index(&index));
    return index;
}

// A move's target: -1 stands for the last place.
LONG moveTarget(LONG to, LONG count) noexcept
{
    return to == -1 ? count - 1 : to;
}

bool inRange(LONG index, LONG count) noexcept
{
    return index >= 0 && index < count;
}

// Every item of that filter that refers to field goes, each with its dangling operator; the search
// goes on from the lower of the two places removed, since both items there are gone.
void removeFilterItemsOn(CDataDefController& controller, LONG filterKind, sa::IPQXField* field)
{
    if (!controller.GetFilter(filterKind)) {
        return;
    }
    for (LONG at = controller.FindFilterItemByField(filterKind, 0, field); at >= 0;
         at = controller.FindFilterItemByField(filterKind, at, field)) {
        const LONG operatorAt = controller.RemoveFilterItemWithOperator(filterKind, at, true);
        if (operatorAt >= 0 && operatorAt < at) {
            at = operatorAt;
        }
    }
}

// Removes what refers to field. skipParameter, when given, is a parameter field on its way out
// through its own removal: it is left for that removal, which would otherwise start this pass
// again for the same field without end. Without withParameters the parameter fields equal to the
// field are left to the caller.
void removeUses(CDataDefController& controller, sa::IPQXField* field, sa::IPQXParameterField* skipParameter,
                bool withParameters = true)
{
    removeFilterItemsOn(controller, filter_kind::record, field);
    removeFilterItemsOn(controller, filter_kind::group, field);
    // Removing a group or a sort runs the rules that move groups and sorts, so each search starts
    // from the beginning again; each round removes one, so the loops end.
    for (LONG at = controller.FindGroupByField(0, field); at >= 0; at = controller.FindGroupByField(0, field)) {
        controller.RemoveGroup(at);
    }
    for (LONG at = controller.FindSortByField(0, field); at >= 0; at = controller.FindSortByField(0, field)) {
        controller.RemoveSort(at);
    }
    for (LONG at = controller.FindSummaryFieldBySummarizedField(0, field); at >= 0;
         at = controller.FindSummaryFieldBySummarizedField(at, field)) {
        controller.RemoveResultField(at);
    }
    controller.ClearBrowseFieldsOn(field);
    for (LONG at = withParameters ? controller.FindParameterField(0, field) : -1; at >= 0;) {
        const ComPtr<sa::IPQXParameterField> parameter = controller.GetParameterField(at);
        if (skipParameter != nullptr && objectequality::SameIdentity(parameter.get(), skipParameter)) {
            at = controller.FindParameterField(at + 1, field);
            continue;
        }
        controller.RemoveParameterField(at);
        at = controller.FindParameterField(at, field);
    }
    if (const LONG at = controller.FindResultFieldIndex(field); at >= 0) {
        controller.RemoveResultField(at);
    }
}

// Submits the add of sort (on field) at index and brings the sorts and groups back into line: an
// appended sort only needs the group sorts to the front; one put at a chosen place says where its
// group goes. Gives where the sort finally stands.
LONG submitSortAdd(CDataDefController& controller, LCID lcid, LONG index, sa::IPQXSort* sort, sa::IPQXField* field)
{
    const ComPtr<CAddSortAction> action = newAddSortAction(controller, lcid);
    ThrowIfFailed(unitName, action->SetAddTarget(index, sort));
    controller.SubmitAction(unitOf(action), false);
    if (index == -1) {
        controller.ReorderGroupSorts();
    } else {
        controller.AlignGroupsWithSorts();
    }
    return controller.FindSortByField(0, field);
}

// Whether two parameter fields differ in their current values only. Both are compared as clones
// with their current values taken away, so neither field is touched, whatever fails on the way.
bool equalBesideCurrentValues(sa::IPQXParameterField* a, sa::IPQXParameterField* b)
{
    const auto withoutCurrentValues = [](sa::IPQXParameterField* field) {
        const ComPtr<sa::IPQXParameterField> parameter = parameterClone(field);
        ThrowIfFailed(unitName, parameter->put_CurrentValues(nullptr));
        return parameter;
    };
    const ComPtr<sa::IPQXParameterField> left = withoutCurrentValues(a);
    const ComPtr<sa::IPQXParameterField> right = withoutCurrentValues(b);
    return ObjectsAreEqual(left.get(), right.get());
}

}  // namespace

// ---- Result fields and summaries ----

LONG CDataDefController::AddResultField(LONG index, sa::IPQXField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    ValidateAddResultField(field);
    ComPtr<sa::IPQXField> element(field);
    if (const ComPtr<sa::IPQXSummaryField> summary = as<sa::IPQXSummaryField>(field)) {
        ComPtr<sa::IPQXGroup> group;
        call([&] { return summary->get_Group(group.put()); });
        if (group) {
            // A summary per group needs its group: it comes first, with its sort.
            const ComPtr<sa::IPQXField> condition = conditionOf(group.get());
            LONG at = FindGroupByField(0, condition.get());
            if (at < 0) {
                at = AddGroup(-1, group.get());
            }
            // The summary refers to the definition's own group, on a copy of the client's.
            call([&] { return field->Clone(VARIANT_TRUE, element.put()); });
            const ComPtr<sa::IPQXSummaryField> own = as<sa::IPQXSummaryField>(element.get());
            if (!own) {
                raise(E_NOINTERFACE, 0);
            }
            const ComPtr<sa::IPQXGroup> ownGroup = GetGroup(at);
            call([&] { return own->put_Group(ownGroup.get()); });
        }
    }
    const ComPtr<CAddResultFieldAction> action = newAddResultFieldAction(*this, localeId());
    call([&] { return action->SetAddTarget(index, element.get()); });
    SubmitAction(unitOf(action), false);
    return indexOf(action);
}

void CDataDefController::RemoveResultField(LONG index)
{
    if (!inRange(index, countOf(resultFields(), unitName))) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<sa::IPQXField> field = GetResultField(index);
    if (as<sa::IPQXSummaryField>(field.get())) {
        // Nothing may go on referring to the summary: its group-filter items and its sorts go first.
        removeFilterItemsOn(*this, filter_kind::group, field.get());
        for (LONG at = FindSortByField(0, field.get()); at >= 0; at = FindSortByField(0, field.get())) {
            RemoveSort(at);
        }
    }
    const ComPtr<CRemoveResultFieldAction> action = newRemoveResultFieldAction(*this, localeId());
    call([&] { return action->SetRemoveTarget(index); });
    SubmitAction(unitOf(action), false);
}

void CDataDefController::MoveResultField(LONG from, LONG to)
{
    const LONG count = countOf(resultFields(), unitName);
    to = moveTarget(to, count);
    if (!inRange(from, count) || !inRange(to, count)) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<CMoveResultFieldAction> action = newMoveResultFieldAction(*this, localeId());
    call([&] { return action->SetMoveTarget(from, to); });
    SubmitAction(unitOf(action), false);
}

void CDataDefController::ModifySummaryField(LONG index, sa::IPQXField* field)
{
    ValidateModifySummaryField(index, field);
    const ComPtr<CModifyResultFieldAction> action = newModifyResultFieldAction(*this, localeId());
    call([&] { return action->SetModifyTarget(index, field); });
    SubmitAction(unitOf(action), false);
    // The group-filter items and sorts hold the summary itself, which has just changed under them
    // (its name with it): their listeners hear of it as a change of theirs.
    const ComPtr<sa::IPQXField> changed = GetResultField(index);
    if (GetFilter(filter_kind::group)) {
        for (LONG at = FindFilterItemByField(filter_kind::group, 0, changed.get()); at >= 0;
             at = FindFilterItemByField(filter_kind::group, at + 1, changed.get())) {
            notifyChanged(datadef_type::groupFilter, at, GetFilterItem(filter_kind::group, at).get());
        }
    }
    for (LONG at = FindSortByField(0, changed.get()); at >= 0; at = FindSortByField(at + 1, changed.get())) {
        notifyChanged(datadef_type::sort, at, GetSort(at).get());
    }
}

// ---- Groups ----

LONG CDataDefController::AddGroup(LONG index, sa::IPQXGroup* group)
{
    if (group == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    if (FindGroupByField(0, conditionOf(group).get()) >= 0) {
        fail(qxErrGroupAlreadyExists, groupExistsMessage);
    }
    ValidateGroup(group);
    const ComPtr<CAddGroupAction> action = newAddGroupAction(*this, localeId());
    call([&] { return action->SetAddTarget(index, group); });
    SubmitAction(unitOf(action), false);
    const LONG added = indexOf(action);
    // A group is sorted on its condition field: a sort there already moves to the group's place,
    // else one is made. Neither moves a group.
    const ComPtr<sa::IPQXField> condition = conditionOf(GetGroup(added).get());
    if (CanSortOn(condition.get())) {
        if (FindSortByField(0, condition.get()) < 0) {
            AddSortOnField(-1, condition.get(), ascending);
        } else {
            MoveGroupSortIntoPlace(added);
        }
    }
    return added;
}

void CDataDefController::RemoveGroup(LONG index)
{
    if (!inRange(index, countOf(groups(), unitName))) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<sa::IPQXGroup> group = GetGroup(index);
    const ComPtr<sa::IPQXField> condition = conditionOf(group.get());
    RemoveSortsOnField(condition.get(), 0);
    removeFilterItemsOn(*this, filter_kind::group, condition.get());
    for (LONG at = FindSummaryFieldByGroup(0, group.get()); at >= 0; at = FindSummaryFieldByGroup(at, group.get())) {
        RemoveResultField(at);
    }
    // Its name as a result field would name a group no longer there.
    for (LONG at = FindGroupNameFieldByGroup(0, group.get()); at >= 0;
         at = FindGroupNameFieldByGroup(at, group.get())) {
        RemoveResultField(at);
    }
    // Removing its sorts ran the rule that puts the groups in the order of their sorts, which may
    // have moved this group: it is looked up again.
    const LONG at = FindGroupByField(0, condition.get());
    if (at < 0) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<CRemoveGroupAction> action = newRemoveGroupAction(*this, localeId());
    call([&] { return action->SetRemoveTarget(at); });
    SubmitAction(unitOf(action), false);
}

void CDataDefController::MoveGroup(LONG from, LONG to, bool reorder)
{
    const LONG count = countOf(groups(), unitName);
    to = moveTarget(to, count);
    if (!inRange(from, count) || !inRange(to, count)) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<CMoveGroupAction> action = newMoveGroupAction(*this, localeId());
    call([&] { return action->SetMoveTarget(from, to); });
    SubmitAction(unitOf(action), false);
    if (reorder) {
        MoveGroupSortIntoPlace(to);
    }
}

void CDataDefController::ModifyGroup(LONG index, sa::IPQXGroup* group)
{
    if (!inRange(index, countOf(groups(), unitName))) {
        raise(DISP_E_BADINDEX, 0);
    }
    if (group == nullptr) {
        raise(E_INVALIDARG, 0);
    }
    const ComPtr<sa::IPQXField> condition = conditionOf(GetGroup(index).get());
    if (!fieldutil::IsSameField(condition.get(), conditionOf(group).get())) {
        fail(qxErrNotSupported, conditionFieldChangedMessage);
    }
    ValidateGroup(group);
    ComPtr<sa::IPQXGroupOptions> options;
    call([&] { return group->get_GroupOptions(options.put()); });
    if (as<sa::IPQXSpecifiedGroupOptions>(options.get())) {
        // Named groups are not sorted by value: their sorts go.
        RemoveSortsOnField(condition.get(), 0);
    } else if (CanSortOn(condition.get()) && FindSortByField(0, condition.get()) < 0) {
        AddSortOnField(-1, condition.get(), ascending);
        const LONG at = FindGroupByField(0, condition.get());
        if (at >= 0 && at != index) {
            MoveGroup(at, index, true);
        } else {
            MoveGroupSortIntoPlace(index);
        }
    }
    // The rules above may have moved the group: it is looked up again.
    const LONG at = FindGroupByField(0, condition.get());
    if (at < 0) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<CModifyGroupAction> action = newModifyGroupAction(*this, localeId());
    call([&] { return action->SetModifyTarget(at, group); });
    SubmitAction(unitOf(action), false);
}

// ---- Sorts ----

LONG CDataDefController::AddSort(LONG index, sa::IPQXSort* sort)
{
    if (sort == nullptr) {
        raise(E_POINTER, 0);
    }
    ValidateSort(sort);
    const ComPtr<sa::IPQXField> field = sortFieldOf(sort);
    ComPtr<sa::IPQXSort> element(sort);
    if (!as<sa::IPQXTopNSort>(sort) && CanTopNSortOnField(field.get())) {
        // Summary values are sorted as a Top N sort, whatever kind of sort the client made.
        LONG direction = ascending;
        call([&] { return sort->get_SortDirection(&direction); });
        const ComPtr<sa::IPQXTopNSort> topN =
            newSortObject<sa::IPQXTopNSort>(CLSID_TopNSort, u"TopNSort", field.get(), direction);
        element = ComPtr<sa::IPQXSort>(topN.get());
    }
    if (FindSortByField(0, field.get()) >= 0) {
        fail(qxErrSortAlreadyExists, sortExistsMessage);
    }
    // A group has one sort: the one its summaries or its condition field had gives way.
    index = RemoveSortsOnField(field.get(), index);
    return submitSortAdd(*this, localeId(), index, element.get(), field.get());
}

LONG CDataDefController::AddSortOnField(LONG index, sa::IPQXField* field, LONG direction)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    if (!CanSortOn(field)) {
        fail(qxErrInvalidSort, cannotSortMessage);
    }
    if (FindSortByField(0, field) >= 0) {
        fail(qxErrSortAlreadyExists, sortExistsMessage);
    }
    index = RemoveSortsOnField(field, index);
    ComPtr<sa::IPQXSort> element;
    if (as<sa::IPQXSummaryField>(field)) {
        const ComPtr<sa::IPQXTopNSort> topN =
            newSortObject<sa::IPQXTopNSort>(CLSID_TopNSort, u"TopNSort", field, direction);
        const ComBstr others = SABstr::LoadString(langId(), othersGroupNameMessage).toComBstr();
        call([&] { return topN->put_OthersGroupName(others.get()); });
        element = ComPtr<sa::IPQXSort>(topN.get());
    } else {
        element = newSortObject<sa::IPQXSort>(CLSID_Sort, u"Sort", field, direction);
    }
    return submitSortAdd(*this, localeId(), index, element.get(), field);
}

void CDataDefController::RemoveSort(LONG index)
{
    if (!inRange(index, countOf(sorts(), unitName))) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<CRemoveSortAction> action = newRemoveSortAction(*this, localeId());
    call([&] { return action->SetRemoveTarget(index); });
    SubmitAction(unitOf(action), false);
    AlignGroupsWithSorts();
}

void CDataDefController::MoveSort(LONG from, LONG to, bool reorder)
{
    const LONG count = countOf(sorts(), unitName);
    to = moveTarget(to, count);
    if (!inRange(from, count) || !inRange(to, count)) {
        raise(DISP_E_BADINDEX, 0);
    }
    const ComPtr<CMoveSortAction> action = newMoveSortAction(*this, localeId());
    call([&] { return action->SetMoveTarget(from, to); });
    SubmitAction(unitOf(action), false);
    if (reorder) {
        AlignGroupsWithSorts();
    }
}

void CDataDefController::ModifySort(LONG index, sa::IPQXSort* sort)
{
    if (!inRange(index, countOf(sorts(), unitName))) {
        raise(DISP_E_BADINDEX, 0);
    }
    if (sort == nullptr) {
        raise(E_POINTER, 0);
    }
    if (!fieldutil::IsSameField(sortFieldOf(GetSort(index).get()).get(), sortFieldOf(sort).get())) {
        fail(qxErrNotSupported, sortFieldChangedMessage);
    }
    ValidateSort(sort);
    const ComPtr<CModifySortAction> action = newModifySortAction(*this, localeId());
    call([&] { return action->SetModifyTarget(index, sort); });
    SubmitAction(unitOf(action), false);
}

// ---- Parameter fields ----

LONG CDataDefController::AddParameterField(LONG index, sa::IPQXParameterField* field)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    ValidateParameterField(field, nullptr);
    if (FindParameterFieldByName(field) >= 0) {
        fail(qxErrFieldAlreadyExists, parameterExistsMessage);
    }
    const ComPtr<CAddParameterFieldAction> action = newAddParameterFieldAction(*this, localeId());
    call([&] { return action->SetAddTarget(index, field); });
    SubmitAction(unitOf(action), false);
    return indexOf(action);
}

void CDataDefController::RemoveParameterField(LONG index)
{
    const ComPtr<sa::IPQXFields> fields = parameterFields();
    if (!inRange(index, countOf(fields, unitName))) {
        fail(DISP_E_BADINDEX, parameterIndexMessage);
    }
    ComPtr<sa::IPQXField> field;
    call([&] { return fields->get_Item(index, field.put()); });
    const ComPtr<sa::IPQXParameterField> parameter = as<sa::IPQXParameterField>(field.get());
    if (!parameter) {
        raise(E_NOINTERFACE, 0);
    }
    LONG type = reportParameter;
    call([&] { return parameter->get_ParameterType(&type); });
    if (type != reportParameter) {
        // A stored procedure's parameter is the procedure's, not the report's to drop.
        fail(qxErrInvalidParameterField, notReportParameterMessage);
    }
    removeUses(*this, field.get(), parameter.get());
    // Removing the uses changed other collections only, but the parameter is found by identity all
    // the same: its removal is the one change that must hit exactly it.
    LONG at = -1;
    call([&] { return fields->IndexOf(field.get(), &at); });
    if (at < 0) {
        fail(DISP_E_BADINDEX, parameterIndexMessage);
    }
    const ComPtr<CRemoveParameterFieldAction> action = newRemoveParameterFieldAction(*this, localeId());
    call([&] { return action->SetRemoveTarget(at); });
    SubmitAction(unitOf(action), false);
}

void CDataDefController::ModifyParameterField(LONG index, sa::IPQXParameterField* field)
{
    if (!inRange(index, countOf(parameterFields(), unitName))) {
        fail(DISP_E_BADINDEX, parameterIndexMessage);
    }
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    const ComPtr<sa::IPQXParameterField> current = GetParameterField(index);
    if (!current) {
        raise(E_NOINTERFACE, 0);
    }
    ValidateParameterField(field, current.get());
    if (ObjectsAreEqual(current.get(), field)) {
        return;
    }
    if (equalBesideCurrentValues(current.get(), field)) {
        // New current values answer a prompt; they do not change the report.
        const ComPtr<CModifyParameterFieldCurrentValuesAction> action =
            newModifyParameterFieldCurrentValuesAction(*this, localeId());
        call([&] { return action->SetModifyTarget(index, field); });
        SubmitAction(unitOf(action), false);
        return;
    }
    const ComPtr<CModifyParameterFieldAction> action = newModifyParameterFieldAction(*this, localeId());
    call([&] { return action->SetModifyTarget(index, field); });
    SubmitAction(unitOf(action), false);
}

// ---- A field's uses ----

void CDataDefController::ClearBrowseFieldsOn(sa::IPQXField* field)
{
    const LONG count = countOf(parameterFields(), unitName);
    for (LONG at = 0; at < count; ++at) {
        const ComPtr<sa::IPQXParameterField> parameter = GetParameterField(at);
        ComPtr<sa::IPQXField> browse;
        if (parameter) {
            call([&] { return parameter->get_BrowseField(browse.put()); });
        }
        if (!browse || !fieldutil::IsSameField(browse.get(), field)) {
            continue;
        }
        // The parameter stays; it only stops offering the values of a field that is going.
        const ComPtr<sa::IPQXParameterField> changed = parameterClone(parameter.get());
        call([&] { return changed->put_BrowseField(nullptr); });
        const ComPtr<CModifyParameterFieldAction> action = newModifyParameterFieldAction(*this, localeId());
        call([&] { return action->SetModifyTarget(at, changed.get()); });
        SubmitAction(unitOf(action), false);
    }
}

void CDataDefController::RemoveFieldUses(sa::IPQXField* field, bool withParameters)
{
    if (field == nullptr) {
        raise(E_POINTER, 0);
    }
    removeUses(*this, field, nullptr, withParameters);
}

}  // namespace tolvark
