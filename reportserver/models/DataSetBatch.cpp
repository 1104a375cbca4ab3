// DataSetBatch: its accessors and dispatch table.
#include "reportserver/models/DataSetBatch.h"

#include "reportserver/models/DataSetLists.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

const com::DispatchTable<DataSetBatch>& DataSetBatch::dispatchTable()
{
    static const com::DispatchTable<DataSetBatch> table{
        com::property(u"FirstRow", 1, &DataSetBatch::get_FirstRow, &DataSetBatch::put_FirstRow),
        com::property(u"Size", 2, &DataSetBatch::get_Size, &DataSetBatch::put_Size),
        com::property(u"Records", 3, &DataSetBatch::get_Records),
    };
    return table;
}

HRESULT DataSetBatch::finalConstruct() noexcept
{
    return makeDataSetRecords(records_.put());
}

HRESULT DataSetBatch::get_FirstRow(LONG* firstRow)
{
    return readLocked(mutex_, firstRow_, firstRow);
}

HRESULT DataSetBatch::put_FirstRow(LONG firstRow)
{
    return writeLocked(mutex_, firstRow_, firstRow);
}

HRESULT DataSetBatch::get_Size(LONG* size)
{
    return readLocked(mutex_, size_, size);
}

HRESULT DataSetBatch::put_Size(LONG size)
{
    return writeLocked(mutex_, size_, size);
}

HRESULT DataSetBatch::get_Records(sa::IPQXDataSetRecords** records)
{
    if (records == nullptr) {
        return E_POINTER;
    }
    *records = com::ComPtr(records_).detach();
    return S_OK;
}

}  // namespace platform::reportserver
