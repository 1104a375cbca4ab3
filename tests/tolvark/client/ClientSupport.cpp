// Output, creation, late-bound calls, connections, vetoes, error text and unload checks of
// tolvark_client.
#include "tests/tolvark/client/ClientSupport.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/com/Activation.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ConnectionPoints.h"
#include "platform/com/DispatchCall.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"

namespace tolvark::client {

// Drives COM objects from the outside, as a client process would, and turns the outcomes into text
// lines on stdout that a test can compare. An object is made from its ProgID, called by member
// name through IDispatch and tied to a sink through a connection point, whose cookie later ends
// that tie. A sink's refusal is written into the event's by-reference arguments, while the text of
// a failed call is read from the thread's error information. LoadedServer must be built while the
// object lives, because it reads the vtable; afterwards it holds just a path and a function
// pointer, so it can be asked after the last release.
void printLine(std::string_view name, std::string_view value)
{
    std::printf("%.*s=%.*s\n", static_cast<int>(name.size()), name.data(), static_cast<int>(value.size()),
                value.data());
}

void printResult(std::string_view name, HRESULT hr)
{
    // "0x", eight digits and the terminator take 11 of the 16 bytes. The cast to unsigned prints a
    // failure by its bits, so E_FAIL reads 0x80004005.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    printLine(name, text);
}

HRESULT createByProgId(const char16_t* progId, REFIID riid, void** ppv)
{
    CLSID clsid{};
    if (const HRESULT hr = CLSIDFromProgID(progId, &clsid); FAILED(hr)) {
        // CoCreateInstance is not reached on this path, so the out pointer is cleared here and a
        // caller never sees a stale value beside a failure.
        if (ppv != nullptr) {
            *ppv = nullptr;
        }
        return hr;
    }
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, riid, ppv);
}

std::string joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items) {
        // The comma goes in front of an item once there is text before it, so "A" and "C" give
        // "A,C" with none at the end, and an empty list gives empty text.
        text += text.empty() ? item : "," + item;
    }
    return text;
}

std::string joined(const std::vector<LONG>& ids)
{
    std::vector<std::string> items;
    items.reserve(ids.size());
    for (const LONG id : ids) {
        items.push_back(std::to_string(id));
    }
    return joined(items);
}

HRESULT callByName(IUnknown* object, std::u16string_view name, WORD flags, std::span<const VARIANT> args,
                   VARIANT* result)
{
    platform::com::ComPtr<IDispatch> dispatch;
    if (const HRESULT hr = object->QueryInterface(IID_IDispatch, dispatch.putVoid()); FAILED(hr)) {
        return hr;
    }
    // GetIDsOfNames takes a writable, null-terminated string, and a view promises neither, so the
    // name is copied. The copy must outlive the call because names points into it.
    std::u16string member(name);
    LPOLESTR names[] = {member.data()};
    DISPID id = DISPID_UNKNOWN;
    if (const HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id); FAILED(hr)) {
        return hr;
    }
    return platform::com::invoke(dispatch.get(), id, flags, args, result);
}

namespace {

// The source's connection point for the events; the failure when it has none.
HRESULT findEventPoint(IUnknown* source, REFIID events, platform::com::ComPtr<IConnectionPoint>& point)
{
    // Two lookups, either of which may fail: the object may not be a connection point container,
    // or it may have no point for this interface. The first failure is returned and point is then
    // not to be used.
    platform::com::ComPtr<IConnectionPointContainer> container;
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.putVoid());
    if (SUCCEEDED(hr)) {
        hr = container->FindConnectionPoint(events, point.put());
    }
    return hr;
}

}  // namespace

DWORD adviseSink(IUnknown* source, REFIID events, IUnknown* sink)
{
    platform::com::ComPtr<IConnectionPoint> point;
    DWORD cookie = 0;
    HRESULT hr = findEventPoint(source, events, point);
    if (SUCCEEDED(hr)) {
        hr = point->Advise(sink, &cookie);
    }
    // One line covers all three steps, so a missing container, a missing point and a refused
    // Advise each show up as the code of "advise".
    printResult("advise", hr);
    return SUCCEEDED(hr) ? cookie : 0;
}

void unadviseSink(IUnknown* source, REFIID events, DWORD cookie)
{
    platform::com::ComPtr<IConnectionPoint> point;
    // The cookie 0 that adviseSink returns on failure makes this a no-op, so callers can pass its
    // result on unchecked. The point is looked up afresh rather than kept since the advise.
    if (cookie != 0 && SUCCEEDED(findEventPoint(source, events, point))) {
        point->Unadvise(cookie);
    }
}

