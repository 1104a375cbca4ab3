// What every scenario of tolvark_client does the same way: print "name=value" lines, create a class
// by its ProgID, call a member by name, connect a sink and veto through it, take the thread's error
// text, and ask a loaded library whether it can be unloaded.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"

namespace tolvark::client {

void printLine(std::string_view name, std::string_view value);
// A result code as 0x%08X, the form the tests compare.
void printResult(std::string_view name, HRESULT hr);

// CLSIDFromProgID, then CoCreateInstance in process: how a client that knows a class by name makes it.
HRESULT createByProgId(const char16_t* progId, REFIID riid, void** ppv);

// Items joined with ",", the form the tests compare lists in.
std::string joined(const std::vector<std::string>& items);
std::string joined(const std::vector<LONG>& ids);

// Member `name` called through IDispatch as a late-bound client calls it (GetIDsOfNames, then
// Invoke), the arguments in natural order; the result, when asked for, lands in *result.
HRESULT callByName(IUnknown* object, std::u16string_view name, WORD flags, std::span<const VARIANT> args,
                   VARIANT* result = nullptr);

// Connects the sink to the source's connection point for the events and prints the outcome as the
// line "advise"; the cookie, 0 when that failed.
DWORD adviseSink(IUnknown* source, REFIID events, IUnknown* sink);
void unadviseSink(IUnknown* source, REFIID events, DWORD cookie);

// A sink's refusal, written into an event's by-reference ErrorCode and ErrorInfo: the code, and a new
// error object carrying the description. Arguments of any other type are left alone.
void vetoEvent(VARIANT& errorCode, VARIANT& errorInfo, HRESULT code, std::u16string_view description);

// The IDispatch a client's event sink answers with: no type information, no names, and the event
// dispinterface answered by the same pointer. Derived writes Invoke.
template <typename Derived>
class ClientSink : public platform::com::ComObject<Derived, IDispatch> {
public:
    explicit ClientSink(const IID& events) : events_(events) {}

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }

protected:
    ~ClientSink() override = default;

private:
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        // The event dispinterface is IDispatch-shaped: the same pointer answers it.
        if (riid == events_) {
            this->AddRef();
            *ppv = static_cast<IDispatch*>(this);
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }

    const IID events_;
};

// The description of this thread's error information, which is taken (and so cleared); empty when
// there is none.
std::string takeErrorDescription();

// The library whose code implements an object, found from the object's vtable as the runtime
// loaded it, and that library's DllCanUnloadNow. Keep one while the object lives, ask it after the
// last release.
class LoadedServer {
public:
    explicit LoadedServer(IUnknown* object);

    bool isFound() const { return canUnloadNow_ != nullptr; }
    const std::string& path() const { return path_; }
    // E_UNEXPECTED when the library or its entry point was not found.
    HRESULT canUnloadNow() const;

private:
    std::string path_;
    HRESULT (*canUnloadNow_)() = nullptr;
};

}  // namespace tolvark::client
