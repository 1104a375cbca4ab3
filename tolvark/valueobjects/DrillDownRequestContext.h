// A drill-down request: the page and the position on it that was drilled into.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace drillDownRequestContextTable {
using I = IPQXDrillDownRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"PageRequestContext", &I::get_PageRequestContext, &I::put_PageRequestContext)
        .reported(),
    valueobject::longProperty(2, u"XPosition", &I::get_XPosition, &I::put_XPosition).reported().named(u"xPosition"),
    valueobject::longProperty(3, u"YPosition", &I::get_YPosition, &I::put_YPosition).reported().named(u"yPosition"),
};
}  // namespace drillDownRequestContextTable

// Exposes the drill-down request's three properties as typed COM accessors over the property table
// above. The class declares no fields and no logic: each accessor forwards to the frame's getValue
// or putValue, and the same table gives the order for comparing, copying and saving. A new
// property therefore needs both a table row and an accessor pair.
class QXDrillDownRequestContext final : public ValueClass<QXDrillDownRequestContext, IPQXDrillDownRequestContext,
                                                          drillDownRequestContextTable::properties> {
public:
    // The .cpp file looks up the class table by this value, so the two must agree.
    static constexpr CLSID clsid = platform::com::guid("{6A046314-BE39-4F14-AC44-2F5692C6CFC3}");
    static constexpr std::string_view unitName = "drilldownrequestcontext";

    HRESULT get_PageRequestContext(IPQXPageRequestContext** value) override
    {
        return getValue<&Interface::get_PageRequestContext>(value);
    }
    HRESULT put_PageRequestContext(IPQXPageRequestContext* value) override
    {
        return putValue<&Interface::put_PageRequestContext>(value);
    }
    // The member pointer in the template argument selects the property. XPosition and YPosition
    // have the same type, so a mixed-up pointer here would still compile and reach the other
    // coordinate.
    HRESULT get_XPosition(LONG* value) override { return getValue<&Interface::get_XPosition>(value); }
    HRESULT put_XPosition(LONG value) override { return putValue<&Interface::put_XPosition>(value); }
    HRESULT get_YPosition(LONG* value) override { return getValue<&Interface::get_YPosition>(value); }
    HRESULT put_YPosition(LONG value) override { return putValue<&Interface::put_YPosition>(value); }

private:
    // The constructor and destructor are private, so outside code cannot put an object on the
    // stack or delete it; creation goes through ClassAccess.
    friend platform::com::ClassAccess;
    QXDrillDownRequestContext() = default;
    ~QXDrillDownRequestContext() override = default;
};

}  // namespace tolvark
