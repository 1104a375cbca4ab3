// What the COM-style runtime costs over the bare work, measured on the icon library: a late-bound
// IDispatch::Invoke of GetIcon beside the vtable call, a QueryInterface+Release pair beside a
// plain virtual call, and CoCreateInstance of the registered class (library already loaded)
// beside the class factory's own CreateInstance (new of the object and its QueryInterface). The
// closing lines give the ratios.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/RatioReporter.h"
#include "platform/com/Activation.h"
#include "platform/com/ComPtr.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Picture.h"
#include "sarvennaicon/MorvathIcon.h"

namespace {

using platform::com::ComPtr;

ComPtr<_MorvathIcon> newIcon()
{
    ComPtr<_MorvathIcon> icon;
    if (FAILED(CoCreateInstance(CLSID_MorvathIcon, nullptr, CLSCTX_INPROC_SERVER, _MorvathIcon::iid, icon.putVoid()))) {
        std::fprintf(stderr, "com_bench: MorvathIcon cannot be created\n");
        std::exit(1);
    }
    return icon;
}

void BM_GetIconVtable(benchmark::State& state)
{
    ComPtr<_MorvathIcon> icon = newIcon();
    for (auto _ : state) {
        IPictureDisp* picture = nullptr;
        icon->GetIcon(1, &picture);
        benchmark::DoNotOptimize(picture);
        picture->Release();
    }
}

void BM_GetIconInvoke(benchmark::State& state)
{
    ComPtr<IDispatch> dispatch = newIcon().as<IDispatch>(IID_IDispatch);
    VARIANT index;
    VariantInit(&index);
    index.vt = VT_I4;
    index.lVal = 1;
    DISPPARAMS params{&index, nullptr, 1, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        dispatch->Invoke(DISPID_MorvathIcon_GetIcon, IID_NULL, 0x400, DISPATCH_METHOD, &params, &result, nullptr,
                         nullptr);
        benchmark::DoNotOptimize(result.pdispVal);
        VariantClear(&result);
    }
}

// The plain virtual call QueryInterface is measured against: one call through a vtable that the
// compiler cannot see through.
struct Plain {
    virtual ~Plain() = default;
    virtual int value() = 0;
};
struct PlainImpl : Plain {
    // Not inlined even where the compiler guesses the type, so a real call is made.
    __attribute__((noinline)) int value() override { return 7; }
};

void BM_PlainVirtualCall(benchmark::State& state)
{
    Plain* plain = new PlainImpl;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plain);  // the compiler may no longer assume the dynamic type
        benchmark::DoNotOptimize(plain->value());
    }
    delete plain;
}

void BM_QueryInterfaceRelease(benchmark::State& state)
{
    ComPtr<_MorvathIcon> icon = newIcon();
    for (auto _ : state) {
        void* dispatch = nullptr;
        icon->QueryInterface(IID_IDispatch, &dispatch);
        benchmark::DoNotOptimize(dispatch);
        static_cast<IDispatch*>(dispatch)->Release();
    }
}

void BM_FactoryCreateInstance(benchmark::State& state)
{
    ComPtr<IClassFactory> factory;
    CoGetClassObject(CLSID_MorvathIcon, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory, factory.putVoid());
    for (auto _ : state) {
        void* icon = nullptr;
        factory->CreateInstance(nullptr, _MorvathIcon::iid, &icon);
        benchmark::DoNotOptimize(icon);
        static_cast<_MorvathIcon*>(icon)->Release();
    }
}

void BM_CoCreateInstance(benchmark::State& state)
{
    for (auto _ : state) {
        void* icon = nullptr;
        CoCreateInstance(CLSID_MorvathIcon, nullptr, CLSCTX_INPROC_SERVER, _MorvathIcon::iid, &icon);
        benchmark::DoNotOptimize(icon);
        static_cast<_MorvathIcon*>(icon)->Release();
    }
}

BENCHMARK(BM_GetIconVtable);
BENCHMARK(BM_GetIconInvoke);
BENCHMARK(BM_PlainVirtualCall);
BENCHMARK(BM_QueryInterfaceRelease);
BENCHMARK(BM_FactoryCreateInstance);
BENCHMARK(BM_CoCreateInstance);

// Registers the icon library into a registry file of the benchmark's own, as regsvr would.
std::filesystem::path registerLibrary()
{
    const auto folder = std::filesystem::temp_directory_path() / ("com_bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    ::setenv("COM_REGISTRY", (folder / "registry.txt").c_str(), 1);
    void* library = ::dlopen(SARVENNAICON_LIBRARY, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    void* entry = library != nullptr ? ::dlsym(library, "DllRegisterServer") : nullptr;
    HRESULT (*registerServer)() = nullptr;
    std::memcpy(&registerServer, &entry, sizeof entry);
    if (registerServer == nullptr || FAILED(registerServer())) {
        std::fprintf(stderr, "com_bench: cannot register %s\n", SARVENNAICON_LIBRARY);
        std::exit(1);
    }
    return folder;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = registerLibrary();
    benchmark::Initialize(&argc, argv);
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    struct Pair {
        const char* what;
        const char* work;
        const char* bare;
        double goal;
    };
    std::printf("\nruntime / bare work\n");
    for (const Pair& pair :
         {Pair{"Invoke of GetIcon / vtable call", "BM_GetIconInvoke", "BM_GetIconVtable", 20},
          Pair{"QueryInterface+Release / virtual call", "BM_QueryInterfaceRelease", "BM_PlainVirtualCall", 0},
          Pair{"CoCreateInstance / factory new+QI", "BM_CoCreateInstance", "BM_FactoryCreateInstance", 10}}) {
        const double work = reporter.time(pair.work);
        const double bare = reporter.time(pair.bare);
        if (work > 0 && bare > 0) {
            std::printf("  %-40s %8.1f ns / %8.1f ns = %5.1f", pair.what, work, bare, work / bare);
            if (pair.goal > 0)
                std::printf("  (goal <= %.0f)", pair.goal);
            std::printf("\n");
        }
    }
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
