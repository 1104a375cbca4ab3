// CubeData: plain values read and written under the object's lock.
#include "reportserver/models/CubeData.h"

#include "reportserver/ReportServerModule.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps the option bits and three texts of a cube view, reading and writing them through
// readLocked and writeLocked with one mutex for all four. Each call covers a single value, so
// another thread can see a client's series of changes half done. The constructor ties the object
// to the report server module through a ModuleLock member, which lasts as long as the object.
CubeData::CubeData() : moduleLock_(reportServerModule()) {}

CubeData::~CubeData() = default;

const com::DispatchTable<CubeData>& CubeData::dispatchTable()
{
    static const com::DispatchTable<CubeData> table{
        com::property(u"Options", 1, &CubeData::get_Options, &CubeData::put_Options),
        com::property(u"AllCaption", 2, &CubeData::get_AllCaption, &CubeData::put_AllCaption),
        com::property(u"QuarterPrefix", 3, &CubeData::get_QuarterPrefix, &CubeData::put_QuarterPrefix),
        com::property(u"WeekPrefix", 4, &CubeData::get_WeekPrefix, &CubeData::put_WeekPrefix),
    };
    return table;
}

HRESULT CubeData::get_Options(LONG* options)
{
    return readLocked(mutex_, options_, options);
}

HRESULT CubeData::put_Options(LONG options)
{
    return writeLocked(mutex_, options_, options);
}

HRESULT CubeData::get_AllCaption(BSTR* caption)
{
    // The text is kept as a std::u16string, not a BSTR, so the object owns no BSTR that it would
    // have to free.
    return readLocked(mutex_, allCaption_, caption);
}

HRESULT CubeData::put_AllCaption(BSTR caption)
{
    return writeLocked(mutex_, allCaption_, caption);
}

HRESULT CubeData::get_QuarterPrefix(BSTR* prefix)
{
    return readLocked(mutex_, quarterPrefix_, prefix);
}

HRESULT CubeData::put_QuarterPrefix(BSTR prefix)
{
    return writeLocked(mutex_, quarterPrefix_, prefix);
}

HRESULT CubeData::get_WeekPrefix(BSTR* prefix)
{
    return readLocked(mutex_, weekPrefix_, prefix);
}

HRESULT CubeData::put_WeekPrefix(BSTR prefix)
{
    return writeLocked(mutex_, weekPrefix_, prefix);
}

}  // namespace platform::reportserver
