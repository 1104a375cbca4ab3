// Alerts: the collection's dispatch table; the behaviour is ModelCollection's.
#include "reportserver/models/Alerts.h"

namespace platform::reportserver {

const com::DispatchTable<Alerts>& Alerts::dispatchTable()
{
    static const com::DispatchTable<Alerts> table =
        modelTable(com::property(u"Count", 1, &Alerts::get_Count),
                   com::propertyGet(u"Item", DISPID_VALUE, &Alerts::get_Item), com::method(u"Add", 2, &Alerts::Add));
    return table;
}

}  // namespace platform::reportserver
