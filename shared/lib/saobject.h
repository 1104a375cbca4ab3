// SAObject: what every object of the controller library shares, and the frames every public method
// runs in. An object holds a lock on the module from construction to destruction, its own
// critical section, its LocaleID (1024 after construction) and the aggregated free-threaded
// marshaler. A method body runs in a frame: an error raised inside is logged and becomes the
// thread's error information and the method's HRESULT, so no exception leaves it.
//
// Two frames, the same boundary:
//   lockFreeFrame(body)  the body runs without the object's lock. Every controller uses it. Its lock
//                        guards only the references it holds, taken for a short copy with
//                        locked(fn), and it is never held while an event fires, the remote agent
//                        works, or another controller or model object is called: any of those may
//                        call back into this object, possibly from another thread, and would
//                        deadlock on a lock held across them. Value objects hold a lock but take
//                        none in their operations; they use this frame too, or no frame where a
//                        setter only stores.
//   frame(body)          the body runs under the object's critical section. For the simple objects
//                        (a probe, a helper) whose methods never call out while they hold it.
//
//     HRESULT CRequestContext::get_Name(BSTR* name)
//     {
//         if (HRESULT hr = checkPointer(name); FAILED(hr)) return hr;   // E_POINTER, published
//         return lockFreeFrame([&] {
//             const ComPtr<IModel> model = locked([&] { return model_; });   // a short copy
//             call([&] { return model->get_Name(name); });                   // a failure is chained here
//             return S_OK;
//         });
//     }
//
// Source locations are the unit name the object was made with ("requestcontext") and the line of
// the call site, taken from std::source_location; never a build path.
#pragma once

#include <atomic>
#include <exception>
#include <source_location>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/com/CriticalSection.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/Hresult.h"
#include "platform/com/Locale.h"
#include "platform/com/ServerModule.h"
#include "shared/lib/sa_error.h"

// An object's LocaleID. It is written under the object's lock (put_LocaleID) but read without it
// wherever an error is raised, on whatever thread the failing call runs: so it is one atomic word.
// Relaxed order is enough, since nothing else is published through it. It copies and converts as
// the LCID it holds, so `locked([&] { return LocaleID; })` and `LocaleID = value` read as before.
class LocaleIdHolder {
public:
    LocaleIdHolder(LCID value = 0x400) noexcept : value_(value) {}
    LocaleIdHolder(const LocaleIdHolder& other) noexcept : value_(other.load()) {}
    LocaleIdHolder& operator=(const LocaleIdHolder& other) noexcept
    {
        value_.store(other.load(), std::memory_order_relaxed);
        return *this;
    }
    LocaleIdHolder& operator=(LCID value) noexcept
    {
        value_.store(value, std::memory_order_relaxed);
        return *this;
    }
    operator LCID() const noexcept { return load(); }
    LCID load() const noexcept { return value_.load(std::memory_order_relaxed); }

private:
    std::atomic<LCID> value_;
};

class SAObject {
public:
    SAObject(const SAObject&) = delete;
    SAObject& operator=(const SAObject&) = delete;

protected:
    explicit SAObject(std::string_view unit) noexcept;
    ~SAObject();

    // The final-construct step: LocaleID 1024, and the marshaler aggregated under the object's
    // controlling unknown; fails with the marshaler's HRESULT.
    HRESULT constructObject(IUnknown* controllingUnknown) noexcept;
    // IID_IMarshal through the marshaler (for the class's queryOther); E_NOINTERFACE otherwise.
    HRESULT queryMarshaler(REFIID riid, void** ppv) noexcept { return marshaler_.query(riid, ppv); }

    LANGID langId() const noexcept { return LANGIDFROMLCID(LocaleID.load()); }
    std::string_view unit() const noexcept { return unit_; }
    platform::com::CriticalSection& criticalSection() noexcept { return section_; }

    // A null out-pointer (or a missing argument) is published without an exception: S_OK when
    // the pointer is there, else E_POINTER with this unit and line as the thread's error.
    template <typename T>
    HRESULT checkPointer(const T* pointer, std::source_location where = std::source_location::current()) const noexcept
    {
        return pointer != nullptr ? S_OK : reportError(E_POINTER, where);
    }
    HRESULT reportError(HRESULT hr, std::source_location where = std::source_location::current()) const noexcept;

    // The body of a method without the object's lock, caught at the boundary.
    template <typename Body>
    HRESULT lockFreeFrame(Body&& body, std::source_location where = std::source_location::current()) noexcept
    {
        try {
            return std::forward<Body>(body)();
        } catch (const _com_error& error) {
            return boundary(error, where);
        } catch (...) {
            return boundary(std::current_exception(), where);
        }
    }

    // The body of a method under the object's critical section, caught at the boundary.
    template <typename Body>
    HRESULT frame(Body&& body, std::source_location where = std::source_location::current()) noexcept
    {
        return lockFreeFrame(
            [&] {
                platform::com::CriticalSectionLock lock(section_);
                return body();
            },
            where);
    }

    // fn() under the object's critical section, for a short read or write of members inside a
    // lock-free frame; its result is returned (a copy, so it outlives the lock).
    template <typename Fn>
    auto locked(Fn&& fn) -> std::invoke_result_t<Fn&>
    {
        platform::com::CriticalSectionLock lock(section_);
        return fn();
    }

    // An outgoing call inside a body: a failure is raised at this location, chained to the error
    // information the call itself left (see sa_error::Call).
    template <typename Call>
    HRESULT call(Call&& outgoing, std::source_location where = std::source_location::current()) const
    {
        return sa_error::Call(unit_, std::forward<Call>(outgoing), where);
    }

    // A rule of the object's own: raises message `messageId` in the object's language.
    [[noreturn]] void raise(HRESULT hr, UINT messageId,
                            std::source_location where = std::source_location::current()) const;

    // The lighter shape of a method that only forwards to an inner object: no exception, no log.
    // A missing inner object is E_UNEXPECTED; a failure of the call is published with the system
    // text of its code in place of the callee's error; a success code is passed on.
    template <typename Call>
    HRESULT forward(const void* inner, Call&& call,
                    std::source_location where = std::source_location::current()) const noexcept
    {
        if (inner == nullptr) {
            return sa_error::ReportError(0x400, E_UNEXPECTED, unit_, where);
        }
        const HRESULT hr = std::forward<Call>(call)();
        return FAILED(hr) ? sa_error::ReportError(langId(), hr, unit_, where) : hr;
    }

    LocaleIdHolder LocaleID{0x400};

private:
    HRESULT boundary(const _com_error& error, const std::source_location& where) const noexcept;
    HRESULT boundary(std::exception_ptr error, const std::source_location& where) const noexcept;

    std::string_view unit_;
    platform::com::ModuleLock moduleLock_;
    platform::com::CriticalSection section_;
    platform::com::AggregatedMarshaler marshaler_;
};
