// A request for one page of a report view.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace pageRequestContextTable {
using I = IPQXPageRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"RequestContext", &I::get_RequestContext, &I::put_RequestContext).reported(),
    valueobject::longProperty(2, u"PageNumber", &I::get_PageNumber, &I::put_PageNumber).byDefault(1).reported(),
};
}  // namespace pageRequestContextTable

class QXPageRequestContext final
    : public ValueClass<QXPageRequestContext, IPQXPageRequestContext, pageRequestContextTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{C701CCEB-7D34-49D3-A197-3255C24956CF}");
    static constexpr std::string_view unitName = "pagerequestcontext";

    HRESULT get_RequestContext(IPQXRequestContext** value) override
    {
        return getValue<&Interface::get_RequestContext>(value);
    }
    HRESULT put_RequestContext(IPQXRequestContext* value) override
    {
        return putValue<&Interface::put_RequestContext>(value);
    }
    HRESULT get_PageNumber(LONG* value) override { return getValue<&Interface::get_PageNumber>(value); }
    HRESULT put_PageNumber(LONG value) override { return putValue<&Interface::put_PageNumber>(value); }

private:
    friend platform::com::ClassAccess;
    QXPageRequestContext() = default;
    ~QXPageRequestContext() override = default;
};

}  // namespace tolvark
