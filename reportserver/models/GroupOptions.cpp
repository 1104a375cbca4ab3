// GroupOptions: nothing to hold, so every two plain options are equal.
#include "reportserver/models/GroupOptions.h"

namespace platform::reportserver {

const com::DispatchTable<GroupOptions>& GroupOptions::dispatchTable()
{
    static const com::DispatchTable<GroupOptions> table{
        com::method(u"Clone", 1001, &GroupOptions::Clone, com::deepDefault),
        com::method(u"CopyTo", 1002, &GroupOptions::CopyTo, com::deepDefault),
        com::method(u"Equals", 1003, &GroupOptions::Equals, com::boolValue),
        com::property(u"Text", 1004, &GroupOptions::get_Text),
    };
    return table;
}

}  // namespace platform::reportserver
