// CubeHierarchyLevel: the level's values under its lock.
#include "reportserver/models/CubeHierarchyLevel.h"

#include "reportserver/models/CubeDateTimeOptions.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps the name, field and date-time option of one cube level, each read and written under the
// level's mutex. The option is the only value checked before it is stored.
// CubeHierarchy::get_IsDateTime reads it through the interface and takes any non-zero value as a
// date-time level.
const com::DispatchTable<CubeHierarchyLevel>& CubeHierarchyLevel::dispatchTable()
{
    static const com::DispatchTable<CubeHierarchyLevel> table{
        com::property(u"Name", 1, &CubeHierarchyLevel::get_Name, &CubeHierarchyLevel::put_Name),
        com::property(u"Field", 2, &CubeHierarchyLevel::get_Field, &CubeHierarchyLevel::put_Field),
        com::property(u"DateTimeOption", 3, &CubeHierarchyLevel::get_DateTimeOption,
                      &CubeHierarchyLevel::put_DateTimeOption),
    };
    return table;
}

HRESULT CubeHierarchyLevel::get_Name(BSTR* name)
{
    return readLocked(mutex_, name_, name);
}

HRESULT CubeHierarchyLevel::put_Name(BSTR name)
{
    return writeLocked(mutex_, name_, name);
}

HRESULT CubeHierarchyLevel::get_Field(sa::IPQXField** field)
{
    return readLocked(mutex_, field_, field);
}

HRESULT CubeHierarchyLevel::put_Field(sa::IPQXField* field)
{
    return writeLocked(mutex_, field_, field);
}

HRESULT CubeHierarchyLevel::get_DateTimeOption(LONG* option)
{
    return readLocked(mutex_, dateTimeOption_, option);
}

HRESULT CubeHierarchyLevel::put_DateTimeOption(LONG option)
{
    // 0 stands for no option and needs its own test, because isSingleDateTimeOption refuses it.
    // Year passes; Year and Month together have two bits and fail, as does a negative value. A
    // refused value leaves the earlier option in place.
    if (option != 0 && !isSingleDateTimeOption(option)) {
        return E_INVALIDARG;
    }
    return writeLocked(mutex_, dateTimeOption_, option);
}

}  // namespace platform::reportserver
