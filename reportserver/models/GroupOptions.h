// GroupOptions: the plain options of a group as a stand-in, a group for each value of the condition
// field. The other kinds of options are classes of their own (SpecifiedGroupOptions,
// DateGroupOptions): options of two kinds are never equal, and a copy goes only to options of its
// own kind.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct GroupOptionsState {
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const GroupOptionsState&, bool& equal) const
    {
        equal = true;
        return S_OK;
    }
    std::u16string text() const { return u"a group for each value"; }
    void save(IXmlDomElement*, const _xml_util::XmlContext&) const {}
    void load(IXmlDomElement*, const _xml_util::XmlContext&) {}
};

class GroupOptions final : public ModelObject<GroupOptions, sa::IPQXGroupOptions, GroupOptionsState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_GroupOptions, "GroupOptions Class", "ReportServer.GroupOptions", {}, "Both", {}, {}};

    static const com::DispatchTable<GroupOptions>& dispatchTable();

private:
    friend com::ClassAccess;
    GroupOptions() = default;
    ~GroupOptions() override = default;
};

}  // namespace platform::reportserver
