// The component-test helpers: VARIANT builders, the recording sink, connections and late-bound calls.
#include "tests/support/ComTestSupport.h"

#include <algorithm>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ConnectionPoint.h"
#include "platform/com/DispatchCall.h"

namespace testsupport {

namespace {

// Takes over what the raw VARIANT holds without adding a reference, so a caller must already own
// the string or object it put there and must not clear the raw one afterwards.
ComVariant adopt(VARIANT& value)
{
    ComVariant owned;
    owned.attach(&value);
    return owned;
}

}  // namespace

ComVariant variantOf(LONG value)
{
    // Brace initialisation refuses a narrowing conversion, so this stops compiling if LONG is ever
    // wider than 32 bits.
    return ComVariant(std::int32_t{value});
}

ComVariant variantOf(short value)
{
    // Tagged by hand, so the argument arrives as VT_I2 and does not take the 32-bit route of the
    // LONG overload.
    VARIANT raw;
    VariantInit(&raw);
    raw.vt = VT_I2;
    raw.iVal = value;
    return adopt(raw);
}

ComVariant variantOf(double value)
{
    return ComVariant(value);
}

ComVariant variantOf(std::u16string_view text)
{
    return ComVariant(text);
}

ComVariant variantOf(const char16_t* text)
{
    // The text must be non-null and zero-terminated, since the view measures its length by looking
    // for the terminator.
    return ComVariant(std::u16string_view(text));
}

ComVariant boolVariant(bool value)
{
    return ComVariant(value);
}

ComVariant variantOf(IUnknown* object)
{
    VARIANT raw;
    VariantInit(&raw);
    ComPtr<IDispatch> dispatch;
    // Both branches end up owning exactly one reference: QueryInterface supplies it here and
    // detach passes it on, while the other branch calls AddRef itself. A null object becomes
    // VT_UNKNOWN holding a null pointer.
    if (object != nullptr && SUCCEEDED(object->QueryInterface(IID_IDispatch, dispatch.putVoid())) && dispatch) {
        raw.vt = VT_DISPATCH;
        raw.pdispVal = dispatch.detach();
    } else {
        raw.vt = VT_UNKNOWN;
        raw.punkVal = object;
        if (object != nullptr) {
            object->AddRef();
        }
    }
    return adopt(raw);
}

ComVariant byRef(LONG& value)
{
    // Only the address is stored, so the caller's variable must outlive the returned VARIANT.
    // Clearing a by-reference VARIANT leaves the variable untouched.
    VARIANT raw = platform::com::byReference(&value);
    return adopt(raw);
}

ComVariant byRef(VARIANT& value)
{
    VARIANT raw = platform::com::byReference(&value);
    return adopt(raw);
}

ComVariant byRef(BSTR& value)
{
    VARIANT raw = platform::com::byReference(&value);
    return adopt(raw);
}

void RecordingSink::vetoOn(DISPID dispId, LONG code, IUnknown* errorObject)
{
    std::lock_guard lock(mutex_);
    // Entries are appended and Invoke takes the first match, so for a DISPID that is already
    // listed the earlier entry stays in force.
    vetoes_.push_back(Veto{dispId, code, ComPtr<IUnknown>(errorObject)});
}

void RecordingSink::onInvoke(std::function<void(RecordingSink&, const SinkCall&)> callback)
{
    std::lock_guard lock(mutex_);
    callback_ = std::move(callback);
}

std::vector<SinkCall> RecordingSink::calls() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy made under the lock, so a test can walk it while further events arrive.
    return calls_;
}

std::size_t RecordingSink::callCount() const
{
    std::lock_guard lock(mutex_);
    return calls_.size();
}

HRESULT RecordingSink::GetTypeInfoCount(UINT* count)
{
    if (count == nullptr) {
        return E_POINTER;
    }
    *count = 0;
    return S_OK;
}

HRESULT RecordingSink::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo)
{
    if (typeInfo != nullptr) {
        *typeInfo = nullptr;
    }
    return E_NOTIMPL;
}

HRESULT RecordingSink::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*)
{
    return E_NOTIMPL;
}

