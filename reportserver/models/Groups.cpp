// Groups: the group collection's dispatch table; the items compare and describe themselves.
#include "reportserver/models/Groups.h"

namespace platform::reportserver {

const com::DispatchTable<Groups>& Groups::dispatchTable()
{
    static const com::DispatchTable<Groups> table = modelTable(
        com::property(u"Count", 1, &Groups::get_Count), com::propertyGet(u"Item", DISPID_VALUE, &Groups::get_Item),
        com::method(u"Insert", 4, &Groups::Insert), com::method(u"Remove", 5, &Groups::Remove),
        com::method(u"Move", 6, &Groups::Move), com::method(u"IndexOf", 7, &Groups::IndexOf),
        com::method(u"Reserve", 8, &Groups::Reserve));
    return table;
}

}  // namespace platform::reportserver
