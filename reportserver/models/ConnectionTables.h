// ConnectionTables: the tables of a connection item as a stand-in: a list of table items and
// whether the server has filled it.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

// Declares a list of connection items, a flag that tells whether it was fetched, and the COM
// object that exposes both. ConnectionTablesState holds the data and the operations on it;
// ConnectionTables picks a field by member pointer and lets the ModelObject helpers do the access.
// The flag and the list are independent here: setting Fetched does not touch the items.
struct ConnectionTablesState {
    VARIANT_BOOL fetched = VARIANT_FALSE;
    // Null in a bare state; ConnectionTables::finalConstruct puts an empty list here unless the
    // object is a clone target.
    com::ComPtr<sa::IPQXConnectionDirectoryItems> items;

    HRESULT detach(bool deep);
    HRESULT equals(const ConnectionTablesState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class ConnectionTables final : public ModelObject<ConnectionTables, sa::IPQXConnectionTables, ConnectionTablesState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ConnectionTables, "ConnectionTables Class", "ReportServer.ConnectionTables", {}, "Both", {}, {}};

    static const com::DispatchTable<ConnectionTables>& dispatchTable();

    HRESULT get_Fetched(VARIANT_BOOL* fetched) override { return readValue(&ConnectionTablesState::fetched, fetched); }
    HRESULT put_Fetched(VARIANT_BOOL fetched) override { return writeValue(&ConnectionTablesState::fetched, fetched); }
    // Items has no setter, so a client works on the list it is handed and cannot put another in
    // its place.
    HRESULT get_Items(sa::IPQXConnectionDirectoryItems** items) override
    {
        return readObject(&ConnectionTablesState::items, items);
    }

private:
    friend com::ClassAccess;
    ConnectionTables() = default;
    ~ConnectionTables() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
