// ModelObject: the frame every stand-in of the report server's model objects stands on. A class
// keeps its content in one copyable State value and gets, written once here, what each model
// interface opens with (Clone, CopyTo, Equals), its one-line Text, XML persistence (ISPersistXml
// under the class name "ReportServer.<Class>", its ProgID), the module lock and a mutex guarding
// the state.
//
//     struct PointState {                       // the content, a value
//         LONG x = 0;
//         HRESULT detach(bool deep);             // after a copy: clone nested objects when deep
//         HRESULT equals(const PointState& other, bool& equal) const;
//         std::u16string text() const;
//         void save(IXmlDomElement* element, const _xml_util::XmlContext& context) const;  // raise on failure
//         void load(IXmlDomElement* element, const _xml_util::XmlContext& context);
//     };
//     class Point final : public ModelObject<Point, IPoint, PointState> {
//     public:
//         static constexpr com::ClassRegistration registration{CLSID_Point, "Point Class", "ReportServer.Point",
//                                                             {}, "Both", {}, {}};
//         static const com::DispatchTable<Point>& dispatchTable();
//         HRESULT get_X(LONG* x) override { return readValue(&PointState::x, x); }
//         HRESULT put_X(LONG x) override { return writeValue(&PointState::x, x); }
//     private:
//         friend com::ClassAccess;
//         Point() = default;
//     };
//
// No operation holds two objects' locks, nor its own while it calls another object: the state is
// copied out under the lock and compared, cloned or described after it is released, so two threads
// comparing two objects against each other cannot deadlock, and an object compared with one that
// holds it cannot either.
#pragma once

#include <algorithm>
#include <concepts>
#include <iterator>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Hresult.h"
#include "platform/com/PersistXml.h"
#include "platform/com/ServerModule.h"
#include "platform/com/TaskMemory.h"
#include "platform/com/XmlDom.h"
#include "reportserver/ReportServerModule.h"
#include "reportserver/models/PlainValue.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/xml_util.h"

namespace platform::reportserver {

template <typename State>
concept ModelState = std::copyable<State> && std::default_initializable<State> &&
    requires(State& state, const State& other, bool deep, bool& equal, IXmlDomElement* element,
             const _xml_util::XmlContext& context)
{
    other.save(element, context);
    state.load(element, context);
    {
        state.detach(deep)
        } -> std::same_as<HRESULT>;
    {
        other.equals(other, equal)
        } -> std::same_as<HRESULT>;
    {
        other.text()
        } -> std::same_as<std::u16string>;
};

namespace detail {

// The interface Clone hands out: the one the model interface's Clone slot hands out (the interface
// itself, or the one it extends and inherits the slot from), or the one it names as `Cloned`.
template <typename Slot>
struct CloneResult;
template <typename Owner, typename Result>
struct CloneResult<HRESULT (Owner::*)(VARIANT_BOOL, Result**)> {
    using type = Result;
};
template <typename Interface>
struct ClonedInterface {
    using type = typename CloneResult<decltype(&Interface::Clone)>::type;
};
template <typename Interface>
requires requires
{
    typename Interface::Cloned;
}
struct ClonedInterface<Interface> {
    using type = typename Interface::Cloned;
};

// The interface CopyTo and Equals take, read off the model interface's CopyTo slot: its own, or,
// for an interface that extends another without slots of its own (a Top N sort, the options of a
// date grouping), the one it inherits them from.
template <typename Slot>
struct SlotOperand;
template <typename Owner, typename Operand>
struct SlotOperand<HRESULT (Owner::*)(Operand*, VARIANT_BOOL)> {
    using type = Operand;
};
template <typename Interface>
using ComparedInterface = typename SlotOperand<decltype(&Interface::CopyTo)>::type;

// Set by Clone around the making of its new object and taken by that object's constructor (so
// objects the new one makes in its finalConstruct do not see it): the copy replaces the new
// object's whole content at once, so the default nested objects a class makes would be made only
// to be released.
inline thread_local bool makingCloneTarget = false;

}  // namespace detail

// A copy of a text as a new BSTR for an out-parameter.
HRESULT copyText(std::u16string_view text, BSTR* out) noexcept;
// A whole number in decimal, for the objects' texts.
std::u16string numberText(long long number);
// A text property read back from the child element of that name (empty when missing).
std::u16string readStringElement(IXmlDomElement* parent, std::u16string_view name);
// Puts every stand-in's class name on the XML object factory's list, once, so that a collection
// or a caller in this library can read back the objects its elements name.
void registerModelXmlClasses() noexcept;
// The elements of one name directly under parent, in document order.
std::vector<platform::com::ComPtr<IXmlDomElement>> childElements(IXmlDomElement* parent, std::u16string_view name);

template <typename Derived, typename Interface, ModelState State, typename... Others>
class ModelObject : public com::ComClass<Derived, Interface, ISPersistXml, Others...> {
public:
    using Cloned = typename detail::ClonedInterface<Interface>::type;
    using Compared = detail::ComparedInterface<Interface>;

