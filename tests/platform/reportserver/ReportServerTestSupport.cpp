// The report server tests' registry: a file in a temporary folder, named in COM_REGISTRY before
// anything in the program opens the registry, and removed when the program ends.
#include "tests/platform/reportserver/ReportServerTestSupport.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

namespace platform::reportserver::test {

namespace {

class TestRegistry {
public:
    TestRegistry()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "reportserver-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder_ = pattern;
            ::setenv("COM_REGISTRY", (folder_ / "registry.txt").c_str(), 1);
        }
    }
    ~TestRegistry()
    {
        std::error_code ec;
        if (!folder_.empty()) {
            std::filesystem::remove_all(folder_, ec);
        }
    }
    TestRegistry(const TestRegistry&) = delete;
    TestRegistry& operator=(const TestRegistry&) = delete;

private:
    std::filesystem::path folder_;
};

const TestRegistry testRegistry;

}  // namespace

HRESULT callEntryPoint(const char* name)
{
    void* library = ::dlopen(reportServerLibrary.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    }
    void* symbol = ::dlsym(library, name);
    if (symbol == nullptr) {
        return HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
    }
    HRESULT (*entry)() = nullptr;
    static_assert(sizeof(entry) == sizeof(symbol));
    std::memcpy(&entry, &symbol, sizeof(entry));
    return entry();
}

}  // namespace platform::reportserver::test
