// Fields: the model's field collection as a stand-in (the result, formula and parameter fields of a
// data definition, the fields of a table, the fields a search selects), ordered, with the look-up
// by name that a controller finds a field through.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/models/OrderedCollection.h"

namespace platform::reportserver {

// Two of our fields of one class compare themselves (model, database, parameter, formula, summary
// and group-name fields: every property counts); a field of another implementation, or two of
// different classes, are compared by their names only. Model and database fields describe
// themselves, every other field reads as its name.
struct FieldItems {
    using Item = sa::IPQXField;
    static HRESULT equal(sa::IPQXField* a, sa::IPQXField* b, bool& equal);
    static HRESULT text(sa::IPQXField* field, std::u16string& text);
    static HRESULT name(sa::IPQXField* field, std::u16string& name);
};

class Fields final : public OrderedCollection<Fields, sa::IPQXFields, FieldItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Fields, "Fields Class", "ReportServer.Fields", {}, "Both", {}, {}};

    static const com::DispatchTable<Fields>& dispatchTable();

    // Hands out the field itself, which its holder may then change in place (a controller's modify
    // copies into it): the name index re-reads the names before it answers that a name is missing.
    HRESULT get_Item(LONG index, sa::IPQXField** field) override;
    HRESULT FindByName(BSTR name, LCID lcid, LONG* index) override;

private:
    friend com::ClassAccess;
    Fields() = default;
    ~Fields() override = default;

    // Every field's name read afresh and kept, when nothing changed the collection meanwhile; the
    // first that matches, as FindByName answers.
    HRESULT rescan(std::u16string_view wanted, LCID lcid, LONG* index);
};

}  // namespace platform::reportserver
