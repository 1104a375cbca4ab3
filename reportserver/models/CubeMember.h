// CubeMember: one member of a cube dimension, as a stand-in: its dimension's name and its path from
// the top of the hierarchy, each position a key (the value the records hold) and a caption (the
// text the cube view shows).
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComVariant.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/OlapInterfaces.h"

namespace platform::reportserver {

class CubeMember final : public com::ComClass<CubeMember, olap::ICubeMember> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeMember, "CubeMember Class", "ReportServer.CubeMember", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeMember>& dispatchTable();

    HRESULT get_DimensionName(BSTR* name) override;
    HRESULT put_DimensionName(BSTR name) override;
    HRESULT get_Depth(LONG* depth) override;
    HRESULT get_Value(LONG position, LONG kind, VARIANT* value) override;
    // A by-reference value is kept as the value it points at.
    HRESULT AddPosition(VARIANT key, VARIANT caption) override;

private:
    friend com::ClassAccess;
    CubeMember();
    ~CubeMember() override;

    struct Position {
        com::ComVariant key;
        com::ComVariant caption;
    };

    com::ModuleLock moduleLock_;
    std::mutex mutex_;
    std::u16string dimensionName_;
    std::vector<Position> path_;
};

}  // namespace platform::reportserver
