// ReportObject: the kinds it takes and its dispatch table.
#include "reportserver/models/ReportObject.h"

namespace platform::reportserver {

// Limits this class to the five kinds that bring no properties of their own, the check that the
// frame's put_Kind calls, and builds its table from the common members alone.
bool ReportObject::acceptsKind(LONG kind)
{
    switch (kind) {
        case sa::reportObjectInvalid:
        case sa::reportObjectSubreport:
        case sa::reportObjectCrosstab:
        case sa::reportObjectMap:
        case sa::reportObjectOlapGrid:
            return true;
        default:
            return false;
    }
}

const com::DispatchTable<ReportObject>& ReportObject::dispatchTable()
{
    static const com::DispatchTable<ReportObject> table = tableWith();
    return table;
}

}  // namespace platform::reportserver
