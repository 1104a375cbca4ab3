// GroupNameField: the name of a group as a field of the data definition, as a stand-in: the group
// it names. Its name, "GroupName ({T.G})", is made from the group's condition field when read.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct GroupNameFieldState {
    com::ComPtr<sa::IPQXGroup> group;

    HRESULT detach(bool deep);
    HRESULT equals(const GroupNameFieldState& other, bool& equal) const;
    // The name, "?" for a condition field that cannot be read.
    std::u16string text() const;
    // The group as an object element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class GroupNameField final : public ModelObject<GroupNameField, sa::IPQXGroupNameField, GroupNameFieldState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_GroupNameField, "GroupNameField Class", "ReportServer.GroupNameField", {}, "Both", {}, {}};

    static const com::DispatchTable<GroupNameField>& dispatchTable();

    // "GroupName ({T.G})", "GroupName ()" without a group; a failing read of the group fails the call.
    HRESULT get_Name(BSTR* name) override;
    // A group's name is a text (kind 11).
    HRESULT get_ValueKind(LONG* valueKind) override;
    HRESULT get_Group(sa::IPQXGroup** group) override;
    HRESULT put_Group(sa::IPQXGroup* group) override;

private:
    friend com::ClassAccess;
    GroupNameField() = default;
    ~GroupNameField() override = default;
};

}  // namespace platform::reportserver
