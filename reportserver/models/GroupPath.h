// GroupPath: the model's group path as a stand-in, a list of levels (group numbers or names).
#pragma once

#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/models/GroupPathInterfaces.h"
#include "reportserver/models/ModelObject.h"

namespace platform::reportserver {

struct GroupPathState {
    std::vector<com::ComVariant> levels;

    // Levels are values: a copy is already independent.
    HRESULT detach(bool) { return S_OK; }
    HRESULT equals(const GroupPathState& other, bool& equal) const;
    std::u16string text() const;
    // One "Level" element per level, written with its VARIANT type.
    void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;
    void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
};

class GroupPath final : public ModelObject<GroupPath, sa::IPQXGroupPath, GroupPathState> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_GroupPath, "GroupPath Class", "ReportServer.GroupPath", {}, "Both", {}, {}};

    static const com::DispatchTable<GroupPath>& dispatchTable();

    HRESULT get_Level(LONG* level) override;
    HRESULT get_Item(LONG index, VARIANT* level) override;
    HRESULT Add(VARIANT level) override;

private:
    friend com::ClassAccess;
    GroupPath() = default;
    ~GroupPath() override = default;
};

}  // namespace platform::reportserver
