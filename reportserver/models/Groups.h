// Groups: the groups of a data definition, in group order, as a stand-in on the ordered-collection frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/OrderedCollection.h"

namespace platform::reportserver {

// Gives the ordered-collection template its item type and two helpers that leave the work to the
// groups. Two groups are equal when they are the same pointer or the first one's Equals answers
// true, so two nulls match.
struct GroupItems {
    using Item = sa::IPQXGroup;
    static HRESULT equal(sa::IPQXGroup* a, sa::IPQXGroup* b, bool& equal) { return itemsEqual(a, b, equal); }
    // A null group gives E_POINTER, and on failure the caller's text stays as it was.
    static HRESULT text(sa::IPQXGroup* group, std::u16string& text) { return itemText(group, text); }
};

class Groups final : public OrderedCollection<Groups, sa::IPQXGroups, GroupItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Groups, "Groups Class", "ReportServer.Groups", {}, "Both", {}, {}};

    static const com::DispatchTable<Groups>& dispatchTable();

private:
    friend com::ClassAccess;
    Groups() = default;
    ~Groups() override = default;
};

}  // namespace platform::reportserver
