// DataSetRowset: the rows of a data set as a stand-in of the model's class: the record count, the
// size of its batches (its own choice when the caller leaves it to it), the field definitions the
// rows follow and its own batch list, made with the object.
#pragma once

#include <mutex>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "reportserver/ReportServerModule.h"
#include "platform/reportserver/models/DataSetInterfaces.h"

namespace platform::reportserver {

// The batch size a row store chooses when Init leaves it to it: large enough that a batch object
// costs little beside its rows, small enough that one batch travels in one piece.
inline constexpr LONG dataSetOwnBatchSize = 1000;

class DataSetRowset final : public com::ComClass<DataSetRowset, sa::IPQXDataSetRowset> {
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
    com::ComPtr<sa::IPQXDataSetBatches> batches_;  // made with the object, never replaced
};

}  // namespace platform::reportserver
