// What the COM-style runtime costs over the bare work, measured on the icon library: a late-bound
// IDispatch::Invoke of GetIcon beside the vtable call, a QueryInterface+Release pair beside a
// plain virtual call, and CoCreateInstance of the registered class (library already loaded)
// beside the class factory's own CreateInstance (new of the object and its QueryInterface). Then
// the class kit on a small class of its own: a property get through the kit's Invoke beside the
// vtable call, an event with two arguments to one sink beside the sink's Invoke called by hand,
// and a before-change event with no sink beside a plain branch. The closing lines give the ratios.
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
#include "platform/com/ComClass.h"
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

// The kit's own small class: one property and two events.
struct IBenchKit : IDispatch {
    static constexpr IID iid = platform::com::guid("{0B7E3C52-6A1D-4F48-9E20-5C4D3B2A1F01}");
    virtual HRESULT get_Count(LONG* count) = 0;

protected:
    ~IBenchKit() = default;
};
constexpr IID DIID_BenchKitEvents = platform::com::guid("{0B7E3C52-6A1D-4F48-9E20-5C4D3B2A1F10}");
constexpr DISPID dispIdCount = 1;
constexpr DISPID dispIdOnMoved = 1;     // (LONG from, LONG to)
constexpr DISPID dispIdOnChanging = 2;  // (LONG value, LONG* ErrorCode, VARIANT* ErrorInfo)

class BenchKit final : public platform::com::ComClass<BenchKit, IBenchKit, platform::com::Events<DIID_BenchKitEvents>> {
public:
    static const platform::com::DispatchTable<BenchKit>& dispatchTable()
    {
        static const platform::com::DispatchTable<BenchKit> table{
            platform::com::propertyGet(u"Count", dispIdCount, &BenchKit::get_Count),
        };
        return table;
    }
    __attribute__((noinline)) HRESULT get_Count(LONG* count) override
    {
        *count = count_;
        return S_OK;
    }
    __attribute__((noinline)) HRESULT moved(LONG from, LONG to) { return fire(dispIdOnMoved, from, to); }
    __attribute__((noinline)) bool changing(LONG value) { return fireBefore(dispIdOnChanging, value).vetoed(); }

private:
    friend platform::com::ClassAccess;
    BenchKit() = default;
    ~BenchKit() override = default;

    LONG count_ = 3;
};

// A sink whose event method adds its two arguments up.
class BenchSink final : public platform::com::ComObject<BenchSink, IDispatch> {
public:
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    __attribute__((noinline)) HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                             UINT*) override
    {
        total += params->rgvarg[0].lVal + params->rgvarg[1].lVal;
        return S_OK;
    }
    long total = 0;

private:
    HRESULT queryOther(REFIID riid, void** ppv) noexcept override
    {
        if (riid != DIID_BenchKitEvents) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        *ppv = static_cast<IDispatch*>(this);
        return S_OK;
    }
};

ComPtr<IBenchKit> newBenchKit()
{
    ComPtr<IBenchKit> kit;
    if (FAILED(BenchKit::Create(nullptr, IBenchKit::iid, kit.putVoid()))) {
        std::fprintf(stderr, "com_bench: the kit class cannot be created\n");
        std::exit(1);
    }
    return kit;
}

void BM_KitPropertyVtable(benchmark::State& state)
{
    ComPtr<IBenchKit> kit = newBenchKit();
    for (auto _ : state) {
        LONG count = 0;
        kit->get_Count(&count);
        benchmark::DoNotOptimize(count);
    }
}

