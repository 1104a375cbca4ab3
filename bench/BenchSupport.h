// What the component benchmarks do the same way: give up on a setup step that failed (no figure
// would mean anything), make a class by CLSID or from its own Create, and run the benchmarks with the
// ratio reporter, print the closing lines and remove the benchmark's registry folder.
#pragma once

#include <benchmark/benchmark.h>
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <system_error>

#include "bench/RatioReporter.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Hresult.h"

namespace bench {

// Ends the program with the step that failed, after the program's name.
[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    std::exit(1);
}

inline void check(HRESULT hr, const char* what)
{
    if (FAILED(hr)) {
        fail(what);
    }
}

// How many items a report server collection holds.
template <typename Collection>
LONG countOf(Collection* collection)
{
    LONG count = 0;
    check(collection->get_Count(&count), "a collection cannot be counted");
    return count;
}

// A class made through the registry, as a client makes it.
template <typename I>
platform::com::ComPtr<I> createByClsid(REFCLSID clsid, const char* what)
{
    platform::com::ComPtr<I> object;
    check(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, object.putVoid()), what);
    return object;
}

// A class linked into the benchmark, made through its own Create.
template <typename Class, typename I>
platform::com::ComPtr<I> make(const char* what)
{
    platform::com::ComPtr<I> object;
    check(Class::Create(nullptr, I::iid, object.putVoid()), what);
    return object;
}

// Runs the benchmarks the command line names, hands the times to printRatios for the closing lines,
// then removes the registry folder the benchmark registered its libraries in.
inline int runWithRatios(int argc, char** argv, const std::filesystem::path& registryFolder,
                         const std::function<void(const RatioReporter&)>& printRatios)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printRatios(reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(registryFolder, ec);
    return 0;
}

}  // namespace bench
