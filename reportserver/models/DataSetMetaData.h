// DataSetMetaData: the description of a data set as a stand-in of the model's class: its two
// names and its own list of field definitions, made with the object.
#pragma once

#include <mutex>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "reportserver/ReportServerModule.h"
#include "platform/reportserver/models/DataSetInterfaces.h"

namespace platform::reportserver {

class DataSetMetaData final : public com::ComClass<DataSetMetaData, sa::IPQXDataSetMetaData> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DataSetMetaData, "DataSetMetaData Class", "ReportServer.DataSetMetaData", {}, "Both", {}, {}};

    static const com::DispatchTable<DataSetMetaData>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_SourceName(BSTR* name) override;
    HRESULT put_SourceName(BSTR name) override;
    HRESULT get_FieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions) override;

private:
    friend com::ClassAccess;
    DataSetMetaData() = default;
    ~DataSetMetaData() override = default;

    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::u16string name_;
    std::u16string sourceName_;
    com::ComPtr<sa::IPQXDataSetFieldDefinitions> definitions_;  // made with the object, never replaced
};

}  // namespace platform::reportserver
