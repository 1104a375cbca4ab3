// DataSetRowset: its accessors and dispatch table.
#include "reportserver/models/DataSetRowset.h"

#include <utility>

#include "reportserver/models/DataSetLists.h"
#include "reportserver/models/LockedValue.h"

namespace platform::reportserver {

const com::DispatchTable<DataSetRowset>& DataSetRowset::dispatchTable()
{
    static const com::DispatchTable<DataSetRowset> table{
        com::method(u"Init", 1, &DataSetRowset::Init),
        com::property(u"FieldDefinitions", 2, &DataSetRowset::get_FieldDefinitions,
                      &DataSetRowset::put_FieldDefinitions),
        com::property(u"Batches", 3, &DataSetRowset::get_Batches),
        com::property(u"BatchSize", 4, &DataSetRowset::get_BatchSize),
        com::property(u"RecordCount", 5, &DataSetRowset::get_RecordCount, &DataSetRowset::put_RecordCount),
    };
    return table;
}

HRESULT DataSetRowset::finalConstruct() noexcept
{
    return makeDataSetBatches(batches_.put());
}

HRESULT DataSetRowset::Init(LONG recordCount, LONG batchSize)
{
    if (recordCount < -1 || batchSize == 0 || batchSize < -1) {
        return E_INVALIDARG;
    }
    const std::lock_guard lock(mutex_);
    recordCount_ = recordCount;
    batchSize_ = batchSize == -1 ? dataSetOwnBatchSize : batchSize;
    return S_OK;
}

HRESULT DataSetRowset::get_FieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions)
{
    if (definitions == nullptr) {
        return E_POINTER;
    }
    const std::lock_guard lock(mutex_);
    *definitions = com::ComPtr(definitions_).detach();
    return S_OK;
}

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

HRESULT DataSetRowset::put_RecordCount(LONG recordCount)
{
    if (recordCount < -1) {
        return E_INVALIDARG;
    }
    return writeLocked(mutex_, recordCount_, recordCount);
}

}  // namespace platform::reportserver
