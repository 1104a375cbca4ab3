// Alerts: the data-definition model's triggered-alerts collection as a stand-in.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/AlertsInterfaces.h"
#include "reportserver/models/ModelCollection.h"

namespace platform::reportserver {

// AlertItems tells ModelCollection how to compare two alerts and how to describe one, and Alerts
// supplies the registration and dispatch table around that. Both functions work on the interface
// IPQXAlert and not on the class Alert, so they cannot reach an item's AlertState directly.
struct AlertItems {
    using Item = sa::IPQXAlert;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class Alerts final : public ModelCollection<Alerts, sa::IPQXAlerts, AlertItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Alerts, "Alerts Class", "ReportServer.Alerts", {}, "Both", {}, {}};

    static const com::DispatchTable<Alerts>& dispatchTable();

private:
    friend com::ClassAccess;
    Alerts() = default;
    ~Alerts() override = default;
};

}  // namespace platform::reportserver
