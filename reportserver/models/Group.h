// Group: a group of the data definition as a stand-in: the field it groups on and the options that
// say how the field's values are divided.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct GroupState {
    com::ComPtr<sa::IPQXField> conditionField;
    com::ComPtr<sa::IPQXGroupOptions> options;

    HRESULT detach(bool deep);
    // The same condition field by name, without regard to case, and equal options.
    HRESULT equals(const GroupState& other, bool& equal) const;
    std::u16string text() const;
    // Both as object elements.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class Group final : public ModelObject<Group, sa::IPQXGroup, GroupState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_Group, "Group Class", "ReportServer.Group", {}, "Both", {}, {}};

    static const com::DispatchTable<Group>& dispatchTable();

    // Both null for a new group: a client sets them before adding it.
    HRESULT get_ConditionField(sa::IPQXField** field) override;
    HRESULT put_ConditionField(sa::IPQXField* field) override;
    HRESULT get_GroupOptions(sa::IPQXGroupOptions** options) override;
    HRESULT put_GroupOptions(sa::IPQXGroupOptions* options) override;

private:
    friend com::ClassAccess;
    Group() = default;
    ~Group() override = default;
};

}  // namespace platform::reportserver
