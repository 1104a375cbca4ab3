// A request to find a group of the group tree by its path.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace findGroupRequestContextTable {
using I = IPQXFindGroupRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(2, u"GroupPath", &I::get_GroupPath, &I::put_GroupPath).reported(),
    valueobject::objectProperty(1, u"RequestContext", &I::get_RequestContext, &I::put_RequestContext).reported(),
};
}  // namespace findGroupRequestContextTable

class QXFindGroupRequestContext final : public ValueClass<QXFindGroupRequestContext, IPQXFindGroupRequestContext,
                                                          findGroupRequestContextTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{E344F9CD-C6BC-4104-8189-3490A4404C40}");
    static constexpr std::string_view unitName = "requestcontext";

    HRESULT get_RequestContext(IPQXRequestContext** value) override
    {
        return getValue<&Interface::get_RequestContext>(value);
    }
    HRESULT put_RequestContext(IPQXRequestContext* value) override
    {
        return putValue<&Interface::put_RequestContext>(value);
    }
    HRESULT get_GroupPath(sa::IPQXGroupPath** value) override { return getValue<&Interface::get_GroupPath>(value); }
    HRESULT put_GroupPath(sa::IPQXGroupPath* value) override { return putValue<&Interface::put_GroupPath>(value); }

private:
    friend platform::com::ClassAccess;
    QXFindGroupRequestContext() = default;
    ~QXFindGroupRequestContext() override = default;
};

}  // namespace tolvark
