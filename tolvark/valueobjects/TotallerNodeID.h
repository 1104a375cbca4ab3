// A node of the group tree (the totaller): its group path, group name and the path of group names.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace totallerNodeIDTable {
using I = IPQXTotallerNodeID;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"GroupPath", &I::get_GroupPath, &I::put_GroupPath).reported(),
    valueobject::textProperty(2, u"GroupName", &I::get_GroupName, &I::put_GroupName),
    valueobject::textProperty(3, u"GroupNamePath", &I::get_GroupNamePath, &I::put_GroupNamePath),
};
}  // namespace totallerNodeIDTable

class QXTotallerNodeID final
    : public ValueClass<QXTotallerNodeID, IPQXTotallerNodeID, totallerNodeIDTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{40AF70E2-DAC9-4BAA-BF6A-54C40A6D8FF8}");
    static constexpr std::string_view unitName = "totallernodeid";

    HRESULT get_GroupPath(sa::IPQXGroupPath** value) override { return getValue<&Interface::get_GroupPath>(value); }
    HRESULT put_GroupPath(sa::IPQXGroupPath* value) override { return putValue<&Interface::put_GroupPath>(value); }
    HRESULT get_GroupName(BSTR* value) override { return getValue<&Interface::get_GroupName>(value); }
    HRESULT put_GroupName(BSTR value) override { return putValue<&Interface::put_GroupName>(value); }
    HRESULT get_GroupNamePath(BSTR* value) override { return getValue<&Interface::get_GroupNamePath>(value); }
    HRESULT put_GroupNamePath(BSTR value) override { return putValue<&Interface::put_GroupNamePath>(value); }

private:
    friend platform::com::ClassAccess;
    QXTotallerNodeID() = default;
    ~QXTotallerNodeID() override = default;
};

}  // namespace tolvark
