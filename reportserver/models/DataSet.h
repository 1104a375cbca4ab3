// DataSet: a data set as a stand-in of the model's class: its meta data and its row store, both
// set by the caller, the look-up of a table among its field definitions and its one-line text.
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

class DataSet final : public com::ComClass<DataSet, sa::IPQXDataSet> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataSet, "DataSet Class", "ReportServer.DataSet", {}, "Both", {}, {}};

    static const com::DispatchTable<DataSet>& dispatchTable();

    HRESULT get_MetaData(sa::IPQXDataSetMetaData** metaData) override;
    HRESULT put_MetaData(sa::IPQXDataSetMetaData* metaData) override;
    HRESULT get_Rowset(sa::IPQXDataSetRowset** rowset) override;
    HRESULT put_Rowset(sa::IPQXDataSetRowset* rowset) override;
    HRESULT HasTable(BSTR alias, VARIANT_BOOL* hasTable) override;
    HRESULT get_Text(BSTR* text) override;

private:
    friend com::ClassAccess;
    DataSet() = default;
    ~DataSet() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    com::ComPtr<sa::IPQXDataSetMetaData> metaData_;
    com::ComPtr<sa::IPQXDataSetRowset> rowset_;
};

}  // namespace platform::reportserver
