// Tables: a report's table collection of the database model as a stand-in, with the look-up by
// alias that a controller finds a table through.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "reportserver/models/OrderedCollection.h"
#include "platform/reportserver/models/TablesInterfaces.h"

namespace platform::reportserver {

struct TableItems {
    using Item = sa::IPQXTable;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class Tables final : public OrderedCollection<Tables, sa::IPQXTables, TableItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Tables, "Tables Class", "ReportServer.Tables", {}, "Both", {}, {}};

    static const com::DispatchTable<Tables>& dispatchTable();

    HRESULT FindByAlias(BSTR alias, LONG* index) override;

private:
    friend com::ClassAccess;
    Tables() = default;
    ~Tables() override = default;
};

}  // namespace platform::reportserver
