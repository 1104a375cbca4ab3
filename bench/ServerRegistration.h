// Registers a component library into a registry file of the benchmark's own, as a client
// installation would have it, so the benchmark makes the library's classes by CLSID. Logging stays
// off (the registry holds no options).
#pragma once

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/com/Hresult.h"

namespace bench {

// The folder holding the registry file, for the benchmark to remove at its end; exits the program
// when the library cannot be registered (no figure would mean anything).
inline std::filesystem::path registerServerLibrary(const char* library, std::string_view benchName)
{
    const auto folder =
        std::filesystem::temp_directory_path() / (std::string(benchName) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("COM_REGISTRY", (folder / "registry.txt").c_str(), 1);
    void* loaded = ::dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    void* entry = loaded != nullptr ? ::dlsym(loaded, "DllRegisterServer") : nullptr;
    HRESULT (*registerServer)() = nullptr;
    std::memcpy(&registerServer, &entry, sizeof entry);
    if (registerServer == nullptr || FAILED(registerServer())) {
        std::fprintf(stderr, "%.*s: cannot register %s\n", static_cast<int>(benchName.size()), benchName.data(),
                     library);
        std::exit(1);
    }
    return folder;
}

}  // namespace bench
