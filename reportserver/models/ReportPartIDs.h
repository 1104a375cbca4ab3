// ReportPartIDs: the model's report-part identifier collection as a stand-in.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/ModelCollection.h"
#include "platform/reportserver/models/ReportPartsInterfaces.h"

namespace platform::reportserver {

// Binds the generic ModelCollection to report-part items: the struct tells it the item interface
// and how two items are compared and described, and the class adds registration data and a
// dispatch table. The helpers are static, so no instance of the struct is needed. Success or
// failure is the HRESULT, while the answer comes back through the reference.
struct ReportPartItems {
    using Item = sa::IPQXReportPart;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class ReportPartIDs final : public ModelCollection<ReportPartIDs, sa::IPQXReportPartIDs, ReportPartItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ReportPartIDs, "ReportPartIDs Class", "ReportServer.ReportPartIDs", {}, "Both", {}, {}};

    static const com::DispatchTable<ReportPartIDs>& dispatchTable();

private:
    friend com::ClassAccess;
    ReportPartIDs() = default;
    ~ReportPartIDs() override = default;
};

}  // namespace platform::reportserver
