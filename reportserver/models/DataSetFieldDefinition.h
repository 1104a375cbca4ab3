// DataSetFieldDefinition: one column of a data set as a stand-in of the model's class: name,
// value kind, length in bytes and table name, plain values under the object's lock.
#pragma once

#include <mutex>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "reportserver/ReportServerModule.h"
#include "platform/reportserver/models/DataSetInterfaces.h"

namespace platform::reportserver {

// Declares the column description that clients fill in and a data set's definition list holds.
// Callers reach it through the interface or by name through the dispatch table, and both ways end
// in the same accessors and fields.
class DataSetFieldDefinition final : public com::ComClass<DataSetFieldDefinition, sa::IPQXDataSetFieldDefinition> {
public:
    // "Both" is the COM threading model that lets the object live in either kind of apartment, so
    // calls may arrive on several threads at once; mutex_ is there for that.
    static constexpr com::ClassRegistration registration{CLSID_DataSetFieldDefinition,
                                                         "DataSetFieldDefinition Class",
                                                         "ReportServer.DataSetFieldDefinition",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<DataSetFieldDefinition>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_ValueType(LONG* valueType) override;
    HRESULT put_ValueType(LONG valueType) override;
    HRESULT get_Length(LONG* length) override;
    HRESULT put_Length(LONG length) override;
    HRESULT get_TableName(BSTR* tableName) override;
    HRESULT put_TableName(BSTR tableName) override;

private:
    // Constructor and destructor are private, so creation and destruction have to go through the
    // COM class machinery.
    friend com::ClassAccess;
    DataSetFieldDefinition() = default;
    ~DataSetFieldDefinition() override = default;

    // Declared first, so it is constructed before the other fields here and destroyed after them.
    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::u16string name_;
    // Both numbers read as 0 until a client sets them.
    LONG valueType_ = 0;
    LONG length_ = 0;
    std::u16string tableName_;
};

}  // namespace platform::reportserver
