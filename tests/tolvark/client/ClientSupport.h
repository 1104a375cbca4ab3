// What every scenario of tolvark_client does the same way: print "name=value" lines, create a class
// by its ProgID, take the thread's error text, and ask a loaded library whether it can be unloaded.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/Unknown.h"

namespace tolvark::client {

void printLine(std::string_view name, std::string_view value);
// A result code as 0x%08X, the form the tests compare.
void printResult(std::string_view name, HRESULT hr);

// CLSIDFromProgID, then CoCreateInstance in process: how a client that knows a class by name makes it.
HRESULT createByProgId(const char16_t* progId, REFIID riid, void** ppv);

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
