// A request to find a text from a page on, forward or backward.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/RequestContexts.h"

namespace tolvark {

namespace findTextRequestContextTable {
using I = IPQXFindTextRequestContext;
// In compare, copy and save order.
inline constexpr auto properties = std::tuple{
    valueobject::objectProperty(1, u"PageRequestContext", &I::get_PageRequestContext, &I::put_PageRequestContext)
        .reported(),
    valueobject::textProperty(2, u"Text", &I::get_Text, &I::put_Text).reported(),
    valueobject::enumProperty(3, u"SearchDirection", &I::get_SearchDirection, &I::put_SearchDirection)
        .reported()
        .named(u"SearchMode"),
};
}  // namespace findTextRequestContextTable

// The accessors add no logic of their own: each passes its own interface member pointer to
// getValue or putValue, and the property table names the same pairs. A new property therefore
// needs a table line as well as its two accessors.
class QXFindTextRequestContext final
    : public ValueClass<QXFindTextRequestContext, IPQXFindTextRequestContext, findTextRequestContextTable::properties> {
public:
    // classRegistration() looks up the class table by this ID, so the table's entry must carry the
    // same one.
    static constexpr CLSID clsid = platform::com::guid("{C624CFE2-598C-4BB5-8224-FFE326310623}");
    // QXFindGroupRequestContext uses the same unit name, so it does not identify the class.
    static constexpr std::string_view unitName = "requestcontext";

    HRESULT get_PageRequestContext(IPQXPageRequestContext** value) override
    {
        return getValue<&Interface::get_PageRequestContext>(value);
    }
    HRESULT put_PageRequestContext(IPQXPageRequestContext* value) override
    {
        return putValue<&Interface::put_PageRequestContext>(value);
    }
    HRESULT get_Text(BSTR* value) override { return getValue<&Interface::get_Text>(value); }
    HRESULT put_Text(BSTR value) override { return putValue<&Interface::put_Text>(value); }
    // The direction crosses the interface as a plain LONG, though the table lists it as an enum
    // property.
    HRESULT get_SearchDirection(LONG* value) override { return getValue<&Interface::get_SearchDirection>(value); }
    HRESULT put_SearchDirection(LONG value) override { return putValue<&Interface::put_SearchDirection>(value); }

private:
    // Constructor and destructor are private, so outside code cannot put an instance on the stack;
    // ClassAccess, as a friend, can construct and destroy one.
    friend platform::com::ClassAccess;
    QXFindTextRequestContext() = default;
    ~QXFindTextRequestContext() override = default;
};

}  // namespace tolvark