    // A new object of this class with this one's content; deep clones the nested objects as well,
    // shallow shares them.
    HRESULT Clone(VARIANT_BOOL deep, Cloned** clone) override
    {
        if (clone == nullptr) {
            return E_POINTER;
        }
        *clone = nullptr;
        com::ComPtr<Cloned> made;
        detail::makingCloneTarget = true;
        HRESULT hr = Derived::Create(nullptr, com::iidOf<Cloned>(), made.putVoid());
        detail::makingCloneTarget = false;  // when the making failed before the constructor ran
        if (FAILED(hr)) {
            return hr;
        }
        Derived* target = dynamic_cast<Derived*>(made.get());
        if (target == nullptr) {
            return E_UNEXPECTED;
        }
        hr = copyInto(*target, deep != VARIANT_FALSE);
        if (FAILED(hr)) {
            return hr;
        }
        return made.copyTo(clone);
    }

    // Replaces the target's content with this one's; the target stays the object it was, so
    // whoever holds it sees the new content. Copying onto itself changes nothing.
    HRESULT CopyTo(Compared* target, VARIANT_BOOL deep) override
    {
        Derived* other = nullptr;
        if (HRESULT hr = ownClass(target, other); FAILED(hr)) {
            return hr;
        }
        if (other == static_cast<Derived*>(this)) {
            return S_OK;
        }
        return copyInto(*other, deep != VARIANT_FALSE);
    }

