// CFetchingStatusSinkAdapter: the status sink the remote agent reports a directory fetch's progress
// to, passing each report on to the client's own progress sink. The client speaks
// IPQXFetchingStatusSink, the agent ISARequestStatusSink; the adapter joins the two so the client
// never sees the agent's interface.
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/sarequestsinks.h"
#include "shared/lib/fetchingstatussink.h"

namespace tolvark {

class CFetchingStatusSinkAdapter final : public SARequestStatusSinkBase<CFetchingStatusSinkAdapter> {
public:
    static constexpr std::string_view unitName = "fetchingstatussinkadapter";

    // The agent may report on any thread; each report goes straight on, with no lock taken, so the
    // client's sink must accept calls on the agent's threads. Any status value is passed unchanged.
    HRESULT OnStatusChanged(LONG status, LONG progress, LONG progressMax, BSTR statusText) override;
    HRESULT OnStatusFailed() override;

private:
    friend platform::com::ClassAccess;
    explicit CFetchingStatusSinkAdapter(IPQXFetchingStatusSink* client) noexcept;
    ~CFetchingStatusSinkAdapter() override = default;

    // Set once at creation and never changed, so the reports read it without a lock.
    const platform::com::ComPtr<IPQXFetchingStatusSink> client_;
};

// A new adapter around the client's sink (none is allowed: every report then answers S_OK), handed
// out as the agent's status sink. A failed creation is raised with this unit and line.
platform::com::ComPtr<ISARequestStatusSink> CreateFetchingStatusSinkAdapter(IPQXFetchingStatusSink* sink);

}  // namespace tolvark
