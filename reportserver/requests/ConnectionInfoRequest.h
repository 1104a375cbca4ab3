// ConnectionInfoRequest: a request carrying connection information, with the alias of its table when it is one table's
// (the alias stays null otherwise).
#pragma once

#include "platform/com/ClassRegistration.h"
#include "reportserver/requests/RequestBase.h"

namespace platform::reportserver {

// Carries a connection information object together with an optional table alias, both stored and
// returned through the argument helpers of RequestBase. The two values are independent: putting
// one neither sets nor clears the other, so a request that is used again keeps its old alias until
// another is put.
class ConnectionInfoRequest final : public RequestBase<ConnectionInfoRequest, ISAConnectionInfoRequest> {
public:
    static constexpr com::ClassRegistration registration{CLSID_ConnectionInfoRequest,
                                                         "ConnectionInfoRequest Class",
                                                         "ReportServer.ConnectionInfoRequest",
                                                         {},
                                                         "Both",
                                                         {},
                                                         {}};

    static const com::DispatchTable<ConnectionInfoRequest>& dispatchTable()
    {
        static const auto table =
            requestTable(com::property(u"TableAlias", 3, &ConnectionInfoRequest::get_TableAlias,
                                       &ConnectionInfoRequest::put_TableAlias),
                         com::property(u"ConnectionInfo", 4, &ConnectionInfoRequest::get_ConnectionInfo,
                                       &ConnectionInfoRequest::put_ConnectionInfo));
        return table;
    }

    HRESULT get_TableAlias(BSTR* alias) override { return readArgument(tableAlias_, alias); }
    // The name given to writeArgument is a separate literal from the one in the dispatch table.
    // The compiler does not tie them together, so a renamed property needs both changed.
    HRESULT put_TableAlias(BSTR alias) override { return writeArgument(u"TableAlias", tableAlias_, alias); }
    HRESULT get_ConnectionInfo(IDispatch** info) override { return readArgument(connectionInfo_, info); }
    HRESULT put_ConnectionInfo(IDispatch* info) override
    {
        return writeArgument(u"ConnectionInfo", connectionInfo_, info);
    }

private:
    friend com::ClassAccess;
    ConnectionInfoRequest() = default;
    ~ConnectionInfoRequest() override = default;

    // Null until an alias is put. By COM convention a null BSTR also reads as an empty string, so
    // code that tells the two cases apart must look at the pointer and not at the length.
    com::ComBstr tableAlias_;
    com::ComPtr<IDispatch> connectionInfo_;
};

}  // namespace platform::reportserver
