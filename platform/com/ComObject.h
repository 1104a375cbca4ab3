// ComObject: IUnknown written once for every component class. A class lists its interfaces,
// ComObject<Derived, IFirst, ISecond...> supplies reference counting, QueryInterface over that list
// and aggregation; the non-template work lives in ComObjectBase so each class adds little code.
//
// Interface identifiers: iidOf<I>() names the IID of an interface. By default it reads a static
// member `static constexpr IID iid` of the interface; interfaces declared without one (the base
// interfaces in Interfaces.h) get their own InterfaceId entry below.
//
// Derived interfaces: an interface that extends another names it, `using Base = IPQXExportOptions;`,
// and QueryInterface for the base's IID answers the listed interface's pointer (the chain is
// followed through each Base in turn). So a derived interface is one entry in the list. An interface
// derived from one that names a base must name its own, or it would inherit its parent's.
//
// Construction: ComObject::Create makes the object through ClassAccess, so a class with a private
// constructor and destructor befriends that one struct (`friend platform::com::ClassAccess;`)
// whatever its bases are. A class that befriends its ComObject base directly still works.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "platform/com/ComApi.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Unknown.h"

namespace platform::com {

template <typename Interface>
struct InterfaceId {
    static const IID& get() noexcept { return Interface::iid; }
};
template <>
struct InterfaceId<IUnknown> {
    static const IID& get() noexcept { return IID_IUnknown; }
};
template <>
struct InterfaceId<IClassFactory> {
    static const IID& get() noexcept { return IID_IClassFactory; }
};
template <>
struct InterfaceId<IErrorInfo> {
    static const IID& get() noexcept { return IID_IErrorInfo; }
};
template <>
struct InterfaceId<ICreateErrorInfo> {
    static const IID& get() noexcept { return IID_ICreateErrorInfo; }
};
template <>
struct InterfaceId<ISupportErrorInfo> {
    static const IID& get() noexcept { return IID_ISupportErrorInfo; }
};

template <typename Interface>
const IID& iidOf() noexcept
{
    return InterfaceId<Interface>::get();
}

// The one creator a component class befriends.
struct ClassAccess {
    template <typename Derived, typename... Args>
    static constexpr bool canMake = requires(Args&&... args)
    {
        new Derived(std::forward<Args>(args)...);
    };

    template <typename Derived, typename... Args>
    static Derived* make(Args&&... args)
    {
        return new Derived(std::forward<Args>(args)...);
    }
};

// The reference count, the aggregation state and the non-delegating IUnknown. Objects are destroyed
// through the virtual destructor here, so a derived class may keep its own destructor private.
class PLATFORM_COM_API ComObjectBase {
public:
    ComObjectBase(const ComObjectBase&) = delete;
    ComObjectBase& operator=(const ComObjectBase&) = delete;

    // The IUnknown an aggregating outer object holds: it answers for this object alone and never
    // delegates, so the outer can reach the inner's interfaces and release it.
    IUnknown* innerUnknown() noexcept { return &inner_; }
    // Whether an outer object aggregates this one: its identity is then the outer's.
    bool aggregated() const noexcept { return outer_ != nullptr; }

protected:
    ComObjectBase() = default;
    virtual ~ComObjectBase() = default;

    // The interface pointer for riid from the class's own list, or nullptr.
    virtual void* findInterface(REFIID riid) noexcept = 0;
    // The object's identity when it is not aggregated: its first interface, seen as IUnknown.
    virtual IUnknown* identity() noexcept = 0;
    // Interfaces beyond the list, e.g. those of an object this one aggregates. Must set *ppv.
    virtual HRESULT queryOther(REFIID riid, void** ppv) noexcept;
    // Runs once after construction while Create holds a reference, so it may hand out `this`
    // (to create aggregated inner objects) and report a failure that destroys the object.
    virtual HRESULT finalConstruct() noexcept { return S_OK; }

    // The IUnknown methods as the interfaces see them: forwarded to the outer when aggregated.
    HRESULT delegatingQueryInterface(REFIID riid, void** ppv) noexcept;
    ULONG delegatingAddRef() noexcept;
    ULONG delegatingRelease() noexcept;

    // Set by Create before the first reference is handed out.
    void setOuter(IUnknown* outer) noexcept { outer_ = outer; }
    IUnknown* outer() const noexcept { return outer_; }

    HRESULT innerQueryInterface(REFIID riid, void** ppv) noexcept;
    ULONG innerAddRef() noexcept;
    ULONG innerRelease() noexcept;

