// ServiceContext: what a client's session hands the services it starts (a directory manager), as a
// stand-in: the remote agent and the language.
#pragma once

#include <mutex>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "platform/reportserver/models/ConnectionDirectoryInterfaces.h"

namespace platform::reportserver {

class ServiceContext final : public com::ComClass<ServiceContext, ISOrvexServiceContext> {
public:
    static constexpr com::ClassRegistration registration{
        CLSID_ServiceContext, "ServiceContext Class", "ReportServer.ServiceContext", {}, "Both", {}, {}};

    static const com::DispatchTable<ServiceContext>& dispatchTable();

    // The agent as given (null for none).
    HRESULT get_RemoteAgent(IUnknown** agent) override;
    HRESULT put_RemoteAgent(IUnknown* agent) override;
    // 1024 until set.
    HRESULT get_LocaleID(LONG* localeId) override;
    HRESULT put_LocaleID(LONG localeId) override;

private:
    friend com::ClassAccess;
    ServiceContext();
    ~ServiceContext() override = default;

    com::ModuleLock moduleLock_;
    mutable std::mutex mutex_;
    com::ComPtr<IUnknown> agent_;
    LONG localeId_ = 0x400;
};

}  // namespace platform::reportserver
