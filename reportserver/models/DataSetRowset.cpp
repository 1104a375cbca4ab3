// DataSetRowset: its accessors and dispatch table.
#include "reportserver/models/DataSetRowset.h"

#include <utility>

#include "reportserver/models/DataSetLists.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

// Keeps the row store's counts, flags and column list, and owns the batches that hold its rows.
// finalConstruct makes the batch list and keeps two interface pointers to it, one for each
// get_Batches overload; the other fields can be replaced and are guarded by mutex_. The counts are
// whatever callers set: nothing here works them out from the batches, and adding a batch does not
// change them. By name, Batches gives the data set's view, chosen by the cast in the table.
const com::DispatchTable<DataSetRowset>& DataSetRowset::dispatchTable()
{
    using DataSetBatches = HRESULT (DataSetRowset::*)(sa::IPQXDataSetBatches**);
    static const com::DispatchTable<DataSetRowset> table{
        com::method(u"Init", 1, &DataSetRowset::Init),
        com::property(u"FieldDefinitions", 2, &DataSetRowset::get_FieldDefinitions,
                      &DataSetRowset::put_FieldDefinitions),
        com::property(u"Batches", 3, static_cast<DataSetBatches>(&DataSetRowset::get_Batches)),
        com::property(u"BatchSize", 4, &DataSetRowset::get_BatchSize, &DataSetRowset::put_BatchSize),
        com::property(u"RecordCount", 5, &DataSetRowset::get_RecordCount, &DataSetRowset::put_RecordCount),
        com::property(u"MetaData", 6, &DataSetRowset::get_MetaData, &DataSetRowset::put_MetaData),
        com::property(u"TotalRecordCount", 7, &DataSetRowset::get_TotalRecordCount,
                      &DataSetRowset::put_TotalRecordCount),
        com::property(u"IsComplete", 8, &DataSetRowset::get_IsComplete, &DataSetRowset::put_IsComplete),
        com::property(u"KeysConsecutive", 9, &DataSetRowset::get_KeysConsecutive, &DataSetRowset::put_KeysConsecutive),
        com::property(u"FirstRecordKey", 10, &DataSetRowset::get_FirstRecordKey, &DataSetRowset::put_FirstRecordKey),
        com::method(u"SaveToXML", 11, &DataSetRowset::SaveToXML),
    };
    return table;
}

// The second pointer comes from querying the first, so both name one list and stay valid together
// for the object's life.
HRESULT DataSetRowset::finalConstruct() noexcept
{
    if (HRESULT hr = makeDataSetBatches(batches_.put()); FAILED(hr)) {
        return hr;
    }
    return batches_->QueryInterface(sa::IPQXRecordBatches::iid, recordBatches_.putVoid());
}

HRESULT DataSetRowset::Init(LONG recordCount, LONG batchSize)
{
    // Both arguments are tested before anything is stored, so a refused call changes nothing. A
    // record count may be -1 or more; a batch size must be -1 or positive.
    if (recordCount < -1 || batchSize == 0 || batchSize < -1) {
        return E_INVALIDARG;
    }
    // One lock covers both writes, so two overlapping Init calls cannot leave the count of one
    // with the batch size of the other.
    const std::lock_guard lock(mutex_);
    recordCount_ = recordCount;
    // -1 selects the default size: Init(500, -1) stores 500 and dataSetOwnBatchSize, while
    // Init(500, 50) stores 500 and 50.
    batchSize_ = batchSize == -1 ? dataSetOwnBatchSize : batchSize;
    return S_OK;
}

HRESULT DataSetRowset::get_FieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions)
{
    if (definitions == nullptr) {
        return E_POINTER;
    }
    // The lock is needed here, unlike in get_Batches, because put_FieldDefinitions can swap the
    // list; the reference must be counted before the old list can be released.
    const std::lock_guard lock(mutex_);
    *definitions = com::ComPtr(definitions_).detach();
    return S_OK;
}