    // Equal content; an object equals itself without being read, and one of another class (a Top N
    // sort beside a plain sort, another implementation of the interface) is not equal. A compare
    // that fails leaves false.
    HRESULT Equals(Compared* other, VARIANT_BOOL* equal) override
    {
        if (equal == nullptr) {
            return E_POINTER;
        }
        *equal = VARIANT_FALSE;
        Derived* target = nullptr;
        if (HRESULT hr = ownClass(other, target); FAILED(hr)) {
            return hr == E_NOINTERFACE ? S_OK : hr;
        }
        if (target == static_cast<Derived*>(this)) {
            *equal = VARIANT_TRUE;
            return S_OK;
        }
        try {
            const State mine = snapshot();
            const State theirs = target->snapshot();
            bool same = false;
            if (HRESULT hr = mine.equals(theirs, same); FAILED(hr)) {
                return hr;
            }
            *equal = same ? VARIANT_TRUE : VARIANT_FALSE;
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // One line saying what the object holds, for tests, logs and messages.
    HRESULT get_Text(BSTR* text) override
    {
        if (text == nullptr) {
            return E_POINTER;
        }
        *text = nullptr;
        try {
            return copyText(snapshot().text(), text);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // ISPersistXml
    HRESULT GetInterfaceIDs(ULONG* count, IID** iids) override
    {
        if (count == nullptr || iids == nullptr) {
            return E_POINTER;
        }
        const IID answered[] = {com::iidOf<Interface>(), IID_IDispatch, ISPersistXml::iid, IID_ISupportErrorInfo};
        *count = 0;
        *iids = static_cast<IID*>(CoTaskMemAlloc(sizeof answered));
        if (*iids == nullptr) {
            return E_OUTOFMEMORY;
        }
        std::copy(std::begin(answered), std::end(answered), *iids);
        *count = static_cast<ULONG>(std::size(answered));
        return S_OK;
    }
    // The ProgID, which the XML object factory resolves.
    HRESULT GetXmlClassName(BSTR* className) override
    {
        const std::string_view progId = Derived::registration.progId;
        return copyText(std::u16string(progId.begin(), progId.end()), className);
    }
    HRESULT SaveXml(IXmlDomNode* node, LONG, IUnknown* options) override
    {
        return xmlFrame([&] {
            const _xml_util::XmlContext context(options);
            const com::ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            _xml_util::savePreamble(element.get(), context);
            snapshot().save(element.get(), context);
        });
    }
    // The content read replaces this object's whole, or nothing changes when the read fails.
    HRESULT LoadXml(IXmlDomNode* node, IUnknown* options) override
    {
        registerModelXmlClasses();
        return xmlFrame([&] {
            const _xml_util::XmlContext context(options);
            const com::ComPtr<IXmlDomElement> element = _xml_util::elementOf(node);
            if (!element) {
                throw _com_error(E_INVALIDARG);
            }
            State content;
            content.load(element.get(), context);
            replace(content);
        });
    }
    HRESULT GetXmlFlag(LONG* flag) override
    {
        if (flag != nullptr) {
            *flag = 1;
        }
        return S_OK;
    }

protected:
    ModelObject() : moduleLock_(reportServerModule()), cloneTarget_(std::exchange(detail::makingCloneTarget, false)) {}
    ~ModelObject() override = default;

    // A dispatch table: what every model object opens with (Clone 1001, CopyTo 1002, Equals 1003,
    // Text 1004), then the class's own lines.
    template <typename... Lines>
    static com::DispatchTable<Derived> modelTable(const Lines&... own)
    {
        return com::DispatchTable<Derived>{com::method(u"Clone", 1001, &Derived::Clone, com::deepDefault),
                                           com::method(u"CopyTo", 1002, &Derived::CopyTo, com::deepDefault),
                                           com::method(u"Equals", 1003, &Derived::Equals, com::boolValue),
                                           com::property(u"Text", 1004, &Derived::get_Text), own...};
    }

    // The new object of a Clone, whose content the copy replaces right after it is made: a class
    // that makes default nested objects in its finalConstruct skips them for it.
    bool isCloneTarget() const noexcept { return cloneTarget_; }

    // Runs f on the state under the lock; f must not call other objects.
    template <typename F>
    decltype(auto) locked(F&& f) const
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(state_);
    }
    template <typename F>
    decltype(auto) locked(F&& f)
    {
        std::lock_guard lock(mutex_);
        return std::forward<F>(f)(state_);
    }

    State snapshot() const
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

    template <typename T>
    HRESULT readValue(T State::*field, T* out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = locked([&](const State& state) { return state.*field; });
        return S_OK;
    }
    template <typename T>
    HRESULT writeValue(T State::*field, T value)
    {
        locked([&](State& state) { state.*field = std::move(value); });
        return S_OK;
    }
    HRESULT readText(std::u16string State::*field, BSTR* out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        *out = nullptr;
        try {
            return copyText(locked([&](const State& state) { return state.*field; }), out);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    HRESULT writeText(std::u16string State::*field, BSTR text)
    {
        try {
            std::u16string copy(com::bstrView(text));
            locked([&](State& state) { (state.*field).swap(copy); });
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // A value the state holds, copied out for the caller to clear.
    HRESULT readVariant(com::ComVariant State::*field, VARIANT* out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        VariantInit(out);
        return locked([&](const State& state) { return VariantCopy(out, &(state.*field).get()); });
    }
    // Holds a copy of a plain value (no object, array or reference: E_INVALIDARG); the value held
    // before is cleared after the lock.
    HRESULT writePlainValue(com::ComVariant State::*field, const VARIANT& value)
    {
        if (!isPlainValue(value)) {
            return E_INVALIDARG;
        }
        try {
            com::ComVariant copy;
            if (HRESULT hr = copy.copyFrom(value); FAILED(hr)) {
                return hr;
            }
            locked([&](State& state) { std::swap(state.*field, copy); });
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    // An object the state holds, handed out with a reference for the caller (null when none).
    template <typename I>
    HRESULT readObject(com::ComPtr<I> State::*field, I** out) const
    {
        if (out == nullptr) {
            return E_POINTER;
        }
        return locked([&](const State& state) { return (state.*field).copyTo(out); });
    }
    // Holds the object given itself (null for none); the one held before is released after the
    // lock, since its release may run anything.
    template <typename I>
    HRESULT writeObject(com::ComPtr<I> State::*field, I* object)
    {
        com::ComPtr<I> held(object);
        locked([&](State& state) { (state.*field).swap(held); });
        return S_OK;
    }

private:
    // The XML helpers raise their failures; the error object goes to the caller as the thread's
    // error information.
    template <typename Body>
    static HRESULT xmlFrame(Body&& body) noexcept
    {
        try {
            std::forward<Body>(body)();
            return S_OK;
        } catch (const _com_error& error) {
            return sa_error::ErrorToHResult(error);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        } catch (...) {
            return E_UNEXPECTED;
        }
    }

    // Only objects of this very class can be read or filled: the content lives behind the
    // interface. The library is loaded once per process, so the type information compared is its
    // own.
    static HRESULT ownClass(Compared* object, Derived*& found) noexcept
    {
        if (object == nullptr) {
            return E_POINTER;
        }
        found = dynamic_cast<Derived*>(object);
        return found != nullptr ? S_OK : E_NOINTERFACE;
    }

    HRESULT copyInto(Derived& target, bool deep) noexcept
    {
        try {
            State content = snapshot();
            if (HRESULT hr = content.detach(deep); FAILED(hr)) {
                return hr;
            }
            target.replace(content);
            // content now holds the target's old state, released here with no lock held.
            return S_OK;
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }

    void replace(State& content) noexcept
    {
        std::lock_guard lock(mutex_);
        std::swap(state_, content);
    }

    com::ModuleLock moduleLock_;
    bool cloneTarget_;
    mutable std::mutex mutex_;
    State state_;
};

}  // namespace platform::reportserver
