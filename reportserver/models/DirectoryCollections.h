// The connection directory's two lists as stand-ins: directory items (the roots, the children of
// an item, the tables of a connection) and the fields of a table. Both hold the items given.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"
#include "reportserver/models/ModelCollection.h"

namespace platform::reportserver {

// Defines two typed lists on top of ModelCollection, which is given a traits struct that names the
// item interface and tells how two items compare and how one reads as text. The item list adds
// Clear to this; the field list adds no operation of its own. makeDirectoryItems hands out a new
// item list through Create.
struct DirectoryItemTraits {
    using Item = sa::IPQXConnectionDirectoryItem;
    // The verdict comes back in `equal`; the HRESULT tells only whether the comparison itself
    // worked.
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class ConnectionDirectoryItems final
    : public ModelCollection<ConnectionDirectoryItems, sa::IPQXConnectionDirectoryItems, DirectoryItemTraits> {
public:
    static constexpr com::ClassRegistration registration{CLSID_ConnectionDirectoryItems,
                                                         "ConnectionDirectoryItems Class",
                                                         "ReportServer.ConnectionDirectoryItems",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<ConnectionDirectoryItems>& dispatchTable();

    // Swaps in a fresh state, so the list can be filled again afterwards; clearing an empty list
    // succeeds too.
    HRESULT Clear() override;

private:
    // Constructor and destructor are private, so objects are made and destroyed through
    // ClassAccess; a local variable of this type does not compile.
    friend com::ClassAccess;
    ConnectionDirectoryItems() = default;
    ~ConnectionDirectoryItems() override = default;
};

// A new, empty list of directory items.
HRESULT makeDirectoryItems(com::ComPtr<sa::IPQXConnectionDirectoryItems>& items);

struct DirectoryFieldTraits {
    using Item = sa::IPQXDirectoryField;
    static HRESULT equal(Item* a, Item* b, bool& equal) { return itemsEqual(a, b, equal); }
    static HRESULT text(Item* item, std::u16string& text) { return itemText(item, text); }
};

class DirectoryFields final : public ModelCollection<DirectoryFields, sa::IPQXDirectoryFields, DirectoryFieldTraits> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_DirectoryFields, "DirectoryFields Class", "ReportServer.DirectoryFields", {}, "Both", {}, {}};

    // The table offers Count, Item and Add, but no Clear.
    static const com::DispatchTable<DirectoryFields>& dispatchTable();

private:
    friend com::ClassAccess;
    DirectoryFields() = default;
    ~DirectoryFields() override = default;
};

}  // namespace platform::reportserver
