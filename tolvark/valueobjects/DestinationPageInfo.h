// The destination page info: where a record lies in the paged report (page, section, group path
// and whether the record search matched fully). The report source makes it directly, without the
// class table, and fills it through the creator's operations below; clients only read it. It is
// not a value object: it is neither cloned nor compared nor saved.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "shared/lib/controller.h"
#include "tolvark/interfaces/ReportInfo.h"

namespace tolvark {

class CDestinationPageInfo final : public Controller<CDestinationPageInfo, IPQXDestinationPageInfo> {
public:
    static constexpr std::string_view unitName = "DestinationPageInfo";
    static const platform::com::DispatchTable<CDestinationPageInfo>& dispatchTable();

    // A new object for the report source: page -1, section -1, no group path, not a full match.
    static HRESULT createNew(platform::com::ComPtr<IPQXDestinationPageInfo>& info) noexcept;
    // The creator's view of an object createNew made.
    static CDestinationPageInfo& of(IPQXDestinationPageInfo& info) noexcept
    {
        return static_cast<CDestinationPageInfo&>(info);
    }

    // Null out-pointers are answered with E_POINTER and no error information.
    HRESULT get_PageNumber(LONG* value) override;
    HRESULT get_SectionNumber(LONG* value) override;
    HRESULT get_GroupPath(sa::IPQXGroupPath** value) override;
    HRESULT get_IsFullMatch(VARIANT_BOOL* value) override;

    // The creator's operations. They take no lock: the source fills the object before anyone
    // else holds it.
    IPQXDestinationPageInfo* self() noexcept { return this; }
    void setPageNumber(LONG page) noexcept { pageNumber_ = page; }
    void setSectionNumber(LONG section) noexcept { sectionNumber_ = section; }
    void setIsFullMatch(VARIANT_BOOL fullMatch) noexcept { isFullMatch_ = fullMatch != VARIANT_FALSE; }
    void setGroupPath(sa::IPQXGroupPath* path) noexcept { groupPath_ = platform::com::ComPtr<sa::IPQXGroupPath>(path); }

private:
    friend platform::com::ClassAccess;
    CDestinationPageInfo() = default;
    ~CDestinationPageInfo() override = default;

    LONG pageNumber_ = -1;
    LONG sectionNumber_ = -1;
    bool isFullMatch_ = false;
    platform::com::ComPtr<sa::IPQXGroupPath> groupPath_;
};

}  // namespace tolvark
