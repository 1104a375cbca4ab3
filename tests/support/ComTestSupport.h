// Helpers for tests of component classes: making and querying objects, owning VARIANTs from plain
// values, a recording event sink with a scripted veto, connecting it, calling members by name
// through IDispatch, and the dispatch-table check as one line.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/Dispatch.h"
#include "platform/com/DispatchTable.h"
#include "platform/com/Interfaces.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Variant.h"

namespace testsupport {

using platform::com::ComPtr;
using platform::com::ComVariant;

// A new object of Class, asked for interface I (Class::Create with no outer); empty on failure,
// which the test also reports.
template <typename Class, typename I = IUnknown, typename... Args>
ComPtr<I> makeObject(Args&&... args)
{
    ComPtr<I> object;
    const HRESULT hr = Class::Create(nullptr, platform::com::iidOf<I>(), object.putVoid(), std::forward<Args>(args)...);
    EXPECT_EQ(hr, S_OK) << "creating the object";
    return object;
}

// The object's interface I (by its IID, or the one given); empty when it has none.
template <typename I, typename T>
ComPtr<I> query(const ComPtr<T>& object, REFIID iid = platform::com::iidOf<I>())
{
    return object.template as<I>(iid);
}
template <typename I>
ComPtr<I> query(IUnknown* object, REFIID iid = platform::com::iidOf<I>())
{
    return ComPtr<IUnknown>(object).as<I>(iid);
}

// Owning VARIANTs from values.
ComVariant variantOf(LONG value);
ComVariant variantOf(short value);
ComVariant variantOf(double value);
ComVariant variantOf(std::u16string_view text);
ComVariant variantOf(const char16_t* text);
ComVariant boolVariant(bool value);
// VT_DISPATCH when the object answers IDispatch, else VT_UNKNOWN; a reference is taken.
ComVariant variantOf(IUnknown* object);
// By-reference arguments for out-parameters: the VARIANT points at the caller's storage.
ComVariant byRef(LONG& value);
ComVariant byRef(VARIANT& value);
ComVariant byRef(BSTR& value);

// One Invoke a sink received: its DISPID and its arguments in natural order, each copied when the
// call arrived (a by-reference argument as the value it pointed at then).
struct SinkCall {
    DISPID dispId;
    std::vector<ComVariant> args;
};

// An event sink answering IUnknown, IDispatch and one event IID, which records every Invoke.
class RecordingSink final : public platform::com::ComObject<RecordingSink, IDispatch> {
public:
    // Made through makeSink.
    explicit RecordingSink(const IID& events) : events_(events) {}

    // For dispId, writes code into the by-reference ErrorCode (the next-to-last argument) and the
    // error object (VT_UNKNOWN, may be null) into ErrorInfo (the last).
    void vetoOn(DISPID dispId, LONG code, IUnknown* errorObject = nullptr);
    // Runs inside each Invoke, after the call is recorded (to unadvise, call back, ...).
    void onInvoke(std::function<void(RecordingSink&, const SinkCall&)> callback);

    std::vector<SinkCall> calls() const;
    std::size_t callCount() const;

    HRESULT GetTypeInfoCount(UINT* count) override;
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo) override;
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT Invoke(DISPID dispId, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* excepInfo, UINT* argErr) override;

private:
    ~RecordingSink() override = default;
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override;

    const IID events_;
    mutable std::mutex mutex_;
    std::vector<SinkCall> calls_;
    struct Veto {
        DISPID dispId;
        LONG code;
        ComPtr<IUnknown> errorObject;
    };
    std::vector<Veto> vetoes_;
    std::function<void(RecordingSink&, const SinkCall&)> callback_;
};

// A new sink for the event interface; the test holds it through the returned pointer.
ComPtr<RecordingSink> makeSink(const IID& events);

// Connects sink to the source's connection point for events; the cookie, 0 (and a test failure)
// when that fails.
DWORD advise(IUnknown* source, const IID& events, IUnknown* sink);
HRESULT unadvise(IUnknown* source, const IID& events, DWORD cookie);

// Calls member `name` through IDispatch (GetIDsOfNames, then Invoke) with args in natural order;
// the result, when asked for, lands in *result. A property put passes the value as the last argument.
HRESULT callByName(IUnknown* object, std::u16string_view name, WORD flags, std::initializer_list<ComVariant> args = {},
                   ComVariant* result = nullptr);

// The dispatch table's own check; a failure lists each problem.
void expectSoundTable(const platform::com::DispatchTableBase& table);

// The units on the manager's undo stack (or its redo stack).
std::size_t unitsOn(IOleUndoManager& manager, bool undoStack = true);

}  // namespace testsupport
