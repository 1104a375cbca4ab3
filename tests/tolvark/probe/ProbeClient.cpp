// A client process of the probe build of libtolvark.so. It registers the report server (so that
// ResultInfo is creatable by CLSID here, as in any client), loads the library, makes its errors
// pass frames, and prints what it reads back through GetErrorInfo as "name=value" lines; the test
// that starts it checks them and the error log the library wrote.
//
// Usage: tolvark_probe_client <libreportserver.so> <libtolvark.so>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/com/ComBstr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Interfaces.h"
#include "platform/com/Utf.h"
#include "platform/reportserver/ResultInfoInterfaces.h"
#include "tests/tolvark/probe/TolvarkProbe.h"

namespace {

using platform::com::ComBstr;
using platform::com::ComPtr;

// The caller's pointer type decides the signature the export is called with, and nothing here can
// check it against the library. On a missing name the function variable is left as it was.
template <typename Function>
bool bind(void* library, const char* name, Function& function)
{
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "missing export %s\n", name);
        return false;
    }
    // The bits are copied because a cast from an object pointer to a function pointer is only
    // conditionally supported in C++; this relies on both having the same size.
    std::memcpy(&function, &symbol, sizeof symbol);
    return true;
}

std::string text(const ComBstr& value)
{
    return platform::com::utf16ToUtf8(value.toU16String());
}

// Every error of the thread's error information, outermost first.
void printErrorChain(const char* prefix)
{
    // GetErrorInfo hands over the thread's error object and clears it, so this has to run right
    // after the call whose error is wanted, and a second run would print errors=0.
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, info.put()) != S_OK || !info) {
        std::printf("%s.errors=0\n", prefix);
        return;
    }
    ComPtr<IPQXResultInfo> result;
    // An error object without this interface leaves the result null, so the loop is skipped and
    // the count printed is 0.
    info->QueryInterface(IPQXResultInfo::iid, result.putVoid());
    int count = 0;
    // The cap ends a chain that loops back on itself. An error with one inner error prints
    // prefix.0 and prefix.1, then errors=2; a chain of ten or more prints errors=10.
    for (; result && count < 10; ++count) {
        HRESULT hr = S_OK;
        ComBstr source, description, sourceFile;
        LONG line = 0;
        result->get_HResult(&hr);
        result->get_Source(source.receive());
        result->get_Description(description.receive());
        result->get_SourceFile(sourceFile.receive());
        result->get_Line(&line);
        std::printf("%s.%d=0x%08X|%s|%s|%s|%ld\n", prefix, count, static_cast<unsigned>(hr), text(source).c_str(),
                    text(description).c_str(), text(sourceFile).c_str(), static_cast<long>(line));
        // A fresh pointer for each pass: when there is no inner error it stays null, and assigning
        // it ends the loop.
        ComPtr<IPQXResultInfo> inner;
        result->get_InnerResultInfo(inner.put());
        result = inner;
    }
    std::printf("%s.errors=%d\n", prefix, count);
}

// Returns 2 when the setup fails and 0 once the calls have been made, whatever they returned;
// their outcome is told only by the printed lines.
int run(const char* reportServerPath, const char* tolvarkPath)
{
    void* reportServer = ::dlopen(reportServerPath, RTLD_NOW | RTLD_LOCAL);
    HRESULT (*registerReportServer)() = nullptr;
    if (reportServer == nullptr || !bind(reportServer, "DllRegisterServer", registerReportServer) ||
        registerReportServer() != S_OK) {
        std::fprintf(stderr, "the report server cannot be registered\n");
        return 2;
    }
    void* tolvark = ::dlopen(tolvarkPath, RTLD_NOW | RTLD_LOCAL);
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    if (tolvark == nullptr || !bind(tolvark, "DllGetClassObject", getClassObject) ||
        !bind(tolvark, "DllCanUnloadNow", canUnloadNow)) {
        std::fprintf(stderr, "the library cannot be loaded: %s\n", ::dlerror());
        return 2;
    }
    {
        // This scope releases the factory and both probes before the last unload question below,
        // which must be asked with no object held.
        ComPtr<IClassFactory> factory;
        ComPtr<ITolvarkProbe> probes[2];
        if (FAILED(getClassObject(CLSID_TolvarkProbe, IID_IClassFactory, factory.putVoid())) ||
            FAILED(factory->CreateInstance(nullptr, ITolvarkProbe::iid, probes[0].putVoid())) ||
            FAILED(factory->CreateInstance(nullptr, ITolvarkProbe::iid, probes[1].putVoid()))) {
            std::fprintf(stderr, "no probe\n");
            return 2;
        }
        std::printf("nullpointer.hr=0x%08X\n", static_cast<unsigned>(probes[0]->get_Value(nullptr)));
        printErrorChain("nullpointer");
        // Probe 0 relays to probe 1, which has no next and so calls its own Raise; the error
        // therefore crosses the frames of two objects before it gets here.
        probes[0]->SetNext(probes[1].get());
        std::printf("relay.hr=0x%08X\n", static_cast<unsigned>(probes[0]->Relay()));
        printErrorChain("relay");
        std::printf("unload.alive=0x%08X\n", static_cast<unsigned>(canUnloadNow()));
        probes[0]->SetNext(nullptr);
    }
    std::printf("unload.released=0x%08X\n", static_cast<unsigned>(canUnloadNow()));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: tolvark_probe_client <libreportserver.so> <libtolvark.so>\n");
        return 2;
    }
    return run(argv[1], argv[2]);
}
