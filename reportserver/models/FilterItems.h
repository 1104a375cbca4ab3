// FilterItems: the items of a filter or of a list of field ranges, whose texts joined by single blanks are the formula,
// as a stand-in on the ordered-collection frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/OrderedCollection.h"

namespace platform::reportserver {

struct FilterItemEntries {
    using Item = sa::IPQXFilterItem;
    // The formula is the items' texts joined by single blanks; no items, no formula.
    static constexpr std::u16string_view separator = u" ";
    static constexpr std::u16string_view empty = u"";
    static HRESULT equal(sa::IPQXFilterItem* a, sa::IPQXFilterItem* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(sa::IPQXFilterItem* item, std::u16string& text) { return itemText(item, text); }
};

class FilterItems final : public OrderedCollection<FilterItems, sa::IPQXFilterItems, FilterItemEntries> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_FilterItems, "FilterItems Class", "ReportServer.FilterItems", {}, "Both", {}, {}};

    static const com::DispatchTable<FilterItems>& dispatchTable();

private:
    friend com::ClassAccess;
    FilterItems() = default;
    ~FilterItems() override = default;
};

}  // namespace platform::reportserver
