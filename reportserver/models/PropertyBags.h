// PropertyBags: a list of property bags as a stand-in for the server's reply of several parts.
#pragma once

#include <mutex>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/PropertyBagsInterfaces.h"

namespace platform::reportserver {

class PropertyBags final : public com::ComClass<PropertyBags, sa::IPQXPropertyBags> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_PropertyBags, "PropertyBags Class", "ReportServer.PropertyBags", {}, "Both", {}, {}};

    static const com::DispatchTable<PropertyBags>& dispatchTable();

    HRESULT get_Count(LONG* count) override;
    HRESULT get_Item(LONG index, sa::IPQXPropertyBag** bag) override;
    HRESULT Add(sa::IPQXPropertyBag* bag) override;

private:
    friend com::ClassAccess;
    PropertyBags();
    ~PropertyBags() override = default;

    com::ModuleLock moduleLock_;
    // Filled by the server side, read by the client's thread.
    mutable std::mutex mutex_;
    std::vector<com::ComPtr<sa::IPQXPropertyBag>> bags_;
};

}  // namespace platform::reportserver
