// CubeHierarchyLevel: a level of a cube hierarchy as a stand-in: its name, the field it groups by
// and, in a date-time hierarchy, the one part of the date it stands for.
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

class CubeHierarchyLevel final : public com::ComClass<CubeHierarchyLevel, cube::ICubeHierarchyLevel> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeHierarchyLevel, "CubeHierarchyLevel Class", "ReportServer.CubeHierarchyLevel", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeHierarchyLevel>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Field(sa::IPQXField** field) override;
    HRESULT put_Field(sa::IPQXField* field) override;
    HRESULT get_DateTimeOption(LONG* option) override;
    // 0 or a single DateTimeOption bit; anything else is E_INVALIDARG and changes nothing.
    HRESULT put_DateTimeOption(LONG option) override;

private:
    friend com::ClassAccess;
    CubeHierarchyLevel() = default;
    ~CubeHierarchyLevel() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::u16string name_;
    com::ComPtr<sa::IPQXField> field_;
    LONG dateTimeOption_ = 0;
};

}  // namespace platform::reportserver
