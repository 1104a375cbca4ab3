// TableLinks: a report's table-link collection of the database model as a stand-in, with the
// look-up by the two aliases that a controller finds the link between two tables through.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/OrderedCollection.h"
#include "platform/reportserver/models/TableLinksInterfaces.h"

namespace platform::reportserver {

struct TableLinkItems {
    using Item = sa::IPQXTableLink;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class TableLinks final : public OrderedCollection<TableLinks, sa::IPQXTableLinks, TableLinkItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_TableLinks, "TableLinks Class", "ReportServer.TableLinks", {}, "Both", {}, {}};

    static const com::DispatchTable<TableLinks>& dispatchTable();

    HRESULT FindByAliases(BSTR sourceAlias, BSTR targetAlias, LONG* index) override;

private:
    friend com::ClassAccess;
    TableLinks() = default;
    ~TableLinks() override = default;
};

}  // namespace platform::reportserver
