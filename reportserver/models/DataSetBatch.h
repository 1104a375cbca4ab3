// DataSetBatch: one run of rows of a data set's row store as a stand-in of the model's class: its
// first row, its size and its own record list, made with the object.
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

class DataSetBatch final : public com::ComClass<DataSetBatch, sa::IPQXDataSetBatch> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataSetBatch, "DataSetBatch Class", "ReportServer.DataSetBatch", {}, "Both", {}, {}};

    static const com::DispatchTable<DataSetBatch>& dispatchTable();

    HRESULT get_FirstRow(LONG* firstRow) override;
    HRESULT put_FirstRow(LONG firstRow) override;
    HRESULT get_Size(LONG* size) override;
    HRESULT put_Size(LONG size) override;
    HRESULT get_Records(sa::IPQXDataSetRecords** records) override;

private:
    friend com::ClassAccess;
    DataSetBatch() = default;
    ~DataSetBatch() override = default;

    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    LONG firstRow_ = 0;
    LONG size_ = 0;
    com::ComPtr<sa::IPQXDataSetRecords> records_;  // made with the object, never replaced
};

}  // namespace platform::reportserver
