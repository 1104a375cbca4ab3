// Fields: the model's field collection as a stand-in.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "platform/reportserver/models/ModelCollection.h"

namespace platform::reportserver {

// Our fields compare by name and kind; a field of another implementation is known by its name only.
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

private:
    friend com::ClassAccess;
    Fields() = default;
    ~Fields() override = default;
};

}  // namespace platform::reportserver
