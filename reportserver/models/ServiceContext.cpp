// ServiceContext: two properties under one mutex.
#include "reportserver/models/ServiceContext.h"

#include <utility>

#include "reportserver/ReportServerModule.h"

namespace platform::reportserver {

// Stores an agent object and a locale number, guarding both with one mutex, and publishes them as
// read-write properties. The constructor takes a lock on the server module that lasts as long as
// the object. Setting the agent swaps pointers under the mutex and releases the former agent
// afterwards.
ServiceContext::ServiceContext() : moduleLock_(reportServerModule()) {}

const com::DispatchTable<ServiceContext>& ServiceContext::dispatchTable()
{
    static const com::DispatchTable<ServiceContext> table{
        com::property(u"RemoteAgent", 1, &ServiceContext::get_RemoteAgent, &ServiceContext::put_RemoteAgent),
        com::property(u"LocaleID", 2, &ServiceContext::get_LocaleID, &ServiceContext::put_LocaleID),
    };
    return table;
}

HRESULT ServiceContext::get_RemoteAgent(IUnknown** agent)
{
    if (agent == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    // The reference is added while the mutex is held; otherwise a concurrent put could drop the
    // last one first.
    return agent_.copyTo(agent);
}

HRESULT ServiceContext::put_RemoteAgent(IUnknown* agent)
{
    // A null agent is accepted and clears the property.
    com::ComPtr<IUnknown> held(agent);
    {
        std::lock_guard lock(mutex_);
        agent_.swap(held);
    }
    return S_OK;  // the agent held before is released here, after the lock
}

HRESULT ServiceContext::get_LocaleID(LONG* localeId)
{
    if (localeId == nullptr) {
        return E_POINTER;
    }
    std::lock_guard lock(mutex_);
    *localeId = localeId_;
    return S_OK;
}

HRESULT ServiceContext::put_LocaleID(LONG localeId)
{
    std::lock_guard lock(mutex_);
    // The number is stored as given, with no check that it names a locale.
    localeId_ = localeId;
    return S_OK;
}

}  // namespace platform::reportserver
