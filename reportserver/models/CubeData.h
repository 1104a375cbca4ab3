// CubeData: how a cube view shows its members, as a stand-in: the option bits that choose a
// member's caption or key, the caption of an "All" member and the quarter and week prefixes.
// A new object shows captions (optionCaption) and has empty texts.
#pragma once

#include <mutex>
#include <string>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/OlapInterfaces.h"

namespace platform::reportserver {

class CubeData final : public com::ComClass<CubeData, olap::ICubeData> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_CubeData, "CubeData Class", "ReportServer.CubeData", {}, "Both", {}, {}};

    static const com::DispatchTable<CubeData>& dispatchTable();

    // Any bits are kept; the drill-through reads those of optionCaption and optionCaptionOrKey.
    HRESULT get_Options(LONG* options) override;
    HRESULT put_Options(LONG options) override;
    HRESULT get_AllCaption(BSTR* caption) override;
    HRESULT put_AllCaption(BSTR caption) override;
    HRESULT get_QuarterPrefix(BSTR* prefix) override;
    HRESULT put_QuarterPrefix(BSTR prefix) override;
    HRESULT get_WeekPrefix(BSTR* prefix) override;
    HRESULT put_WeekPrefix(BSTR prefix) override;

private:
    friend com::ClassAccess;
    CubeData();
    ~CubeData() override;

    com::ModuleLock moduleLock_;
    std::mutex mutex_;
    LONG options_ = olap::optionCaption;
    std::u16string allCaption_;
    std::u16string quarterPrefix_;
    std::u16string weekPrefix_;
};

}  // namespace platform::reportserver
