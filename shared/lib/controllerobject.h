// CControllerObject: the frame of a sub-controller, a small COM object that a controller hands out
// for one kind of item and that only forwards to its owner. The owner makes it on first request,
// sets the back pointer and deletes it in its own final release; the sub-controller is never
// deleted by its own Release, because it shares its owner's life:
//
//   AddRef   adds a reference to the owner first (when attached), then counts its own;
//   Release  counts its own down, then releases the owner (when attached) and answers the owner's
//            count. That release may destroy the owner and with it this object, so nothing of this
//            object is read after it.
//
// A client that holds only a sub-controller thus keeps the owner, and the sub-controller, alive.
//
// A facade class derives from ControllerFacade<Owner, Facade, IDual> and writes the members of
// IDual and a dispatch table; CControllerObject<Facade> adds IUnknown on top of it:
//
//     class CWidgetController : public ControllerFacade<COwner, CWidgetController, IPQXWidgetController> {
//     public:
//         static constexpr std::string_view unitName = "widgetcontroller";
//         static const platform::com::DispatchTable<CWidgetController>& dispatchTable();
//         HRESULT Remove(VARIANT widget) override
//         {
//             return ownerFrame([&](COwner& owner) {
//                 owner.RemoveWidget(owner.GetWidgetIndex(widget));
//                 return S_OK;
//             });
//         }
//     };
//     ControllerObjectPtr<CWidgetController> made = makeControllerObject<CWidgetController>(this);
//
// The owner type needs AddRef, Release and get_LocaleID (the language of the facade's errors).
//
// A facade that answers further interfaces defines queryFurther(riid, ppv), which QueryInterface
// asks for every IID it does not know itself (facades without it answer E_NOINTERFACE). Such an
// interface is usually a FacadePart member: its IUnknown is the facade's, so the object keeps one
// identity and one count.
#pragma once

#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <source_location>
#include <string_view>
#include <utility>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchImpl.h"
#include "platform/com/Hresult.h"
#include "platform/com/Locale.h"
#include "platform/com/SupportErrorInfo.h"
#include "shared/lib/log_sa_error.h"
#include "shared/lib/sa_error.h"

