// DataSetBatch: its accessors and dispatch table.
#include "reportserver/models/DataSetBatch.h"

#include "reportserver/models/DataSetLists.h"
#include "reportserver/models/LockedValue.h"
#include "reportserver/models/RecordReader.h"

namespace platform::reportserver {

// Describes a run of rows and holds its records, serving two interfaces from one object. The three
// numbers are plain values read and written under mutex_, while the record calls are passed on to
// the list made in finalConstruct. That list is held through two interface pointers, so a record
// added through AddRecord also shows up in what get_Records hands out. The stored size is
// independent of the list: adding a record does not change it.
const com::DispatchTable<DataSetBatch>& DataSetBatch::dispatchTable()
{
    static const com::DispatchTable<DataSetBatch> table{
        com::property(u"FirstRow", 1, &DataSetBatch::get_FirstRow, &DataSetBatch::put_FirstRow),
        com::property(u"Size", 2, &DataSetBatch::get_Size, &DataSetBatch::put_Size),
        com::property(u"Records", 3, &DataSetBatch::get_Records),
        com::property(u"RecordCount", 4, &DataSetBatch::get_RecordCount),
        com::property(u"FirstRecordKey", 5, &DataSetBatch::get_FirstRecordKey, &DataSetBatch::put_FirstRecordKey),
        com::method(u"AddRecord", 6, &DataSetBatch::AddRecord),
        com::method(u"CreateReader", 7, &DataSetBatch::CreateReader),
    };
    return table;
}

// Makes the list, then asks the same object for its second interface. Both pointers must be set
// before other calls come in, since the methods below use recordList_ without testing it.
HRESULT DataSetBatch::finalConstruct() noexcept
{
    if (HRESULT hr = makeDataSetRecords(records_.put()); FAILED(hr)) {
        return hr;
    }
    return records_->QueryInterface(sa::IPQXRecords::iid, recordList_.putVoid());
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

// No lock is taken because records_ is set only in finalConstruct. The caller gets a counted
// reference to the live list, not a snapshot.
HRESULT DataSetBatch::get_Records(sa::IPQXDataSetRecords** records)
{
    if (records == nullptr) {
        return E_POINTER;
    }
    *records = com::ComPtr(records_).detach();
    return S_OK;
}

HRESULT DataSetBatch::get_RecordCount(LONG* count)
{
    return recordList_->get_Count(count);
}

HRESULT DataSetBatch::get_FirstRecordKey(LONG* key)
{
    return readLocked(mutex_, firstRecordKey_, key);
}

HRESULT DataSetBatch::put_FirstRecordKey(LONG key)
{
    return writeLocked(mutex_, firstRecordKey_, key);
}

// Null handling and the result code are the list's own.
HRESULT DataSetBatch::AddRecord(sa::IPQXRecord* record)
{
    return recordList_->Add(record);
}

HRESULT DataSetBatch::CreateReader(sa::IPQXRecordReader** reader)
{
    return makeRecordReader(recordList_.get(), reader);
}

}  // namespace platform::reportserver
