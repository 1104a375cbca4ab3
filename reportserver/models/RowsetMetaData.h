// RowsetMetaData: what a rowset's records hold, as a stand-in: the field collection (one value per
// field, in order) and the room kept for fields. Its collection is made with it and may be
// replaced; a Copy shares the collection, so the caller gives the copy its own when it changes it.
#pragma once

#include <mutex>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

class RowsetMetaData final : public com::ComClass<RowsetMetaData, sa::IPQXRowsetMetaData> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_RowsetMetaData, "RowsetMetaData Class", "ReportServer.RowsetMetaData", {}, "Both", {}, {}};

    static const com::DispatchTable<RowsetMetaData>& dispatchTable();

    HRESULT get_Fields(sa::IPQXFields** fields) override;
    HRESULT put_Fields(sa::IPQXFields* fields) override;
    HRESULT Copy(sa::IPQXRowsetMetaData** copy) override;
    HRESULT get_Capacity(LONG* capacity) override;
    // Reserves room in the field collection as well.
    HRESULT put_Capacity(LONG capacity) override;

private:
    friend com::ClassAccess;
    RowsetMetaData() = default;
    ~RowsetMetaData() override = default;

    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    com::ComPtr<sa::IPQXFields> fields_;  // never null
    LONG capacity_ = 0;
};

}  // namespace platform::reportserver
