// What every scenario of tolvark_client does the same way: print "name=value" lines, create a class
// by its ProgID, call a member by name, connect a sink and veto through it, bind a controller to an
// agent, an undo manager and a sink for a run of steps, take the thread's error text, and ask a
// loaded library whether it can be unloaded.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComObject.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/UndoInterfaces.h"
#include "platform/com/Unknown.h"
#include "platform/com/Variant.h"
#include "tests/support/EventSink.h"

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

// A controller bound as a container binds it: agent and undo manager put (lines "agent.put" and
// "manager.put"), the sink advised on its events ("advise"); then steps run; then the manager is
// emptied as a container empties it when it lets go ("discard": its units let go of the
// controller), the sink unadvised, and agent and manager put back to none.
template <typename Controller, typename Steps>
void runBound(Controller& controller, IUnknown* agent, IOleUndoManager& manager, REFIID events, IUnknown* sink,
              Steps&& steps)
{
    printResult("agent.put", controller.put_RemoteAgent(agent));
    printResult("manager.put", controller.put_UndoManager(&manager));
    const DWORD cookie = adviseSink(&controller, events, sink);
    steps();
    printResult("discard", manager.DiscardFrom(nullptr));
    unadviseSink(&controller, events, cookie);
    controller.put_RemoteAgent(nullptr);
    controller.put_UndoManager(nullptr);
}

// The code and text a scenario's sink refuses a change with while armed.
inline constexpr HRESULT sinkVetoCode = static_cast<HRESULT>(0x80040201);
inline constexpr std::u16string_view sinkVetoText = u"refused by sink";

// A sink's refusal, written into an event's by-reference ErrorCode and ErrorInfo: the code, and a new
// error object carrying the description. Arguments of any other type are left alone.
void vetoEvent(VARIANT& errorCode, VARIANT& errorInfo, HRESULT code, std::u16string_view description);

// The IDispatch a client's event sink answers with (tests/support/EventSink.h). Derived writes Invoke.
template <typename Derived>
using ClientSink = testsupport::EventSink<Derived>;

// Whether the two pointers are one object (the same IUnknown); false when either is null.
bool sameObject(IUnknown* a, IUnknown* b);

// The description of this thread's error information, which is taken (and so cleared); empty when
// there is none.
std::string takeErrorDescription();

// The units on the manager's undo stack; 0 when they cannot be listed.
std::size_t undoableCount(IOleUndoManager& manager);

// Undoes the unit on top of the manager's undo stack alone; E_FAIL when there is none.
HRESULT undoOne(IOleUndoManager* manager);
// Redoes the unit on top of the manager's redo stack alone; E_FAIL when there is none.
HRESULT redoOne(IOleUndoManager* manager);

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
