// Field: a field of the data-definition model as a stand-in: a name, a kind and a value kind.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/FieldsInterfaces.h"
#include "reportserver/models/FieldBase.h"

namespace platform::reportserver {

struct FieldState {
    std::u16string name;
    LONG kind = 0;
    LONG valueKind = 0;

    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const FieldState& other, bool& equal) const;
    std::u16string text() const;
    // Each property as a child element of its name.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Field final : public FieldBase<Field, sa::IPQXModelField, FieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Field, "Field Class", "ReportServer.Field", {}, "Both", {}, {}};

    static const com::DispatchTable<Field>& dispatchTable();

private:
    friend com::ClassAccess;
    Field() = default;
    ~Field() override = default;
};

}  // namespace platform::reportserver
