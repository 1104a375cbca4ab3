// SpecifiedGroupOptions: options of a group that gather the condition field's values into named
// groups, as a stand-in: the list of the groups' names.
#pragma once

#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/DataDefinitionItemsInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct SpecifiedGroupOptionsState {
    com::ComPtr<sa::IPQXStrings> namedGroups;

    HRESULT detach(bool deep);
    HRESULT equals(const SpecifiedGroupOptionsState& other, bool& equal) const;
    // "named groups: <the names>".
    std::u16string text() const;
    // The names as an object element.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class SpecifiedGroupOptions final
    : public ModelObject<SpecifiedGroupOptions, sa::IPQXSpecifiedGroupOptions, SpecifiedGroupOptionsState> {
public:
    static constexpr com::ClassRegistration registration{CLSID_SpecifiedGroupOptions,
                                                         "SpecifiedGroupOptions Class",
                                                         "ReportServer.SpecifiedGroupOptions",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<SpecifiedGroupOptions>& dispatchTable();

    // Null for new options: a client puts its list of names.
    HRESULT get_NamedGroups(sa::IPQXStrings** names) override;
    HRESULT put_NamedGroups(sa::IPQXStrings* names) override;

private:
    friend com::ClassAccess;
    SpecifiedGroupOptions() = default;
    ~SpecifiedGroupOptions() override = default;
};

}  // namespace platform::reportserver
