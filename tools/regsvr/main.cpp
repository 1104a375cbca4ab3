// regsvr: registers a component library (or with -u unregisters it) by loading it and calling its
// DllRegisterServer (DllUnregisterServer). The registry store is the process's own: $COM_REGISTRY,
// else the default under ~/.local/share.
//
// Exit codes: 0 done, 1 bad usage, 2 the library does not load, 3 it lacks the entry point,
// 4 the entry point reported a failure.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/com/Hresult.h"
#include "platform/com/Registry.h"
#include "platform/com/Utf.h"

namespace {

using RegisterFunction = HRESULT (*)();

int usage()
{
    std::fprintf(stderr, "usage: regsvr [-u] LIBRARY\n  registers LIBRARY's classes; -u unregisters them\n");
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    bool unregister = false;
    std::string library;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-u" || arg == "/u") {
            unregister = true;
        } else if (!arg.empty() && arg.front() == '-') {
            return usage();
        } else if (library.empty()) {
            library = arg;
        } else {
            return usage();
        }
    }
    if (library.empty()) {
        return usage();
    }
    // dlopen searches the library path for a bare name; a name with no folder means this folder.
    if (library.find('/') == std::string::npos) {
        library = "./" + library;
    }

    void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle == nullptr) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", library.c_str(), ::dlerror());
        return 2;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    void* symbol = ::dlsym(handle, entryName);
    if (symbol == nullptr) {
        std::fprintf(stderr, "regsvr: %s has no %s: it is not a component library\n", library.c_str(), entryName);
        return 3;
    }
    RegisterFunction entry = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));

    const HRESULT hr = entry();
    const std::string store = com::registry::defaultRegistryPath().string();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s of %s failed: 0x%08X %s (registry %s)\n", entryName, library.c_str(),
                     static_cast<unsigned>(hr), platform::com::utf16ToUtf8(platform::com::hresultText(hr)).c_str(),
                     store.c_str());
        return 4;
    }
    std::printf("%s: %s succeeded (registry %s)\n", library.c_str(), entryName, store.c_str());
    return 0;
}
