// RequestBase: the frame every request class of the library stands on. A request carries its
// command number and option (both 0 until set) and typed arguments, each read back by its getter;
// every setter call, the number and option included, goes into the request's log with the value
// given, which ISARequestLog hands to the test agent and the tests.
//
//     class PointRequest final : public RequestBase<PointRequest, ISAPointRequest> {
//     public:
//         static constexpr com::ClassRegistration registration{CLSID_PointRequest, "PointRequest Class",
//                                                             "ReportServer.PointRequest", {}, "Both", {}, {}};
//         static const com::DispatchTable<PointRequest>& dispatchTable()
//         {
//             static const auto table = requestTable(
//                 com::property(u"X", 3, &PointRequest::get_X, &PointRequest::put_X));   // DISPIDs after 1 and 2
//             return table;
//         }
//         HRESULT get_X(LONG* x) override { return readArgument(x_, x); }
//         HRESULT put_X(LONG x) override { return writeArgument(u"X", x_, x); }
//     private:
//         friend com::ClassAccess;
//         PointRequest() = default;
//         ~PointRequest() override = default;
//         LONG x_ = 0;
//     };
//
// An interface argument is held as given, not copied: the action that builds a request passes its
// own deep clone, so a later change by the client cannot reach a stored request. One mutex guards
// the whole request, as the agent may read it on its own thread while the builder still holds it;
// no other object is called under it but for the reference counting of the values kept.
#pragma once

#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/com/Bstr.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/ServerModule.h"
#include "reportserver/ReportServerModule.h"
#include "platform/reportserver/RequestClassInterfaces.h"
#include "reportserver/requests/SetterLog.h"

namespace platform::reportserver {

template <typename Derived, typename Interface>
class RequestBase : public com::ComClass<Derived, Interface, ISARequestLog> {
    static_assert(std::is_base_of_v<ISARequest, Interface>, "a request class's interface extends ISARequest");

public:
    // ISARequest
    HRESULT get_RequestCommandId(LONG* id) override { return readArgument(commandId_, id); }
    HRESULT put_RequestCommandId(LONG id) override { return writeArgument(u"RequestCommandId", commandId_, id); }
    HRESULT get_RequestOption(LONG* option) override { return readArgument(option_, option); }
    HRESULT put_RequestOption(LONG option) override { return writeArgument(u"RequestOption", option_, option); }

    // ISARequestLog
    HRESULT get_ClassName(BSTR* name) override { return copyClassName(Derived::registration.progId, name); }
    HRESULT get_SetterCount(LONG* count) override { return log_.count(count); }
    HRESULT GetSetter(LONG index, BSTR* name, VARIANT* value) override { return log_.entry(index, name, value); }

protected:
    RequestBase() : moduleLock_(reportServerModule()) {}
    ~RequestBase() override = default;

    // The class's dispatch table: RequestCommandId (1) and RequestOption (2), then the lines of the
    // class's own properties, numbered on from 3 in the order of its interface.
    template <typename... Lines>
    static com::DispatchTable<Derived> requestTable(const Lines&... lines)
    {
        return com::DispatchTable<Derived>(
            com::property(u"RequestCommandId", 1, &RequestBase::get_RequestCommandId,
                          &RequestBase::put_RequestCommandId),
            com::property(u"RequestOption", 2, &RequestBase::get_RequestOption, &RequestBase::put_RequestOption),
            lines...);
    }

    // Numbers and flags.
    template <typename T>
    requires(std::is_same_v<T, LONG> || std::is_same_v<T, VARIANT_BOOL>) HRESULT readArgument(const T& field, T* out)
    const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(log_.mutex());
        *out = field;
        return S_OK;
    }
    HRESULT writeArgument(std::u16string_view name, LONG& field, LONG value)
    {
        return record(
            name, [&] { return loggedNumber(value); }, [&] { field = value; });
    }
    HRESULT writeArgument(std::u16string_view name, VARIANT_BOOL& field, VARIANT_BOOL value)
    {
        return record(
            name, [&] { return loggedFlag(value); }, [&] { field = value; });
    }

    // Texts: a null text stays null, so "not set" reads back as such.
    HRESULT readArgument(const com::ComBstr& field, BSTR* out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(log_.mutex());
        *out = nullptr;
        if (field.isNull()) {
            return S_OK;
        }
        *out = field.copy();
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT writeArgument(std::u16string_view name, com::ComBstr& field, BSTR value)
    {
        com::ComBstr copy;
        if (value != nullptr) {
            copy.attach(SysAllocStringLen(value, SysStringLen(value)));
            if (copy.isNull()) {
                return E_OUTOFMEMORY;
            }
        }
        // The old text is freed after the lock is released, with `copy`.
        return record(
            name, [&] { return loggedText(value); }, [&] { std::swap(field, copy); });
    }

    // Interfaces, held as given.
    template <typename I>
    HRESULT readArgument(const com::ComPtr<I>& field, I** out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(log_.mutex());
        return field.copyTo(out);
    }
    template <typename I>
    HRESULT writeArgument(std::u16string_view name, com::ComPtr<I>& field, I* value)
    {
        com::ComPtr<I> held(value);
        // The old object is released after the lock, with `held`: its last release may run any code.
        return record(
            name, [&] { return loggedObject(value); }, [&] { field.swap(held); });
    }

private:
    // Logs the call and assigns under the lock, both or neither: the log entry is made first, and
    // the assignment cannot fail.
    template <typename MakeLogged, typename Assign>
    HRESULT record(std::u16string_view name, MakeLogged&& makeLogged, Assign&& assign) noexcept
    {
        try {
            com::ComVariant logged = std::forward<MakeLogged>(makeLogged)();
            std::lock_guard lock(log_.mutex());
            log_.append(name, std::move(logged));
            std::forward<Assign>(assign)();
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    com::ModuleLock moduleLock_;
    SetterLog log_;
    LONG commandId_ = 0;
    LONG option_ = 0;
};

}  // namespace platform::reportserver
