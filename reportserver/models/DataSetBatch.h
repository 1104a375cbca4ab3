// DataSetBatch: one run of rows of a data set's row store as a stand-in of the model's class: its
// first row, its size and its own record list, made with the object. It is also the model's record
// batch of a rowset (one object, two views): the record count and the records are the list's, the
// first record key is the batch's own, and a reader walks the list.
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

class DataSetBatch final
    : public com::ComClass<DataSetBatch, sa::IPQXDataSetBatch, com::DispatchImpl<DataSetBatch, sa::IPQXRecordBatch>> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataSetBatch, "DataSetBatch Class", "ReportServer.DataSetBatch", {}, "Both", {}, {}};

    static const com::DispatchTable<DataSetBatch>& dispatchTable();

    HRESULT get_FirstRow(LONG* firstRow) override;
    HRESULT put_FirstRow(LONG firstRow) override;
    HRESULT get_Size(LONG* size) override;
    HRESULT put_Size(LONG size) override;
    HRESULT get_Records(sa::IPQXDataSetRecords** records) override;

    // The rowset's view.
    HRESULT get_RecordCount(LONG* count) override;
    HRESULT get_FirstRecordKey(LONG* key) override;
    HRESULT put_FirstRecordKey(LONG key) override;
    HRESULT AddRecord(sa::IPQXRecord* record) override;
    HRESULT CreateReader(sa::IPQXRecordReader** reader) override;

private:
    friend com::ClassAccess;
    DataSetBatch() = default;
    ~DataSetBatch() override = default;

    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    LONG firstRow_ = 0;
    LONG size_ = 0;
    LONG firstRecordKey_ = 0;
    com::ComPtr<sa::IPQXDataSetRecords> records_;  // made with the object, never replaced
    com::ComPtr<sa::IPQXRecords> recordList_;      // the same list, the rowset's view of it
};

}  // namespace platform::reportserver
