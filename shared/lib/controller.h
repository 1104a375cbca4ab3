// tolvark::Controller: the class kit (platform/com/ComClass.h) joined with SAObject, so that a
// controller or value object of the library is its dispatch table and its behaviour. It supplies
// the final-construct step (LocaleID 1024, the free-threaded marshaler aggregated under the
// controlling unknown), IMarshal through that marshaler, the module lock, and raiseVeto for a
// before-change event's veto. The class names its source unit in `unitName`. An object that never
// leaves the library (an undo unit) stands on InternalObject below: the same without the marshaler.
//
// Value objects stand on a lighter base (ValueObject below): no operation of theirs takes a lock or
// raises an event, they are made and dropped by the thousand (a deep clone makes one per nested
// object) and seldom marshaled, so they hold the module lock alone and aggregate the free-threaded
// marshaler when IMarshal is first asked for. An object with neither is a plain ComClass.
//
// The pattern every controller follows: methods run in the lock-free frame, the lock is taken only
// for a short copy of members (locked), and events fire with no lock held.
//
//     inline constexpr DISPID dispIdOnRenaming = 1;  // (BSTR newName, LONG* ErrorCode, VARIANT* ErrorInfo)
//     inline constexpr DISPID dispIdOnRenamed = 2;   // (BSTR newName)
//
//     class CNamedController final
//         : public tolvark::Controller<CNamedController, IPQXNamedController, Events<DIID_NamedEvents>> {
//     public:
//         static constexpr std::string_view unitName = "namedcontroller";
//
//         static const DispatchTable<CNamedController>& dispatchTable()
//         {
//             static const DispatchTable<CNamedController> table{
//                 property(u"Name", 1, &CNamedController::get_Name, &CNamedController::put_Name),
//                 // Find(BSTR text, LONG* position /*by reference*/, VARIANT_BOOL wholeWord = true, LONG* count);
//                 // boolAt<2>: wholeWord is a VARIANT_BOOL, which C++ cannot tell from a short
//                 method(u"Find", 2, &CNamedController::Find, defaults<true>, boolAt<2>),
//             };
//             return table;
//         }
//
//         HRESULT get_Name(BSTR* name) override
//         {
//             if (HRESULT hr = checkPointer(name); FAILED(hr)) return hr;
//             return lockFreeFrame([&] {
//                 *name = locked([&] { return name_.copy(); });   // a short copy under the lock
//                 return S_OK;
//             });
//         }
//         HRESULT put_Name(BSTR name) override
//         {
//             return lockFreeFrame([&] {
//                 raiseVeto(fireBefore(dispIdOnRenaming, name));  // a sink's veto becomes our error
//                 locked([&] { name_ = ComBstr(bstrView(name)); });
//                 checkFired(fire(dispIdOnRenamed, name));        // no lock held while sinks run
//                 return S_OK;
//             });
//         }
//         HRESULT Find(BSTR text, LONG* position, VARIANT_BOOL wholeWord, LONG* count) override
//         {
//             if (HRESULT hr = checkPointer(position); FAILED(hr)) return hr;
//             if (HRESULT hr = checkPointer(count); FAILED(hr)) return hr;
//             return lockFreeFrame([&] {
//                 const ComBstr name = locked([&] { return ComBstr(name_.view()); });
//                 ... set *position and *count from name, text and wholeWord ...
//                 return S_OK;
//             });
//         }
//
//     private:
//         friend ClassAccess;
//         CNamedController() = default;
//         ~CNamedController() override = default;
//
//         ComBstr name_;  // guarded by the object's critical section
//     };
#pragma once

#include <source_location>
#include <string_view>

#include "platform/com/ClassRegistration.h"
#include "platform/com/ComClass.h"
#include "platform/com/ComPtr.h"
#include "platform/com/FreeThreadedMarshaler.h"
#include "platform/com/Hresult.h"
#include "platform/com/ServerModule.h"
#include "shared/lib/rescommodule.h"
#include "shared/lib/sa_error.h"
#include "shared/lib/saobject.h"
#include "shared/lib/veto.h"

namespace tolvark {

// The entry of the library's class table for clsid (an empty registration when there is none).
// Defined by the library that links the kit (TolvarkClasses.cpp), as _Module() is.
const platform::com::ClassRegistration& classRegistration(REFCLSID clsid);

// An object that stays inside the library and the agent it drives (an undo unit, an action turned
// round): the class kit and SAObject's frames, lock, LocaleID and module lock, without the
// free-threaded marshaler or aggregation. Nothing outside marshals it, and it is made once per
// change, where a marshaler would double what its making costs. A template of one, so a member of
// SAObject is named `this->checkPointer(...)` inside another template built on it.
template <typename Derived, typename Dual, typename... Parts>
class InternalObject : public platform::com::ComClass<Derived, Dual, Parts...>, public SAObject {
protected:
    InternalObject() : SAObject(Derived::unitName) {}
    ~InternalObject() override = default;
};

template <typename Derived, typename Dual, typename... Parts>
class Controller : public InternalObject<Derived, Dual, Parts...> {
public:
    // Every object of the library may be aggregated; the marshaler then joins the outer object.
    static constexpr bool aggregatable = true;

protected:
    Controller() = default;
    ~Controller() override = default;

    // Raises the veto of a before-change event as this method's error: the sink's code, with its
    // error object (none when it left ErrorInfo empty). Nothing happens without a veto.
    void raiseVeto(const platform::com::VetoResult& veto) const { tolvark::raiseVeto(veto); }
    // An event that could not be raised (out of memory) fails the method.
    void checkFired(HRESULT fired) const
    {
        if (FAILED(fired)) {
            throw _com_error(fired);
        }
    }

private:
    HRESULT finalConstruct() noexcept override { return this->constructObject(this->controllingUnknown()); }
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override { return this->queryMarshaler(riid, ppv); }
};

// A value object: the kit class, the module lock and the marshaler made on first use; its errors
// are reported in the default language (LocaleID 1024) under Derived::unitName.
template <typename Derived, typename Dual, typename... Parts>
class ValueObject : public platform::com::ComClass<Derived, Dual, Parts...> {
public:
    static constexpr bool aggregatable = true;

    // The class's entry of the library's class table, found by Derived::clsid. A class the
    // library does not list (a test's) declares its own.
    static const platform::com::ClassRegistration& classRegistration()
    {
        return tolvark::classRegistration(Derived::clsid);
    }

protected:
    static constexpr LCID LocaleID = 0x400;

    ValueObject() = default;
    ~ValueObject() override = default;

    // A null out-pointer is published without an exception: S_OK when the pointer is there, else
    // E_POINTER with this unit and line as the thread's error.
    template <typename T>
    HRESULT checkPointer(const T* pointer, std::source_location where = std::source_location::current()) const noexcept
    {
        return pointer != nullptr
                   ? S_OK
                   : sa_error::ReportError(LANGIDFROMLCID(LocaleID), E_POINTER, Derived::unitName, where);
    }

private:
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        return marshaler_.query(riid, ppv, this->controllingUnknown());
    }

    platform::com::ModuleLock moduleLock_{_Module()};
    platform::com::AggregatedMarshaler marshaler_;  // aggregated when IMarshal is first asked for
};

}  // namespace tolvark
