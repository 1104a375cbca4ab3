// Sorts: the sorts of a data definition, in sort order, as a stand-in on the ordered-collection frame.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/OrderedCollection.h"

namespace platform::reportserver {

// Fits the ordered-collection frame to sorts. SortItems names the item interface and supplies the
// comparison and the text as static functions, and Sorts passes it to OrderedCollection as a
// template argument. Sorts itself adds only its registration and its dispatch table.
struct SortItems {
    using Item = sa::IPQXSort;
    static HRESULT equal(sa::IPQXSort* a, sa::IPQXSort* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(sa::IPQXSort* sort, std::u16string& text) { return itemText(sort, text); }
};

class Sorts final : public OrderedCollection<Sorts, sa::IPQXSorts, SortItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Sorts, "Sorts Class", "ReportServer.Sorts", {}, "Both", {}, {}};

    static const com::DispatchTable<Sorts>& dispatchTable();

private:
    // The constructor and destructor are private, so creation has to go through this friend.
    friend com::ClassAccess;
    Sorts() = default;
    ~Sorts() override = default;
};

}  // namespace platform::reportserver