namespace tolvark {

// The language of a detached facade's errors: the owner's is out of reach.
inline constexpr LCID detachedLocaleId = 0x400;

template <typename OwnerType, typename Derived, typename Dual>
class ControllerFacade : public platform::com::DispatchImpl<Derived, Dual>,
                         public platform::com::SupportErrorInfo<Dual> {
public:
    using Owner = OwnerType;
    using Interface = Dual;

    ControllerFacade(const ControllerFacade&) = delete;
    ControllerFacade& operator=(const ControllerFacade&) = delete;

    // Set by the owner right after it made the object; null detaches it.
    void setOwner(Owner* owner) noexcept { owner_.store(owner, std::memory_order_release); }
    Owner* owner() const noexcept { return owner_.load(std::memory_order_acquire); }

protected:
    ControllerFacade() = default;
    virtual ~ControllerFacade() = default;

    // The frame of every member: E_UNEXPECTED when detached; otherwise body(owner) runs with its
    // failures logged and turned into the HRESULT and the thread's error information.
    template <typename Body>
    HRESULT ownerFrame(Body&& body, std::source_location where = std::source_location::current()) noexcept
    {
        Owner* const held = owner();
        if (held == nullptr) {
            return detached(where);
        }
        try {
            return std::forward<Body>(body)(*held);
        } catch (const _com_error& error) {
            return boundary(error, where);
        } catch (const std::bad_alloc&) {
            return boundary(_com_error(E_OUTOFMEMORY), where);
        } catch (...) {
            return boundary(_com_error(E_UNEXPECTED), where);
        }
    }

    // A null argument or out-pointer: E_POINTER in the owner's language, without an exception.
    // Detached, the frame's E_UNEXPECTED comes first.
    template <typename T>
    HRESULT checkPointer(const T* pointer, std::source_location where = std::source_location::current()) const noexcept
    {
        if (owner() == nullptr) {
            return detached(where);
        }
        return pointer != nullptr ? S_OK : reportError(E_POINTER, where);
    }

    HRESULT reportError(HRESULT hr, std::source_location where = std::source_location::current()) const noexcept
    {
        return sa_error::ReportError(LANGIDFROMLCID(ownerLocale()), hr, Derived::unitName, where);
    }

private:
    LCID ownerLocale() const noexcept
    {
        LONG locale = static_cast<LONG>(detachedLocaleId);
        if (Owner* const held = owner(); held != nullptr) {
            held->get_LocaleID(&locale);
        }
        return static_cast<LCID>(locale);
    }
    HRESULT detached(const std::source_location& where) const noexcept
    {
        return sa_error::ReportError(LANGIDFROMLCID(detachedLocaleId), E_UNEXPECTED, Derived::unitName, where);
    }
    HRESULT boundary(const _com_error& error, const std::source_location& where) const noexcept
    {
        log_sa_error::WriteLogRecord(nullptr, error, Derived::unitName, where);
        return sa_error::ErrorToHResult(error);
    }

    std::atomic<Owner*> owner_{nullptr};
};

// A further interface I of a facade, as a member object of it: its IUnknown is the facade's (a
// query through it answers what the facade answers, its references are the facade's), so that a
// client sees one object.
template <typename I>
class FacadePart : public I {
public:
    explicit FacadePart(IUnknown& facade) noexcept : facade_(facade) {}
    FacadePart(const FacadePart&) = delete;
    FacadePart& operator=(const FacadePart&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override { return facade_.QueryInterface(riid, ppv); }
    ULONG AddRef() override { return facade_.AddRef(); }
    ULONG Release() override { return facade_.Release(); }

    // For the facade's queryFurther: this part, with a reference added.
    HRESULT handOut(void** ppv) noexcept
    {
        *ppv = static_cast<I*>(this);
        AddRef();
        return S_OK;
    }

protected:
    ~FacadePart() = default;

private:
    IUnknown& facade_;
};

// T is a facade class (a ControllerFacade). Made by makeControllerObject; deleted only through
// ControllerObjectPtr, which its owner holds.
template <typename T>
class CControllerObject final : public T {
public:
    using typename T::Interface;
    using typename T::Owner;

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == platform::com::iidOf<Interface>()) {
            *ppv = static_cast<Interface*>(this);
        } else if (riid == IID_ISupportErrorInfo) {
            *ppv = static_cast<ISupportErrorInfo*>(this);
        } else if constexpr (requires { this->queryFurther(riid, ppv); }) {
            return this->queryFurther(riid, ppv);  // adds the reference itself
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        if (Owner* const held = this->owner(); held != nullptr) {
            held->AddRef();
        }
        // Relaxed: the count decides nothing here, the owner's count decides the object's life.
        return count_.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    ULONG Release() override
    {
        Owner* const held = this->owner();
        const ULONG own = count_.fetch_sub(1, std::memory_order_relaxed) - 1;
        if (held == nullptr) {
            return own;
        }
        return held->Release();  // may destroy this object: the last thing it does
    }

    // The dual interface, for a getter to hand out (the caller adds the reference).
    Interface* dual() noexcept { return static_cast<Interface*>(this); }
    // The object's own references, for tests of the shared counting.
    ULONG ownCount() const noexcept { return count_.load(std::memory_order_relaxed); }

private:
    template <typename U>
    friend struct ControllerObjectDeleter;
    template <typename U>
    friend class ControllerObjectMaker;

    CControllerObject() = default;
    ~CControllerObject() override = default;

    std::atomic<ULONG> count_{0};
};

template <typename T>
struct ControllerObjectDeleter {
    void operator()(CControllerObject<T>* object) const noexcept
    {
        object->setOwner(nullptr);
        delete object;
    }
};

template <typename T>
using ControllerObjectPtr = std::unique_ptr<CControllerObject<T>, ControllerObjectDeleter<T>>;

template <typename T>
class ControllerObjectMaker {
public:
    static ControllerObjectPtr<T> make(typename T::Owner* owner)
    {
        ControllerObjectPtr<T> made(new CControllerObject<T>());
        made->setOwner(owner);
        return made;
    }
};

// A new sub-controller attached to owner (null: detached). Throws std::bad_alloc.
template <typename T>
ControllerObjectPtr<T> makeControllerObject(typename T::Owner* owner)
{
    return ControllerObjectMaker<T>::make(owner);
}

}  // namespace tolvark
