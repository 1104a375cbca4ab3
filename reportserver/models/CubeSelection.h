// CubeSelection: the members that make one cell of a cube view, as a stand-in: a list of members in
// the order added, read by index from 0.
#pragma once

#include <mutex>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/OlapInterfaces.h"

namespace platform::reportserver {

class CubeSelection final : public com::ComClass<CubeSelection, olap::ICubeSelection> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeSelection, "CubeSelection Class", "ReportServer.CubeSelection", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeSelection>& dispatchTable();

    HRESULT get_Count(LONG* count) override;
    // Index 0 .. Count-1; E_INVALIDARG outside.
    HRESULT get_Member(LONG index, olap::ICubeMember** member) override;
    // Holds the member itself (a later change to it shows in the selection); null: E_POINTER.
    HRESULT Add(olap::ICubeMember* member) override;

private:
    friend com::ClassAccess;
    CubeSelection();
    ~CubeSelection() override;

    com::ModuleLock moduleLock_;
    std::mutex mutex_;
    std::vector<com::ComPtr<olap::ICubeMember>> members_;
};

}  // namespace platform::reportserver
