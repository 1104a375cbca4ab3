// CubeHierarchy: the hierarchy's values under its lock; the date-time flag read from its levels
// with no lock held, since a level may be anyone's object.
#include "reportserver/models/CubeHierarchy.h"

#include "reportserver/models/CubeCollections.h"
#include "reportserver/models/CubeDateTimeOptions.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps a hierarchy's levels, its "All" level settings and a set of date-time option bits. The
// settings and the bits are guarded by the mutex, while the level collection is fixed after
// finalConstruct. The bit set and get_IsDateTime are separate: the flag comes from the options of
// the levels, so AddDateTimeOptions alone does not make a hierarchy a date-time one.
const com::DispatchTable<CubeHierarchy>& CubeHierarchy::dispatchTable()
{
    static const com::DispatchTable<CubeHierarchy> table{
        com::property(u"Levels", 1, &CubeHierarchy::get_Levels),
        com::property(u"HasLevelAll", 2, &CubeHierarchy::get_HasLevelAll, &CubeHierarchy::put_HasLevelAll,
                      com::boolValue),
        com::property(u"AllLevelName", 3, &CubeHierarchy::get_AllLevelName, &CubeHierarchy::put_AllLevelName),
        com::property(u"IsDateTime", 4, &CubeHierarchy::get_IsDateTime, com::boolValue),
        com::method(u"AddDateTimeOptions", 5, &CubeHierarchy::AddDateTimeOptions),
        com::method(u"RemoveDateTimeOptions", 6, &CubeHierarchy::RemoveDateTimeOptions),
        com::method(u"HasDateTimeOption", 7, &CubeHierarchy::HasDateTimeOption),
    };
    return table;
}

HRESULT CubeHierarchy::finalConstruct() noexcept
{
    return makeCubeCollection<CubeHierarchyLevels>(levels_);
}

HRESULT CubeHierarchy::get_Levels(cube::ICubeHierarchyLevels** levels)
{
    return handOutCollection(levels_, levels);
}

HRESULT CubeHierarchy::get_HasLevelAll(VARIANT_BOOL* hasLevelAll)
{
    return readLocked(mutex_, hasLevelAll_, hasLevelAll);
}

HRESULT CubeHierarchy::put_HasLevelAll(VARIANT_BOOL hasLevelAll)
{
    // Any non-zero value is true; it is kept as the one true value a reader compares with.
    return writeLocked(mutex_, hasLevelAll_, hasLevelAll != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CubeHierarchy::get_AllLevelName(BSTR* name)
{
    return readLocked(mutex_, allLevelName_, name);
}

HRESULT CubeHierarchy::put_AllLevelName(BSTR name)
{
    return writeLocked(mutex_, allLevelName_, name);
}

HRESULT CubeHierarchy::get_IsDateTime(VARIANT_BOOL* isDateTime)
{
    if (isDateTime == nullptr) {
        return E_POINTER;
    }
    *isDateTime = VARIANT_FALSE;
    LONG count = 0;
    if (HRESULT hr = levels_->get_Count(&count); FAILED(hr)) {
        return hr;
    }
    // The count was taken once and no lock spans the loop. Levels appended meanwhile are not
    // visited, and a removal can leave the last index past the end.
    for (LONG i = 0; i < count; ++i) {
        com::ComPtr<cube::ICubeHierarchyLevel> level;
        LONG option = 0;
        if (HRESULT hr = levels_->get_Item(i, level.put()); FAILED(hr)) {
            return hr;
        }
        // A null level is an error, not a level without an option.
        if (!level) {
            return E_POINTER;
        }
        if (HRESULT hr = level->get_DateTimeOption(&option); FAILED(hr)) {
            return hr;
        }
        // The first level with an option settles the answer, so later ones are not asked and
        // cannot make the call fail. Options 0, 0 and Year give true at the third level.
        if (option != 0) {
            *isDateTime = VARIANT_TRUE;
            return S_OK;
        }
    }
    return S_OK;
}

HRESULT CubeHierarchy::AddDateTimeOptions(LONG options)
{
    // Checked before the lock, as it depends on the argument alone. An argument of 0 passes and
    // changes nothing.
    if (!areDateTimeOptions(options)) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(mutex_);
    // Bits already on stay on: Year and Month, with Month and Day added, become Year, Month and
    // Day.
    dateTimeOptions_ |= options;
    return S_OK;
}

HRESULT CubeHierarchy::RemoveDateTimeOptions(LONG options)
{
    if (!areDateTimeOptions(options)) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(mutex_);
    // Bits that are off are no error: taking Month and Week from Year and Month leaves Year.
    dateTimeOptions_ &= ~options;
    return S_OK;
}

HRESULT CubeHierarchy::HasDateTimeOption(LONG option)
{
    const std::lock_guard lock(mutex_);
    // Without the test for 0, asking for no bits would match any set. With only Year on, asking
    // for Year and Month together leaves Year after the mask, which differs from the request, so
    // the result is S_FALSE. That is a success code too: callers must compare with S_OK, not use
    // SUCCEEDED.
    return option != 0 && (dateTimeOptions_ & option) == option ? S_OK : S_FALSE;
}

}  // namespace platform::reportserver