void BM_KitPropertyInvoke(benchmark::State& state)
{
    ComPtr<IDispatch> dispatch = newBenchKit().as<IDispatch>(IID_IDispatch);
    // Looked up once, as a late-bound client caches the DISPID.
    const std::u16string name = u"Count";
    LPOLESTR names[] = {const_cast<LPOLESTR>(name.c_str())};
    DISPID id = DISPID_UNKNOWN;
    dispatch->GetIDsOfNames(IID_NULL, names, 1, 0x400, &id);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    for (auto _ : state) {
        VARIANT result;
        VariantInit(&result);
        dispatch->Invoke(id, IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
        benchmark::DoNotOptimize(result.lVal);
    }
}

// What a hand-written proxy does per sink: two VT_I4 arguments, reversed, and the sink's Invoke.
void BM_KitSinkInvokeDirect(benchmark::State& state)
{
    ComPtr<IDispatch> sink;
    BenchSink::Create(nullptr, IID_IDispatch, sink.putVoid());
    LONG from = 1;
    for (auto _ : state) {
        VARIANT args[2];
        args[0].vt = VT_I4;
        args[0].lVal = from + 1;
        args[1].vt = VT_I4;
        args[1].lVal = from;
        DISPPARAMS params{args, nullptr, 2, 0};
        VARIANT result;
        VariantInit(&result);
        sink->Invoke(dispIdOnMoved, IID_NULL, 0x400, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
        VariantClear(&result);
        benchmark::DoNotOptimize(from);
    }
}

void BM_KitFire(benchmark::State& state)
{
    ComPtr<IBenchKit> kit = newBenchKit();
    ComPtr<IDispatch> sink;
    BenchSink::Create(nullptr, IID_IDispatch, sink.putVoid());
    ComPtr<IConnectionPointContainer> container = kit.as<IConnectionPointContainer>(IID_IConnectionPointContainer);
    ComPtr<IConnectionPoint> point;
    container->FindConnectionPoint(DIID_BenchKitEvents, point.put());
    DWORD cookie = 0;
    point->Advise(sink.get(), &cookie);
    auto& object = static_cast<BenchKit&>(*kit);
    LONG from = 1;
    for (auto _ : state) {
        object.moved(from, from + 1);
        benchmark::DoNotOptimize(from);
    }
    point->Unadvise(cookie);
}

// The bare work of a before-change event nobody listens to: a test and a branch.
__attribute__((noinline)) bool plainBranch(const bool* listening, LONG value)
{
    return *listening && value < 0;
}

void BM_KitPlainBranch(benchmark::State& state)
{
    bool listening = false;
    LONG value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(&listening);
        benchmark::DoNotOptimize(plainBranch(&listening, value));
    }
}

void BM_KitFireBeforeNoSinks(benchmark::State& state)
{
    ComPtr<IBenchKit> kit = newBenchKit();
    auto& object = static_cast<BenchKit&>(*kit);
    LONG value = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object.changing(value));
    }
}

BENCHMARK(BM_GetIconVtable);
BENCHMARK(BM_GetIconInvoke);
BENCHMARK(BM_PlainVirtualCall);
BENCHMARK(BM_QueryInterfaceRelease);
BENCHMARK(BM_FactoryCreateInstance);
BENCHMARK(BM_CoCreateInstance);
BENCHMARK(BM_KitPropertyVtable);
BENCHMARK(BM_KitPropertyInvoke);
BENCHMARK(BM_KitSinkInvokeDirect);
BENCHMARK(BM_KitFire);
BENCHMARK(BM_KitPlainBranch);
BENCHMARK(BM_KitFireBeforeNoSinks);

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
          Pair{"CoCreateInstance / factory new+QI", "BM_CoCreateInstance", "BM_FactoryCreateInstance", 10},
          Pair{"kit invoke: property get / vtable call", "BM_KitPropertyInvoke", "BM_KitPropertyVtable", 10},
          Pair{"kit fire: 2 args, 1 sink / sink's Invoke", "BM_KitFire", "BM_KitSinkInvokeDirect", 5},
          Pair{"kit fireBefore: no sinks / plain branch", "BM_KitFireBeforeNoSinks", "BM_KitPlainBranch", 3}}) {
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