void vetoEvent(VARIANT& errorCode, VARIANT& errorInfo, HRESULT code, std::u16string_view description)
{
    // Both types are checked before anything is written, so an event with an unexpected signature
    // gets neither half of a refusal.
    if (errorCode.vt != (VT_BYREF | VT_I4) || errorInfo.vt != (VT_BYREF | VT_VARIANT)) {
        return;
    }
    *errorCode.plVal = code;
    platform::com::ComPtr<ICreateErrorInfo> made;
    // The code is already stored by now: if no error object can be made, the change is still
    // refused, just without a description.
    if (FAILED(CreateErrorInfo(made.put()))) {
        return;
    }
    platform::com::ComBstr text(description);
    made->SetDescription(text.get());
    // Releases whatever the variant held before it is overwritten. detach then hands over the
    // reference without releasing it, so the variant owns the error object and whoever clears the
    // variant frees it.
    VariantClear(errorInfo.pvarVal);
    errorInfo.pvarVal->vt = VT_UNKNOWN;
    errorInfo.pvarVal->punkVal = made.detach();
}

namespace {

// The unit on top of the undo stack (or the redo stack) taken back (or made again) alone.
HRESULT stepOne(IOleUndoManager* manager, bool undo)
{
    platform::com::ComPtr<IEnumOleUndoUnits> units;
    platform::com::ComPtr<IOleUndoUnit> top;
    ULONG fetched = 0;
    // Next answers S_FALSE on an empty stack, which is a success code, so the test is against S_OK
    // and not FAILED.
    if (FAILED(undo ? manager->EnumUndoable(units.put()) : manager->EnumRedoable(units.put())) || !units ||
        units->Next(1, top.put(), &fetched) != S_OK) {
        return E_FAIL;
    }
    // UndoTo and RedoTo also run the units above the one named; naming the top unit keeps the step
    // to exactly one.
    return undo ? manager->UndoTo(top.get()) : manager->RedoTo(top.get());
}

}  // namespace

HRESULT undoOne(IOleUndoManager* manager)
{
    return stepOne(manager, true);
}

HRESULT redoOne(IOleUndoManager* manager)
{
    return stepOne(manager, false);
}

bool sameObject(IUnknown* a, IUnknown* b)
{
    platform::com::ComPtr<IUnknown> identityA;
    platform::com::ComPtr<IUnknown> identityB;
    // Interface pointers of one object may differ in value. COM guarantees a stable pointer just
    // for IID_IUnknown, so both sides are asked for that before they are compared.
    return a != nullptr && b != nullptr && SUCCEEDED(a->QueryInterface(IID_IUnknown, identityA.putVoid())) &&
           SUCCEEDED(b->QueryInterface(IID_IUnknown, identityB.putVoid())) && identityA == identityB;
}

std::size_t undoableCount(IOleUndoManager& manager)
{
    platform::com::ComPtr<IEnumOleUndoUnits> units;
    std::size_t count = 0;
    if (SUCCEEDED(manager.EnumUndoable(units.put())) && units) {
        platform::com::ComPtr<IOleUndoUnit> unit;
        ULONG fetched = 0;
        while (units->Next(1, unit.put(), &fetched) == S_OK && fetched == 1) {
            ++count;
        }
    }
    return count;
}

std::string takeErrorDescription()
{
    platform::com::ComPtr<IErrorInfo> info;
    // With no error information GetErrorInfo returns S_FALSE, a success code, hence the comparison
    // with S_OK.
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        return {};
    }
    platform::com::ComBstr description;
    if (FAILED(info->GetDescription(description.receive()))) {
        return {};
    }
    return description.toUtf8();
}

LoadedServer::LoadedServer(IUnknown* object)
{
    if (object == nullptr) {
        return;
    }
    // The first slot of the object's vtable is its QueryInterface, code of the library that
    // implements the class (the runtime's own objects would name the runtime instead).
    void* const* vtable = *reinterpret_cast<void* const* const*>(object);
    Dl_info info{};
    // dladdr reports failure with 0, unlike an HRESULT. On this return both fields keep their
    // defaults and isFound is false.
    if (::dladdr(vtable[0], &info) == 0 || info.dli_fname == nullptr) {
        return;
    }
    // Stored before the entry point is looked up, so path can be filled even when isFound is
    // false.
    path_ = info.dli_fname;
    // RTLD_NOLOAD: only a library that is already loaded; the runtime loaded it never to unload it,
    // so dropping this handle again leaves the entry point valid.
    void* handle = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return;
    }
    void* symbol = ::dlsym(handle, "DllCanUnloadNow");
    ::dlclose(handle);
    static_assert(sizeof symbol == sizeof canUnloadNow_);
    // dlsym returns an object pointer; copying its bytes yields the function pointer without a
    // cast between the two kinds. A missing symbol copies as null, which canUnloadNow answers with
    // E_UNEXPECTED.
    std::memcpy(&canUnloadNow_, &symbol, sizeof symbol);
}

HRESULT LoadedServer::canUnloadNow() const
{
    // The library answers S_OK when nothing of it is in use and S_FALSE, printed as 0x00000001,
    // while an object still lives.
    return canUnloadNow_ != nullptr ? canUnloadNow_() : E_UNEXPECTED;
}

}  // namespace tolvark::client
