// FilterItems: the filter-item collection's dispatch table; the items compare and describe themselves, and their texts
// make the formula.
#include "reportserver/models/FilterItems.h"

namespace platform::reportserver {

const com::DispatchTable<FilterItems>& FilterItems::dispatchTable()
{
    static const com::DispatchTable<FilterItems> table =
        modelTable(com::property(u"Count", 1, &FilterItems::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &FilterItems::get_Item),
                   com::method(u"Insert", 4, &FilterItems::Insert), com::method(u"Remove", 5, &FilterItems::Remove),
                   com::method(u"Move", 6, &FilterItems::Move), com::method(u"IndexOf", 7, &FilterItems::IndexOf),
                   com::method(u"Reserve", 8, &FilterItems::Reserve));
    return table;
}

}  // namespace platform::reportserver
