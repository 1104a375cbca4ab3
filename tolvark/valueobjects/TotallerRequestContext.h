// A request for part of the group tree: from which child and root, how many levels deep and how
// many nodes per level.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace totallerRequestContextTable {
using I = IPQXTotallerRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::variantProperty(4, u"MaxNodeCounts", &I::get_MaxNodeCounts, &I::put_MaxNodeCounts).reported(),
    valueobject::longProperty(3, u"NumberLevelsPastRoot", &I::get_NumberLevelsPastRoot, &I::put_NumberLevelsPastRoot)
        .reported()
        .named(u"LevelsPastRoot"),
    valueobject::longProperty(2, u"StartingChildNumber", &I::get_StartingChildNumber, &I::put_StartingChildNumber)
        .reported(),
    valueobject::objectProperty(1, u"RequestContext", &I::get_RequestContext, &I::put_RequestContext).reported(),
    valueobject::objectProperty(5, u"RootGroupPath", &I::get_RootGroupPath, &I::put_RootGroupPath).reported(),
};
}  // namespace totallerRequestContextTable

// The request nests: its RequestContext can hold a subreport context and a report state, each an
// object with a property table of its own. The order of the accessors below has no effect on
// comparing, copying or saving; that follows the table, which starts with MaxNodeCounts and ends
// with RootGroupPath.
class QXTotallerRequestContext final
    : public ValueClass<QXTotallerRequestContext, IPQXTotallerRequestContext, totallerRequestContextTable::properties> {
public:
    // Must equal the identifier of this class's entry in the class table, as classRegistration()
    // searches by it.
    static constexpr CLSID clsid = platform::com::guid("{F67D2A7B-7EAA-4809-9E02-708507A45796}");
    static constexpr std::string_view unitName = "totallerrequestcontext";

    // As COM has it, an interface pointer handed out here carries a reference that the caller
    // releases.
    HRESULT get_RequestContext(IPQXRequestContext** value) override
    {
        return getValue<&Interface::get_RequestContext>(value);
    }
    HRESULT put_RequestContext(IPQXRequestContext* value) override
    {
        return putValue<&Interface::put_RequestContext>(value);
    }
    HRESULT get_StartingChildNumber(LONG* value) override
    {
        return getValue<&Interface::get_StartingChildNumber>(value);
    }
    HRESULT put_StartingChildNumber(LONG value) override
    {
        return putValue<&Interface::put_StartingChildNumber>(value);
    }
    // Saved as LevelsPastRoot. The shorter name comes from the table, so changing it there changes
    // the XML, while the interface keeps the long name.
    HRESULT get_NumberLevelsPastRoot(LONG* value) override
    {
        return getValue<&Interface::get_NumberLevelsPastRoot>(value);
    }
    HRESULT put_NumberLevelsPastRoot(LONG value) override
    {
        return putValue<&Interface::put_NumberLevelsPastRoot>(value);
    }
    // The one property here of VARIANT type. By COM's rules the caller clears the VARIANT it
    // receives, and still owns the one it passes to the setter.
    HRESULT get_MaxNodeCounts(VARIANT* value) override { return getValue<&Interface::get_MaxNodeCounts>(value); }
    HRESULT put_MaxNodeCounts(VARIANT value) override { return putValue<&Interface::put_MaxNodeCounts>(value); }
    HRESULT get_RootGroupPath(sa::IPQXGroupPath** value) override
    {
        return getValue<&Interface::get_RootGroupPath>(value);
    }
    HRESULT put_RootGroupPath(sa::IPQXGroupPath* value) override
    {
        return putValue<&Interface::put_RootGroupPath>(value);
    }

private:
    // Needed because the constructor and destructor below are private; without it ClassAccess
    // could not reach them.
    friend platform::com::ClassAccess;
    QXTotallerRequestContext() = default;
    ~QXTotallerRequestContext() override = default;
};

}  // namespace tolvark
