// CubeMeasure: a measure of a cube as a stand-in: its name and the summary (operation and
// summarized field) it shows.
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

class CubeMeasure final : public com::ComClass<CubeMeasure, cube::ICubeMeasure> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeMeasure, "CubeMeasure Class", "ReportServer.CubeMeasure", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeMeasure>& dispatchTable();

    HRESULT get_Name(BSTR* name) override;
    HRESULT put_Name(BSTR name) override;
    // Null until set.
    HRESULT get_SummaryField(sa::IPQXSummaryField** field) override;
    HRESULT put_SummaryField(sa::IPQXSummaryField* field) override;

private:
    friend com::ClassAccess;
    CubeMeasure() = default;
    ~CubeMeasure() override = default;

    com::ModuleLock moduleLock_{reportServerModule()};
    mutable std::mutex mutex_;
    std::u16string name_;
    com::ComPtr<sa::IPQXSummaryField> summaryField_;
};

}  // namespace platform::reportserver
