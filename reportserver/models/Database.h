// Database: the database model of a report as a stand-in: its tables and the links between them.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct DatabaseState {
    com::ComPtr<sa::IPQXTables> tables;          // never null once the database is made
    com::ComPtr<sa::IPQXTableLinks> tableLinks;  // never null once the database is made

    HRESULT detach(bool deep);
    HRESULT equals(const DatabaseState& other, bool& equal) const;
    std::u16string text() const;
    // The two collections as object elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Database final : public ModelObject<Database, sa::IPQXDatabase, DatabaseState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Database, "Database Class", "ReportServer.Database", {}, "Both", {}, {}};

    static const com::DispatchTable<Database>& dispatchTable();

    HRESULT get_Tables(sa::IPQXTables** tables) override;
    HRESULT put_Tables(sa::IPQXTables* tables) override;
    HRESULT get_TableLinks(sa::IPQXTableLinks** links) override;
    HRESULT put_TableLinks(sa::IPQXTableLinks* links) override;

private:
    friend com::ClassAccess;
    Database() = default;
    ~Database() override = default;

    HRESULT finalConstruct() noexcept override;
};

}  // namespace platform::reportserver
