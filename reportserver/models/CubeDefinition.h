// CubeDefinition: an OLAP cube definition as a stand-in: its dimensions and its measures, two
// collections made with it and never null.
#pragma once

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"
#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

class CubeDefinition final : public com::ComClass<CubeDefinition, cube::ICubeDefinition> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeDefinition, "CubeDefinition Class", "ReportServer.CubeDefinition", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeDefinition>& dispatchTable();

    HRESULT get_Dimensions(cube::ICubeDimensions** dimensions) override;
    HRESULT get_Measures(cube::ICubeMeasures** measures) override;

private:
    friend com::ClassAccess;
    CubeDefinition() = default;
    ~CubeDefinition() override = default;
    HRESULT finalConstruct() noexcept override;

    com::ModuleLock moduleLock_{reportServerModule()};
    // Both made in finalConstruct, before anyone holds the definition, and never replaced: read
    // without a lock, each guarding its items with its own.
    com::ComPtr<cube::ICubeDimensions> dimensions_;
    com::ComPtr<cube::ICubeMeasures> measures_;
};

}  // namespace platform::reportserver
