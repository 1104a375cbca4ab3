// ReportPartIDs: the collection's dispatch table; the behaviour is ModelCollection's.
#include "reportserver/models/ReportPartIDs.h"

namespace platform::reportserver {

const com::DispatchTable<ReportPartIDs>& ReportPartIDs::dispatchTable()
{
    static const com::DispatchTable<ReportPartIDs> table{
        com::method(u"Clone", 1001, &ReportPartIDs::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &ReportPartIDs::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &ReportPartIDs::Equals, com::boolValue),
        com::property(u"Text", 1004, &ReportPartIDs::get_Text),
        com::property(u"Count", 1, &ReportPartIDs::get_Count),
        com::propertyGet(u"Item", DISPID_VALUE, &ReportPartIDs::get_Item),
        com::method(u"Add", 2, &ReportPartIDs::Add),
    };
    return table;
}

}  // namespace platform::reportserver
