// CubeDimension: a dimension of a cube as a stand-in: its name and its hierarchies (a collection
// made with it). It is a date-time dimension when its first hierarchy is a date-time hierarchy.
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

class CubeDimension final : public com::ComClass<CubeDimension, cube::ICubeDimension> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeDimension, "CubeDimension Class", "ReportServer.CubeDimension", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeDimension>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    HRESULT get_Hierarchies(cube::ICubeHierarchies** hierarchies) override;
    // False without any hierarchy.
    HRESULT get_IsDateTime(VARIANT_BOOL* isDateTime) override;

private:
    friend com::ClassAccess;
    CubeDimension() = default;
    ~CubeDimension() override = default;
    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    // Made in finalConstruct, before anyone holds the dimension, and never replaced: read without
    // the lock.
    com::ComPtr<cube::ICubeHierarchies> hierarchies_;
    std::u16string name_;
};

}  // namespace platform::reportserver
