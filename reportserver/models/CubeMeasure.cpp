// CubeMeasure: the measure's values under its lock.
#include "reportserver/models/CubeMeasure.h"

#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Exposes a measure's name and summary field as two read-write dispatch properties. Each accessor
// hands its own member and the shared mutex_ to readLocked or writeLocked, so the lock covers one
// property per call: a caller that reads both may see another thread's change between the two
// calls.
const com::DispatchTable<CubeMeasure>& CubeMeasure::dispatchTable()
{
    static const com::DispatchTable<CubeMeasure> table{
        com::property(u"Name", 1, &CubeMeasure::get_Name, &CubeMeasure::put_Name),
        com::property(u"SummaryField", 2, &CubeMeasure::get_SummaryField, &CubeMeasure::put_SummaryField),
    };
    return table;
}

HRESULT CubeMeasure::get_Name(BSTR* name)
{
    return readLocked(mutex_, name_, name);
}

HRESULT CubeMeasure::put_Name(BSTR name)
{
    return writeLocked(mutex_, name_, name);
}

HRESULT CubeMeasure::get_SummaryField(sa::IPQXSummaryField** field)
{
    return readLocked(mutex_, summaryField_, field);
}

HRESULT CubeMeasure::put_SummaryField(sa::IPQXSummaryField* field)
{
    return writeLocked(mutex_, summaryField_, field);
}

}  // namespace platform::reportserver
