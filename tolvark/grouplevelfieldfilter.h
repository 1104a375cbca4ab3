// CGroupLevelFieldFilter: passes the fields that belong at or above a group level, for the rowset
// side, which shows a report's rows down to one level of its groups. A summary or group-name field
// stands at 1 + the index of its group among the data definition's groups (0 for a summary of the
// whole report); it passes when that position is not above the level. Every other field passes:
// it does not depend on a group. Without a group path the level is -1 and every field passes.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "tolvark/ifieldfilter.h"

namespace tolvark {

class CGroupLevelFieldFilter final : public IFieldFilter {
public:
    static constexpr std::string_view unitName = "grouplevelfieldfilter";
    static constexpr LONG noLevel = -1;

    // Holds groups (the data definition's own collection) and reads the path's level now; a null
    // path leaves the level at -1. A failing read is raised as _com_error.
    explicit CGroupLevelFieldFilter(platform::com::ComPtr<sa::IPQXGroups> groups, sa::IPQXGroupPath* path = nullptr);

    // A summary or group-name field whose group the held collection lacks does not pass (nor does
    // any such field when no collection is held and the level is set).
    bool Accept(sa::IPQXField* field) const override;

    LONG level() const noexcept { return level_; }

private:
    // 1 + the group's index in the held groups, 0 for no group, -1 when the groups lack it.
    LONG positionOf(sa::IPQXGroup* group) const;

    platform::com::ComPtr<sa::IPQXGroups> groups_;
    LONG level_ = noLevel;
};

}  // namespace tolvark
