// GroupOptions: nothing to hold, so every two plain options are equal.
#include "reportserver/models/GroupOptions.h"

namespace platform::reportserver {

const com::DispatchTable<GroupOptions>& GroupOptions::dispatchTable()
{
    static const com::DispatchTable<GroupOptions> table = modelTable();
    return table;
}

}  // namespace platform::reportserver
