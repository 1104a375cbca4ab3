// DataSetFieldDefinition: its accessors and dispatch table.
#include "reportserver/models/DataSetFieldDefinition.h"

#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Stores the description of one column and gives it back unchanged. Each accessor is a single
// locked read or write of its own field, so there is no order of calls to keep, but setting
// several properties is not atomic: a reader on another thread may see a new name with the old
// length.
const com::DispatchTable<DataSetFieldDefinition>& DataSetFieldDefinition::dispatchTable()
{
    static const com::DispatchTable<DataSetFieldDefinition> table{
        com::property(u"Name", 1, &DataSetFieldDefinition::get_Name, &DataSetFieldDefinition::put_Name),
        com::property(u"ValueType", 2, &DataSetFieldDefinition::get_ValueType, &DataSetFieldDefinition::put_ValueType),
        com::property(u"Length", 3, &DataSetFieldDefinition::get_Length, &DataSetFieldDefinition::put_Length),
        com::property(u"TableName", 4, &DataSetFieldDefinition::get_TableName, &DataSetFieldDefinition::put_TableName),
    };
    return table;
}

HRESULT DataSetFieldDefinition::get_Name(BSTR* name)
{
    return readLocked(mutex_, name_, name);
}

HRESULT DataSetFieldDefinition::put_Name(BSTR name)
{
    return writeLocked(mutex_, name_, name);
}

HRESULT DataSetFieldDefinition::get_ValueType(LONG* valueType)
{
    return readLocked(mutex_, valueType_, valueType);
}

// Any LONG is accepted; no check ties the kind to the length.
HRESULT DataSetFieldDefinition::put_ValueType(LONG valueType)
{
    return writeLocked(mutex_, valueType_, valueType);
}

HRESULT DataSetFieldDefinition::get_Length(LONG* length)
{
    return readLocked(mutex_, length_, length);
}

HRESULT DataSetFieldDefinition::put_Length(LONG length)
{
    return writeLocked(mutex_, length_, length);
}

// DataSet::HasTable reads this property of each definition it visits, so a change here alters
// which aliases it finds.
HRESULT DataSetFieldDefinition::get_TableName(BSTR* tableName)
{
    return readLocked(mutex_, tableName_, tableName);
}

HRESULT DataSetFieldDefinition::put_TableName(BSTR tableName)
{
    return writeLocked(mutex_, tableName_, tableName);
}

}  // namespace platform::reportserver
