// DataSetRowset: the rows of a data set as a stand-in of the model's class: the record count, the
// size of its batches (its own choice when the caller leaves it to it), the field definitions the
// rows follow and its own batch list, made with the object. It is also the model's rowset (one
// object, two views): the same batch size and batch list, with the rowset's metadata, its total
// (-1 until known; a known total makes it complete), its key facts and the XML of what it holds.
#pragma once

#include <mutex>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

// The batch size a row store chooses when Init leaves it to it: large enough that a batch object
// costs little beside its rows, small enough that one batch travels in one piece.
inline constexpr LONG dataSetOwnBatchSize = 1000;

class DataSetRowset final
    : public com::ComClass<DataSetRowset, sa::IPQXDataSetRowset, com::DispatchImpl<DataSetRowset, sa::IPQXRowset>> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataSetRowset, "DataSetRowset Class", "ReportServer.DataSetRowset", {}, "Both", {}, {}};

    static const com::DispatchTable<DataSetRowset>& dispatchTable();

    // A batch size of 0 or below -1, or a record count below -1: E_INVALIDARG, nothing changed.
    HRESULT Init(LONG recordCount, LONG batchSize) override;
    HRESULT get_FieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions) override;
    HRESULT put_FieldDefinitions(sa::IPQXDataSetFieldDefinitions* definitions) override;
    HRESULT get_Batches(sa::IPQXDataSetBatches** batches) override;
    HRESULT get_BatchSize(LONG* batchSize) override;
    HRESULT get_RecordCount(LONG* recordCount) override;
    HRESULT put_RecordCount(LONG recordCount) override;

    // The rowset's view. Null metadata until put.
    HRESULT get_MetaData(sa::IPQXRowsetMetaData** metaData) override;
    HRESULT put_MetaData(sa::IPQXRowsetMetaData* metaData) override;
    // Any size: 0 or less means one batch holds every record.
    HRESULT put_BatchSize(LONG batchSize) override;
    HRESULT get_Batches(sa::IPQXRecordBatches** batches) override;
    // Below -1: E_INVALIDARG.
    HRESULT get_TotalRecordCount(LONG* count) override;
    HRESULT put_TotalRecordCount(LONG count) override;
    HRESULT get_IsComplete(VARIANT_BOOL* complete) override;
    HRESULT put_IsComplete(VARIANT_BOOL complete) override;
    HRESULT get_KeysConsecutive(VARIANT_BOOL* consecutive) override;
    HRESULT put_KeysConsecutive(VARIANT_BOOL consecutive) override;
    HRESULT get_FirstRecordKey(LONG* key) override;
    HRESULT put_FirstRecordKey(LONG key) override;
    // In DataSetRowsetXml.cpp.
    HRESULT SaveToXML(VARIANT destination, sa::IPQXGroupPath* groupPath, LONG startRow, LONG startColumn, LONG rowCount,
                      LONG columnCount, VARIANT_BOOL withSpecialFields) override;

private:
    friend com::ClassAccess;
    DataSetRowset() = default;
    ~DataSetRowset() override = default;

    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    LONG recordCount_ = 0;
    LONG batchSize_ = dataSetOwnBatchSize;
    com::ComPtr<sa::IPQXDataSetFieldDefinitions> definitions_;
    com::ComPtr<sa::IPQXDataSetBatches> batches_;       // made with the object, never replaced
    com::ComPtr<sa::IPQXRecordBatches> recordBatches_;  // the same list, the rowset's view of it
    com::ComPtr<sa::IPQXRowsetMetaData> metaData_;
    LONG totalRecordCount_ = -1;
    VARIANT_BOOL isComplete_ = VARIANT_FALSE;
    VARIANT_BOOL keysConsecutive_ = VARIANT_FALSE;
    LONG firstRecordKey_ = 0;
};

}  // namespace platform::reportserver