// Records the call first, then applies a matching veto, then runs the callback, which therefore
// sees its own call in calls() and runs after the veto's values are written. The result is S_OK
// even for a veto, which travels only through the by-reference arguments.
HRESULT RecordingSink::Invoke(DISPID dispId, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*)
{
    if (params == nullptr) {
        return E_POINTER;
    }
    SinkCall call{dispId, {}};
    const UINT count = params->cArgs;
    // DISPPARAMS holds the arguments last first.
    for (UINT i = 0; i < count; ++i) {
        ComVariant copy;
        VARIANT raw;
        VariantInit(&raw);
        // With three arguments, i = 0 reads rgvarg[2], the first one. VariantCopyInd follows a
        // by-reference argument, so the record keeps the value from before the veto below
        // overwrites it.
        VariantCopyInd(&raw, &params->rgvarg[count - 1 - i]);
        copy.attach(&raw);
        call.args.push_back(std::move(copy));
    }
    std::function<void(RecordingSink&, const SinkCall&)> callback;
    ComPtr<IUnknown> errorObject;
    LONG code = 0;
    bool veto = false;
    {
        // The lock covers only the shared members and is gone before the callback runs. The mutex
        // is not recursive, so a callback using calls(), vetoOn() or onInvoke() would otherwise
        // deadlock. Working on a copy also lets the callback replace itself while running.
        std::lock_guard lock(mutex_);
        calls_.push_back(call);
        callback = callback_;
        const auto found =
            std::find_if(vetoes_.begin(), vetoes_.end(), [dispId](const Veto& v) { return v.dispId == dispId; });
        if (found != vetoes_.end()) {
            veto = true;
            code = found->code;
            errorObject = found->errorObject;
        }
    }
    // Because of the reversed order, an event (a, ErrorCode, ErrorInfo) arrives with ErrorInfo at
    // 0, ErrorCode at 1 and a at 2. If either type differs from the one expected, nothing is
    // written, though the call stays recorded.
    if (veto && count >= 2) {
        VARIANT& errorCode = params->rgvarg[1];
        VARIANT& errorInfo = params->rgvarg[0];
        if (errorCode.vt == (VT_BYREF | VT_I4) && errorInfo.vt == (VT_BYREF | VT_VARIANT)) {
            *errorCode.plVal = code;
            // Releases what the source had stored there and leaves VT_EMPTY, which is what the
            // source reads when the veto has no error object.
            VariantClear(errorInfo.pvarVal);
            if (errorObject) {
                errorInfo.pvarVal->vt = VT_UNKNOWN;
                // Gives away the local reference; the veto entry keeps its own, so the same object
                // can answer the next call.
                errorInfo.pvarVal->punkVal = errorObject.detach();
            }
        }
    }
    if (callback) {
        callback(*this, call);
    }
    return S_OK;
}

HRESULT RecordingSink::queryOther(REFIID riid, void** ppv) noexcept
{
    // The event dispinterface is IDispatch-shaped: the same pointer answers it.
    if (riid == events_) {
        AddRef();
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ComPtr<RecordingSink> makeSink(const IID& events)
{
    ComPtr<IDispatch> sink;
    EXPECT_EQ(RecordingSink::Create(nullptr, IID_IDispatch, sink.putVoid(), events), S_OK);
    // The downcast holds because Create just made this very class. The returned pointer takes its
    // own reference before the local one is released, and a failed creation yields an empty
    // pointer.
    return ComPtr<RecordingSink>(static_cast<RecordingSink*>(sink.get()));
}

DWORD advise(IUnknown* source, const IID& events, IUnknown* sink)
{
    ComPtr<IConnectionPointContainer> container =
        ComPtr<IUnknown>(source).as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    if (!container || FAILED(container->FindConnectionPoint(events, point.put())) ||
        FAILED(point->Advise(sink, &cookie))) {
        ADD_FAILURE() << "the sink could not be connected";
        return 0;
    }
    return cookie;
}

HRESULT unadvise(IUnknown* source, const IID& events, DWORD cookie)
{
    ComPtr<IConnectionPointContainer> container =
        ComPtr<IUnknown>(source).as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    // Unlike advise, failures come back as an HRESULT without failing the test, so a test can
    // check for a refused cookie.
    if (!container) {
        return E_NOINTERFACE;
    }
    if (HRESULT hr = container->FindConnectionPoint(events, point.put()); FAILED(hr)) {
        return hr;
    }
    return point->Unadvise(cookie);
}

HRESULT callByName(IUnknown* object, std::u16string_view name, WORD flags, std::initializer_list<ComVariant> args,
                   ComVariant* result)
{
    ComPtr<IDispatch> dispatch = ComPtr<IUnknown>(object).as<IDispatch>(IID_IDispatch);
    if (!dispatch) {
        return E_NOINTERFACE;
    }
    // GetIDsOfNames wants a writable, zero-terminated string, and a string_view promises neither.
    std::u16string text(name);
    LPOLESTR names[] = {text.data()};
    DISPID id = DISPID_UNKNOWN;
    if (HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); FAILED(hr)) {
        return hr;
    }
    std::vector<VARIANT> values;
    values.reserve(args.size());
    for (const ComVariant& arg : args) {
        values.push_back(arg.get());  // borrowed: invoke copies nothing and frees nothing
    }
    VARIANT out;
    VariantInit(&out);
    const HRESULT hr = platform::com::invoke(dispatch.get(), id, flags, values, result != nullptr ? &out : nullptr);
    if (result != nullptr) {
        // Also done after a failed call: out starts as VT_EMPTY, so it is valid to hand over even
        // if the member wrote nothing.
        result->attach(&out);
    }
    return hr;
}

void expectSoundTable(const platform::com::DispatchTableBase& table)
{
    const std::vector<std::string> problems = table.problems();
    // The lambda sits in the streamed message, so the list is built only when the check fails.
    EXPECT_TRUE(problems.empty()) << "the dispatch table is unsound:" << [&] {
        std::string all;
        for (const std::string& problem : problems) {
            all += "\n  " + problem;
        }
        return all;
    }();
}

std::size_t unitsOn(IOleUndoManager& manager, bool undoStack)
{
    ComPtr<IEnumOleUndoUnits> units;
    EXPECT_EQ(undoStack ? manager.EnumUndoable(units.put()) : manager.EnumRedoable(units.put()), S_OK);
    std::size_t count = 0;
    IOleUndoUnit* unit = nullptr;
    ULONG fetched = 0;
    // Each unit fetched carries a reference that the loop must release. Without an enumerator the
    // loop is skipped and the count is 0, after the failure reported above.
    while (units && units->Next(1, &unit, &fetched) == S_OK && fetched == 1) {
        unit->Release();
        ++count;
    }
    return count;
}

}  // namespace testsupport
