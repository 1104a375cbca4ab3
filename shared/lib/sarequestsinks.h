// The bases of the sinks the remote agent reports back to: a result sink takes the result object of
// an asynchronous send, a status sink its progress. A derived class lists itself and supplies the
// handlers (OnResult; OnStatusChanged and OnStatusFailed); the base gives it reference counting,
// IDispatch by name and a lock on the module, so a sink the agent still holds keeps the library
// loaded after the controller that made it is gone. The agent calls a sink on its own threads.
//
//     class CDirectoryResultSink final : public tolvark::SARequestResultSinkBase<CDirectoryResultSink> {
//     public:
//         HRESULT OnResult(IPQXResultInfo* result) override;
//     private:
//         friend platform::com::ClassAccess;
//         CDirectoryResultSink() = default;
//         ~CDirectoryResultSink() override = default;
//     };
#pragma once

#include "platform/com/ComClass.h"
#include "platform/com/DispatchTable.h"
#include "platform/reportserver/RequestInterfaces.h"
#include "shared/lib/rescommodule.h"

namespace tolvark {

inline constexpr DISPID dispIdOnResult = 1;
inline constexpr DISPID dispIdOnStatusChanged = 1;
inline constexpr DISPID dispIdOnStatusFailed = 2;

template <typename Derived, typename... Others>
class SARequestResultSinkBase : public platform::com::ComClass<Derived, ISARequestResultSink, Others...> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        static const platform::com::DispatchTable<Derived> table{
            platform::com::method(u"OnResult", dispIdOnResult, &ISARequestResultSink::OnResult),
        };
        return table;
    }

protected:
    SARequestResultSinkBase() = default;
    ~SARequestResultSinkBase() override = default;

private:
    platform::com::ModuleLock moduleLock_{_Module()};
};

template <typename Derived, typename... Others>
class SARequestStatusSinkBase : public platform::com::ComClass<Derived, ISARequestStatusSink, Others...> {
public:
    static const platform::com::DispatchTable<Derived>& dispatchTable()
    {
        static const platform::com::DispatchTable<Derived> table{
            platform::com::method(u"OnStatusChanged", dispIdOnStatusChanged, &ISARequestStatusSink::OnStatusChanged),
            platform::com::method(u"OnStatusFailed", dispIdOnStatusFailed, &ISARequestStatusSink::OnStatusFailed),
        };
        return table;
    }

protected:
    SARequestStatusSinkBase() = default;
    ~SARequestStatusSinkBase() override = default;

private:
    platform::com::ModuleLock moduleLock_{_Module()};
};

}  // namespace tolvark