// Null is accepted and clears the list, after which the getter returns null with S_OK.
HRESULT DataSetRowset::put_FieldDefinitions(sa::IPQXDataSetFieldDefinitions* definitions)
{
    com::ComPtr<sa::IPQXDataSetFieldDefinitions> held(definitions);
    {
        const std::lock_guard lock(mutex_);
        definitions_.swap(held);
    }
    // The old list is released here, with no lock held.
    return S_OK;
}

// batches_ is set only in finalConstruct, so it is read without the lock.
HRESULT DataSetRowset::get_Batches(sa::IPQXDataSetBatches** batches)
{
    if (batches == nullptr) {
        return E_POINTER;
    }
    *batches = com::ComPtr(batches_).detach();
    return S_OK;
}

HRESULT DataSetRowset::get_BatchSize(LONG* batchSize)
{
    return readLocked(mutex_, batchSize_, batchSize);
}

HRESULT DataSetRowset::get_RecordCount(LONG* recordCount)
{
    return readLocked(mutex_, recordCount_, recordCount);
}

// Applies the same lower bound as Init, so -1 passes and -2 is refused.
HRESULT DataSetRowset::put_RecordCount(LONG recordCount)
{
    if (recordCount < -1) {
        return E_INVALIDARG;
    }
    return writeLocked(mutex_, recordCount_, recordCount);
}

HRESULT DataSetRowset::get_MetaData(sa::IPQXRowsetMetaData** metaData)
{
    return readLocked(mutex_, metaData_, metaData);
}

HRESULT DataSetRowset::put_MetaData(sa::IPQXRowsetMetaData* metaData)
{
    return writeLocked(mutex_, metaData_, metaData);
}

HRESULT DataSetRowset::put_BatchSize(LONG batchSize)
{
    return writeLocked(mutex_, batchSize_, batchSize);
}

// The rowset's view of the list that the other overload returns: a batch added through one is
// counted by both.
HRESULT DataSetRowset::get_Batches(sa::IPQXRecordBatches** batches)
{
    if (batches == nullptr) {
        return E_POINTER;
    }
    return recordBatches_.copyTo(batches);
}

HRESULT DataSetRowset::get_TotalRecordCount(LONG* count)
{
    return readLocked(mutex_, totalRecordCount_, count);
}

// Setting a real total also marks the row store complete. From an incomplete state, 250 stores 250
// and turns isComplete_ to VARIANT_TRUE; a later -1 stores -1 but leaves the flag set, since only
// put_IsComplete can clear it.
HRESULT DataSetRowset::put_TotalRecordCount(LONG count)
{
    if (count < -1) {
        return E_INVALIDARG;
    }
    // Taken by hand instead of through writeLocked, because the total and the flag have to change
    // in one step.
    const std::lock_guard lock(mutex_);
    totalRecordCount_ = count;
    if (count >= 0) {
        isComplete_ = VARIANT_TRUE;
    }
    return S_OK;
}

HRESULT DataSetRowset::get_IsComplete(VARIANT_BOOL* complete)
{
    return readLocked(mutex_, isComplete_, complete);
}

HRESULT DataSetRowset::put_IsComplete(VARIANT_BOOL complete)
{
    // Any nonzero value is stored as VARIANT_TRUE, which is -1, so a caller passing 1 still reads
    // back a value that compares equal to VARIANT_TRUE.
    return writeLocked(mutex_, isComplete_, complete != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT DataSetRowset::get_KeysConsecutive(VARIANT_BOOL* consecutive)
{
    return readLocked(mutex_, keysConsecutive_, consecutive);
}

// Normalised in the same way as the complete flag. It is only recorded: no check compares it with
// the keys of the batches.
HRESULT DataSetRowset::put_KeysConsecutive(VARIANT_BOOL consecutive)
{
    return writeLocked(mutex_, keysConsecutive_, consecutive != VARIANT_FALSE ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT DataSetRowset::get_FirstRecordKey(LONG* key)
{
    return readLocked(mutex_, firstRecordKey_, key);
}

// This key belongs to the row store alone; each DataSetBatch has its own, and setting one does not
// alter the other.
HRESULT DataSetRowset::put_FirstRecordKey(LONG key)
{
    return writeLocked(mutex_, firstRecordKey_, key);
}

}  // namespace platform::reportserver
