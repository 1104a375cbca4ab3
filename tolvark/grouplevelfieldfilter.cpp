// CGroupLevelFieldFilter: a field's position is that of its group; the group is found by identity
// first (the definition's own objects) and then as the same group by condition and options, since
// a field may come from a copy of the definition.
#include "tolvark/grouplevelfieldfilter.h"

#include <utility>

#include "shared/lib/fieldutil.h"
#include "shared/lib/throwiffailed.h"

namespace tolvark {

using platform::com::ComPtr;

namespace {

template <typename I>
ComPtr<I> query(sa::IPQXField* field)
{
    ComPtr<I> queried;
    if (FAILED(field->QueryInterface(I::iid, queried.putVoid()))) {
        queried = nullptr;
    }
    return queried;
}

}  // namespace

CGroupLevelFieldFilter::CGroupLevelFieldFilter(ComPtr<sa::IPQXGroups> groups, sa::IPQXGroupPath* path)
    : groups_(std::move(groups))
{
    if (path != nullptr) {
        ThrowIfFailed(unitName, path->get_Level(&level_));
    }
}

bool CGroupLevelFieldFilter::Accept(sa::IPQXField* field) const
{
    if (field == nullptr) {
        return false;
    }
    if (level_ == noLevel) {
        return true;
    }
    ComPtr<sa::IPQXGroup> group;
    if (const ComPtr<sa::IPQXSummaryField> summary = query<sa::IPQXSummaryField>(field)) {
        ThrowIfFailed(unitName, summary->get_Group(group.put()));
    } else if (const ComPtr<sa::IPQXGroupNameField> groupName = query<sa::IPQXGroupNameField>(field)) {
        ThrowIfFailed(unitName, groupName->get_Group(group.put()));
    } else {
        return true;
    }
    const LONG position = positionOf(group.get());
    return position >= 0 && position <= level_;
}

LONG CGroupLevelFieldFilter::positionOf(sa::IPQXGroup* group) const
{
    if (group == nullptr) {
        return 0;
    }
    if (!groups_) {
        return -1;
    }
    LONG index = -1;
    ThrowIfFailed(unitName, groups_->IndexOf(group, &index));
    if (index >= 0) {
        return index + 1;
    }
    LONG count = 0;
    ThrowIfFailed(unitName, groups_->get_Count(&count));
    for (LONG i = 0; i < count; ++i) {
        ComPtr<sa::IPQXGroup> held;
        ThrowIfFailed(unitName, groups_->get_Item(i, held.put()));
        if (fieldutil::IsSameGroup(held.get(), group)) {
            return i + 1;
        }
    }
    return -1;
}

}  // namespace tolvark
