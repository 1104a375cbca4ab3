// The subreport context: which subreport, where it stands (page and position) and its totaller node.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace subreportRequestContextTable {
using I = IPQXSubreportRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(5, u"TotallerNodeID", &I::get_TotallerNodeID, &I::put_TotallerNodeID)
        .reported()
        .named(u"TotallerNode"),
    valueobject::textProperty(1, u"SubreportName", &I::get_SubreportName, &I::put_SubreportName).reported(),
    valueobject::longProperty(3, u"XPosition", &I::get_XPosition, &I::put_XPosition).named(u"xPos"),
    valueobject::longProperty(4, u"YPosition", &I::get_YPosition, &I::put_YPosition).named(u"yPos"),
    valueobject::longProperty(2, u"PageNumber", &I::get_PageNumber, &I::put_PageNumber).byDefault(1),
};
}  // namespace subreportRequestContextTable

// Holds no logic of its own: the base class is handed the property table above, and each accessor
// only names the table entry it works on through its interface member pointer. A new property
// therefore needs both a table entry and a pair of accessors using the same pointers.
class CSubreportRequestContext final : public ValueClass<CSubreportRequestContext, IPQXSubreportRequestContext,
                                                         subreportRequestContextTable::properties> {
public:
    // The .cpp looks up the class table with this identifier, so the entry there must carry the
    // same value.
    static constexpr CLSID clsid = platform::com::guid("{7D190B92-7DF6-47D7-B78A-A5AA3BD03E7C}");
    // Not a unique key across the library: CReportStateInfo and CRequestContext share one unit
    // name.
    static constexpr std::string_view unitName = "subreportrequestcontext";

    HRESULT get_SubreportName(BSTR* value) override { return getValue<&Interface::get_SubreportName>(value); }
    HRESULT put_SubreportName(BSTR value) override { return putValue<&Interface::put_SubreportName>(value); }
    // The table gives the page a default of 1; the two positions have no default stated there.
    HRESULT get_PageNumber(LONG* value) override { return getValue<&Interface::get_PageNumber>(value); }
    HRESULT put_PageNumber(LONG value) override { return putValue<&Interface::put_PageNumber>(value); }
    // The positions are saved under the names xPos and yPos, not under their property names.
    HRESULT get_XPosition(LONG* value) override { return getValue<&Interface::get_XPosition>(value); }
    HRESULT put_XPosition(LONG value) override { return putValue<&Interface::put_XPosition>(value); }
    HRESULT get_YPosition(LONG* value) override { return getValue<&Interface::get_YPosition>(value); }
    HRESULT put_YPosition(LONG value) override { return putValue<&Interface::put_YPosition>(value); }
    HRESULT get_TotallerNodeID(IPQXTotallerNodeID** value) override
    {
        return getValue<&Interface::get_TotallerNodeID>(value);
    }
    HRESULT put_TotallerNodeID(IPQXTotallerNodeID* value) override
    {
        return putValue<&Interface::put_TotallerNodeID>(value);
    }

private:
    friend platform::com::ClassAccess;
    // Private together with the destructor, so that outside code can neither put one on the stack
    // nor delete it through this type; ClassAccess is let in as a friend.
    CSubreportRequestContext() = default;
    ~CSubreportRequestContext() override = default;
};

}  // namespace tolvark
