// ConnectionInfos: the model's connection-information collection as a stand-in.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionInfosInterfaces.h"
#include "reportserver/models/ModelCollection.h"

namespace platform::reportserver {

// Gives ModelCollection what it needs to be a collection of connection infos: the item type and
// the two operations on items. ConnectionInfos passes this struct as a template argument; the
// struct has no state, and its static functions forward to the shared itemsEqual and itemText.
struct ConnectionInfoItems {
    using Item = sa::IPQXConnectionInfo;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class ConnectionInfos final : public ModelCollection<ConnectionInfos, sa::IPQXConnectionInfos, ConnectionInfoItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ConnectionInfos, "ConnectionInfos Class", "ReportServer.ConnectionInfos", {}, "Both", {}, {}};

    static const com::DispatchTable<ConnectionInfos>& dispatchTable();

private:
    // The constructor and destructor are private, so com::ClassAccess needs this to reach them.
    friend com::ClassAccess;
    ConnectionInfos() = default;
    ~ConnectionInfos() override = default;
};

}  // namespace platform::reportserver
