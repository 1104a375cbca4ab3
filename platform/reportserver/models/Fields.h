// Fields: the model's field collection as a stand-in, with the look-up by name that a controller
// finds a table's field through.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ModelCollection.h"

namespace platform::reportserver {

// Our fields compare themselves (a model field with a model field, a database field with a database
// field); a field of another implementation, or two of different classes, are known by their
// names only.
struct FieldItems {
    using Item = sa::IPQXField;
    static HRESULT equal(sa::IPQXField* a, sa::IPQXField* b, bool& equal);
    static HRESULT text(sa::IPQXField* field, std::u16string& text);
};

class Fields final : public ModelCollection<Fields, sa::IPQXFields, FieldItems> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Fields, "Fields Class", "ReportServer.Fields", {}, "Both", {}, {}};

    static const com::DispatchTable<Fields>& dispatchTable();

    HRESULT FindByName(BSTR name, LONG* index) override;

private:
    friend com::ClassAccess;
    Fields() = default;
    ~Fields() override = default;
};

}  // namespace platform::reportserver
