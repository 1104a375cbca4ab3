// ConnectionInfos: the collection's dispatch table; the behaviour is ModelCollection's.
#include "reportserver/models/ConnectionInfos.h"

namespace platform::reportserver {

const com::DispatchTable<ConnectionInfos>& ConnectionInfos::dispatchTable()
{
    static const com::DispatchTable<ConnectionInfos> table{
        com::method(u"Clone", 1001, &ConnectionInfos::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &ConnectionInfos::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &ConnectionInfos::Equals, com::boolValue),
        com::property(u"Text", 1004, &ConnectionInfos::get_Text),
        com::property(u"Count", 1, &ConnectionInfos::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &ConnectionInfos::get_Item),
        com::method(u"Add", 2, &ConnectionInfos::Add),
    };
    return table;
}

}  // namespace platform::reportserver
