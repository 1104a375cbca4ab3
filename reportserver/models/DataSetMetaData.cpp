// DataSetMetaData: its accessors and dispatch table.
#include "reportserver/models/DataSetMetaData.h"

#include "reportserver/models/DataSetLists.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps a data set's names and owns the list of its columns. The names are replaceable values
// behind mutex_, whereas the list is created once and filled by clients through the pointer they
// get from get_FieldDefinitions. Everyone who asks receives the same list, so a definition added
// by one client is seen by DataSet::HasTable and DataSet::get_Text.
const com::DispatchTable<DataSetMetaData>& DataSetMetaData::dispatchTable()
{
    static const com::DispatchTable<DataSetMetaData> table{
        com::property(u"Name", 1, &DataSetMetaData::get_Name, &DataSetMetaData::put_Name),
        com::property(u"SourceName", 2, &DataSetMetaData::get_SourceName, &DataSetMetaData::put_SourceName),
        com::property(u"FieldDefinitions", 3, &DataSetMetaData::get_FieldDefinitions),
    };
    return table;
}

// The list is made here and not in the constructor because this step can report a failure as an
// HRESULT.
HRESULT DataSetMetaData::finalConstruct() noexcept
{
    return makeDataSetFieldDefinitions(definitions_.put());
}

HRESULT DataSetMetaData::get_Name(BSTR* name)
{
    return readLocked(mutex_, name_, name);
}

HRESULT DataSetMetaData::put_Name(BSTR name)
{
    return writeLocked(mutex_, name_, name);
}

HRESULT DataSetMetaData::get_SourceName(BSTR* name)
{
    return readLocked(mutex_, sourceName_, name);
}

HRESULT DataSetMetaData::put_SourceName(BSTR name)
{
    return writeLocked(mutex_, sourceName_, name);
}

HRESULT DataSetMetaData::get_FieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions)
{
    if (definitions == nullptr) {
        return E_POINTER;
    }
    // Never replaced after construction: no lock needed to hand it out.
    *definitions = com::ComPtr(definitions_).detach();
    return S_OK;
}

}  // namespace platform::reportserver
