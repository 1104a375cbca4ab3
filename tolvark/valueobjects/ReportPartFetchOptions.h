// How a report-part request pages through the parts: the data context of the bookmark to start
// from, the direction of the search, and the page number and size.
// A value object: its properties and the frame's Clone, CopyTo, Equals, ClassName and XML.
#pragma once

#include <string_view>
#include <tuple>

#include "platform/com/ClassRegistration.h"
#include "platform/com/Guid.h"
#include "shared/lib/valueobject.h"
#include "tolvark/interfaces/ReportParts.h"

namespace tolvark {

namespace reportPartFetchOptionsTable {
using I = IPQXReportPartFetchOptions;
// In compare, copy and save order. The getters answer a null out-pointer with E_POINTER alone.
inline constexpr auto properties = std::tuple{
    valueobject::textProperty(1, u"BookmarkDataContext", &I::get_BookmarkDataContext, &I::put_BookmarkDataContext)
        .byDefault(u""),
    valueobject::booleanProperty(2, u"IsSearchForward", &I::get_IsSearchForward, &I::put_IsSearchForward)
        .named(u"SearchForward"),
    valueobject::longProperty(3, u"PageNumber", &I::get_PageNumber, &I::put_PageNumber),
    valueobject::longProperty(4, u"PageSize", &I::get_PageSize, &I::put_PageSize),
};
}  // namespace reportPartFetchOptionsTable

class ReportPartFetchOptions final
    : public ValueClass<ReportPartFetchOptions, IPQXReportPartFetchOptions, reportPartFetchOptionsTable::properties> {
public:
    static constexpr CLSID clsid = platform::com::guid("{DE995A50-E70C-40EF-9135-55B2500851E1}");
    static constexpr std::string_view unitName = "reportpartfetchoptions";

    HRESULT get_BookmarkDataContext(BSTR* value) override
    {
        return getValue<&Interface::get_BookmarkDataContext>(value);
    }
    HRESULT put_BookmarkDataContext(BSTR value) override
    {
        return putValue<&Interface::put_BookmarkDataContext>(value);
    }
    HRESULT get_IsSearchForward(VARIANT_BOOL* value) override
    {
        return getValue<&Interface::get_IsSearchForward>(value);
    }
    HRESULT put_IsSearchForward(VARIANT_BOOL value) override
    {
        return putValue<&Interface::put_IsSearchForward>(value);
    }
    HRESULT get_PageNumber(LONG* value) override { return getValue<&Interface::get_PageNumber>(value); }
    HRESULT put_PageNumber(LONG value) override { return putValue<&Interface::put_PageNumber>(value); }
    HRESULT get_PageSize(LONG* value) override { return getValue<&Interface::get_PageSize>(value); }
    HRESULT put_PageSize(LONG value) override { return putValue<&Interface::put_PageSize>(value); }

private:
    friend platform::com::ClassAccess;
    ReportPartFetchOptions() = default;
    ~ReportPartFetchOptions() override = default;
};

}  // namespace tolvark
