// Records: an ordered list of records, the model's record collection as a stand-in. It is also a
// data-set batch's record list (AddNew makes a record and appends it), one object with both views,
// so that a rowset batch and its data-set face read the same records.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataSetInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/models/ItemList.h"

namespace platform::reportserver {

class Records final
    : public ItemList<Records, sa::IPQXRecords, sa::IPQXRecord, com::DispatchImpl<Records, sa::IPQXDataSetRecords>> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Records, "Records Class", "ReportServer.Records", {}, "Both", {}, {}};

    static const com::DispatchTable<Records>& dispatchTable();

    // A new record without values, appended and handed out.
    HRESULT AddNew(sa::IPQXRecord** record) override;

private:
    friend com::ClassAccess;
    Records() = default;
    ~Records() override = default;
};

}  // namespace platform::reportserver
