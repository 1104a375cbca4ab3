// SpecialField: a field the server fills itself (a record's key, the cursor's own value ...), as a
// stand-in: a model field of Kind 4 with its special-field type, compared, copied and saved like
// the other fields.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/RowsetInterfaces.h"
#include "reportserver/models/Field.h"
#include "reportserver/models/FieldBase.h"

namespace platform::reportserver {

inline constexpr LONG specialFieldKind = 4;

struct SpecialFieldState : FieldState {
    SpecialFieldState() { kind = specialFieldKind; }

    LONG specialFieldType = 0;

    HRESULT equals(const SpecialFieldState& other, bool& equal) const;
    std::u16string text() const;
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class SpecialField final : public FieldBase<SpecialField, sa::IPQXSpecialField, SpecialFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_SpecialField, "SpecialField Class", "ReportServer.SpecialField", {}, "Both", {}, {}};

    static const com::DispatchTable<SpecialField>& dispatchTable();

    HRESULT get_SpecialFieldType(LONG* type) override;
    HRESULT put_SpecialFieldType(LONG type) override;

private:
    friend com::ClassAccess;
    SpecialField() = default;
    ~SpecialField() override = default;
};

}  // namespace platform::reportserver
