// RefreshRequest: the request of a refresh of the report's data: how many records the server keeps
// at most (-1: no limit).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

class RefreshRequest final : public RequestBase<RefreshRequest, ISARefreshRequest> {
    using Self = RefreshRequest;

public:
    static constexpr com::ClassRegistration registration{
        CLSID_RefreshRequest, "RefreshRequest Class", "ReportServer.RefreshRequest", {}, "Both", {}, {}};

    static const com::DispatchTable<RefreshRequest>& dispatchTable()
    {
        static const auto table =
            requestTable(com::property(u"MaxNumOfRecords", 3, &Self::get_MaxNumOfRecords, &Self::put_MaxNumOfRecords));
        return table;
    }

    HRESULT get_MaxNumOfRecords(LONG* value) override { return readArgument(maxNumOfRecords_, value); }
    HRESULT put_MaxNumOfRecords(LONG value) override
    {
        return writeArgument(u"MaxNumOfRecords", maxNumOfRecords_, value);
    }

private:
    friend com::ClassAccess;
    RefreshRequest() = default;
    ~RefreshRequest() override = default;

    LONG maxNumOfRecords_ = 0;  // 0 until set, as every request's arguments
};

}  // namespace platform::reportserver
