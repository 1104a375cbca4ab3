// CubeHierarchy: a hierarchy of a cube dimension as a stand-in: its levels (a collection made with
// it), whether it has an "All" level and that level's name, and the date-time options turned on.
// It is a date-time hierarchy when one of its levels has a date-time option.
#pragma once

#include <mutex>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

class CubeHierarchy final : public com::ComClass<CubeHierarchy, cube::ICubeHierarchy> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeHierarchy, "CubeHierarchy Class", "ReportServer.CubeHierarchy", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeHierarchy>& dispatchTable();

    HRESULT get_Levels(cube::ICubeHierarchyLevels** levels) override;
    // False and empty for a new hierarchy.
    HRESULT get_HasLevelAll(VARIANT_BOOL* hasLevelAll) override;
    HRESULT put_HasLevelAll(VARIANT_BOOL hasLevelAll) override;
    HRESULT get_AllLevelName(BSTR* name) override;
    HRESULT put_AllLevelName(BSTR name) override;
    // Asks the levels, which may be of another implementation; a level that cannot answer fails it.
    HRESULT get_IsDateTime(VARIANT_BOOL* isDateTime) override;
    // Options are DateTimeOption bits; any other bit is E_INVALIDARG and changes nothing.
    HRESULT AddDateTimeOptions(LONG options) override;
    HRESULT RemoveDateTimeOptions(LONG options) override;
    // S_OK when every bit of option is on, S_FALSE when one is off or option is 0.
    HRESULT HasDateTimeOption(LONG option) override;

private:
    friend com::ClassAccess;
    CubeHierarchy() = default;
    ~CubeHierarchy() override = default;
    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    // Made in finalConstruct, before anyone holds the hierarchy, and never replaced: read without
    // the lock.
    com::ComPtr<cube::ICubeHierarchyLevels> levels_;
    VARIANT_BOOL hasLevelAll_ = VARIANT_FALSE;
    std::u16string allLevelName_;
    LONG dateTimeOptions_ = 0;
};

}  // namespace platform::reportserver
