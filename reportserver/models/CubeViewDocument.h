// CubeViewDocument: what a cube view shows, as a stand-in: the cube definition and the cube data's
// display settings, both held as given (null until set), for the drill-through to read.
#pragma once

#include <mutex>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/OlapInterfaces.h"

namespace platform::reportserver {

class CubeViewDocument final : public com::ComClass<CubeViewDocument, olap::ICubeViewDocument> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeViewDocument, "CubeViewDocument Class", "ReportServer.CubeViewDocument", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeViewDocument>& dispatchTable();

    HRESULT get_CubeDefinition(cube::ICubeDefinition** definition) override;
    HRESULT put_CubeDefinition(cube::ICubeDefinition* definition) override;
    HRESULT get_CubeData(olap::ICubeData** data) override;
    HRESULT put_CubeData(olap::ICubeData* data) override;

private:
    friend com::ClassAccess;
    CubeViewDocument();
    ~CubeViewDocument() override;

    com::ModuleLock moduleLock_;
    std::mutex mutex_;
    com::ComPtr<cube::ICubeDefinition> definition_;
    com::ComPtr<olap::ICubeData> data_;
};

}  // namespace platform::reportserver
