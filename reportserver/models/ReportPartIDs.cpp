// ReportPartIDs: the collection's dispatch table; the behaviour is ModelCollection's.
#include "reportserver/models/ReportPartIDs.h"

namespace platform::reportserver {

const com::DispatchTable<ReportPartIDs>& ReportPartIDs::dispatchTable()
{
    static const com::DispatchTable<ReportPartIDs> table = modelTable(
        com::property(u"Count", 1, &ReportPartIDs::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &ReportPartIDs::get_Item), com::method(u"Add", 2, &ReportPartIDs::Add));
    return table;
}

}  // namespace platform::reportserver
