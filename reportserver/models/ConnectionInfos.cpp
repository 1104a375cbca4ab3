// ConnectionInfos: the collection's dispatch table; the behaviour is ModelCollection's.
#include "reportserver/models/ConnectionInfos.h"

namespace platform::reportserver {

const com::DispatchTable<ConnectionInfos>& ConnectionInfos::dispatchTable()
{
    static const com::DispatchTable<ConnectionInfos> table =
        modelTable(com::property(u"Count", 1, &ConnectionInfos::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &ConnectionInfos::get_Item),
                   com::method(u"Add", 2, &ConnectionInfos::Add));
    return table;
}

}  // namespace platform::reportserver