    // Builds the object's first reference (the inner unknown) and queries riid from it; a failing
    // finalConstruct or query drops that reference, which destroys the object without a leak.
    static HRESULT finishCreate(ComObjectBase* object, REFIID riid, void** ppv) noexcept;

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(ComObjectBase& owner) : owner_(owner) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override { return owner_.innerQueryInterface(riid, ppv); }
        ULONG AddRef() override { return owner_.innerAddRef(); }
        ULONG Release() override { return owner_.innerRelease(); }

    private:
        ComObjectBase& owner_;
    };

    std::atomic<ULONG> count_{0};
    IUnknown* outer_ = nullptr;  // not counted: the outer owns this object, not the other way round
    InnerUnknown inner_{*this};
};

// Derived lists its interfaces; the first is the identity. Derived may declare
// `static constexpr bool aggregatable = true;` to accept an outer unknown, and its constructor
// must be reachable from ComObject (public, or ComObject a friend).
template <typename Derived, typename First, typename... Rest>
class ComObject : public ComObjectBase, public First, public Rest... {
public:
    static constexpr bool aggregatable = false;

    // Makes a Derived and returns its riid interface. With an outer, the class must be aggregatable
    // and riid must be IID_IUnknown (the outer needs the non-delegating unknown), else
    // CLASS_E_NOAGGREGATION.
    template <typename... Args>
    static HRESULT Create(IUnknown* outer, REFIID riid, void** ppv, Args&&... args) noexcept
    {
        if (ppv == nullptr) {
            return E_POINTER;
        }
        *ppv = nullptr;
        if (outer != nullptr && (!Derived::aggregatable || riid != IID_IUnknown)) {
            return CLASS_E_NOAGGREGATION;
        }
        Derived* object = nullptr;
        try {
            if constexpr (ClassAccess::canMake<Derived, Args...>) {
                object = ClassAccess::make<Derived>(std::forward<Args>(args)...);
            } else {
                object = new Derived(std::forward<Args>(args)...);  // a class that befriends ComObject
            }
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_FAIL;  // no exception leaves a component method
        }
        static_cast<ComObject*>(object)->setOuter(outer);
        return finishCreate(object, riid, ppv);
    }

    HRESULT QueryInterface(REFIID riid, void** ppv) final { return delegatingQueryInterface(riid, ppv); }
    ULONG AddRef() final { return delegatingAddRef(); }
    ULONG Release() final { return delegatingRelease(); }

protected:
    ComObject() = default;
    ~ComObject() override = default;

    // The outer unknown when aggregated, else this object's identity: what a derived class hands
    // out as "itself" (for example as the outer of an object it aggregates).
    IUnknown* controllingUnknown() noexcept { return aggregated() ? outer() : identity(); }

private:
    void* findInterface(REFIID riid) noexcept final
    {
        void* found = match<First, Rest...>(riid);
        if (found == nullptr && riid == IID_IDispatch) {
            // A dual interface is also the object's IDispatch; the first one listed answers.
            found = firstDispatch<First, Rest...>();
        }
        return found;
    }
    template <typename... Interfaces>
    void* firstDispatch() noexcept
    {
        void* found = nullptr;
        static_cast<void>((((found = asDispatch<Interfaces>()) != nullptr) || ...));
        return found;
    }
    template <typename Interface>
    void* asDispatch() noexcept
    {
        if constexpr (std::is_base_of_v<IDispatch, Interface>) {
            return static_cast<IDispatch*>(static_cast<Interface*>(this));
        } else {
            return nullptr;
        }
    }
    template <typename... Interfaces>
    void* match(REFIID riid) noexcept
    {
        void* found = nullptr;
        // Stops at the first interface whose IID (or a base's) matches, so a repeated IID answers the
        // first.
        static_cast<void>((((found = matchOne<Interfaces>(riid)) != nullptr) || ...));
        return found;
    }
    template <typename Interface>
    void* matchOne(REFIID riid) noexcept
    {
        if (riid == iidOf<Interface>()) {
            return static_cast<Interface*>(this);
        }
        if constexpr (requires { typename Interface::Base; }) {
            return matchBase<Interface, typename Interface::Base>(riid);
        } else {
            return nullptr;
        }
    }
    // The base's pointer is the listed interface's own (single inheritance), seen as the base.
    template <typename Interface, typename Base>
    void* matchBase(REFIID riid) noexcept
    {
        static_assert(std::is_base_of_v<Base, Interface>, "an interface's Base must be one of its base classes");
        if (riid == iidOf<Base>()) {
            return static_cast<Base*>(static_cast<Interface*>(this));
        }
        if constexpr (requires { typename Base::Base; }) {
            if constexpr (!std::is_same_v<typename Base::Base, Base>) {
                return matchBase<Interface, typename Base::Base>(riid);
            }
        }
        return nullptr;
    }
    IUnknown* identity() noexcept final { return static_cast<First*>(this); }
};

}  // namespace platform::com
