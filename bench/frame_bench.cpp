// What the frame of a call costs the controller library's methods: a property get through the
// whole frame (pointer check, the object's critical section, the catch at the boundary) beside a
// plain virtual call that takes a mutex, and the failure path (error object made and published,
// the log asked and switched off) beside returning the HRESULT alone. The closing lines give the
// ratios.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>

#include "bench/BenchSupport.h"
#include "bench/RatioReporter.h"
#include "bench/ServerRegistration.h"
#include "platform/com/ComObject.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "shared/lib/saobject.h"

namespace {

struct IProbe : IUnknown {
    static constexpr IID iid = platform::com::guid("{0B6E2C1D-44A7-4E55-9C0F-5A8D7E31B201}");
    virtual HRESULT get_Value(LONG* value) = 0;
    virtual HRESULT put_Value(LONG value) = 0;

protected:
    ~IProbe() = default;
};

// A class of the library as every controller is built: the frame around each method.
class CProbe final : public platform::com::ComObject<CProbe, IProbe>, public SAObject {
public:
    CProbe() : SAObject("frameprobe") {}

    HRESULT get_Value(LONG* value) override
    {
        if (HRESULT hr = checkPointer(value); FAILED(hr)) {
            return hr;
        }
        return frame([&] {
            *value = value_;
            return S_OK;
        });
    }
    HRESULT put_Value(LONG value) override
    {
        return frame([&] {
            if (value < 0) {
                raise(E_INVALIDARG, 16897);
            }
            value_ = value;
            return S_OK;
        });
    }

private:
    HRESULT finalConstruct() noexcept override { return constructObject(controllingUnknown()); }
    LONG value_ = 7;
};

// The bare work: the same interface, a mutex, no frame.
class BareProbe final : public IProbe {
public:
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    __attribute__((noinline)) HRESULT get_Value(LONG* value) override
    {
        if (value == nullptr) {
            return E_POINTER;
        }
        std::lock_guard lock(mutex_);
        *value = value_;
        return S_OK;
    }
    __attribute__((noinline)) HRESULT put_Value(LONG value) override
    {
        if (value < 0) {
            return E_INVALIDARG;
        }
        std::lock_guard lock(mutex_);
        value_ = value;
        return S_OK;
    }

private:
    std::mutex mutex_;
    LONG value_ = 7;
};

platform::com::ComPtr<IProbe> newProbe()
{
    platform::com::ComPtr<IProbe> probe;
    if (FAILED(CProbe::Create(nullptr, IProbe::iid, probe.putVoid()))) {
        std::fprintf(stderr, "frame_bench: the probe cannot be created\n");
        std::exit(1);
    }
    return probe;
}

void BM_GetThroughFrame(benchmark::State& state)
{
    auto probe = newProbe();
    for (auto _ : state) {
        LONG value = 0;
        benchmark::DoNotOptimize(probe->get_Value(&value));
        benchmark::DoNotOptimize(value);
    }
}

void BM_GetBare(benchmark::State& state)
{
    BareProbe bare;
    IProbe* probe = &bare;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe);
        LONG value = 0;
        benchmark::DoNotOptimize(probe->get_Value(&value));
        benchmark::DoNotOptimize(value);
    }
}

void BM_FailureThroughFrame(benchmark::State& state)
{
    auto probe = newProbe();
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe->put_Value(-1));
        SetErrorInfo(0, nullptr);  // the caller takes the error, as a client would
    }
}

void BM_FailureBare(benchmark::State& state)
{
    BareProbe bare;
    IProbe* probe = &bare;
    for (auto _ : state) {
        benchmark::DoNotOptimize(probe);
        benchmark::DoNotOptimize(probe->put_Value(-1));
    }
}

BENCHMARK(BM_GetThroughFrame);
BENCHMARK(BM_GetBare);
BENCHMARK(BM_FailureThroughFrame);
BENCHMARK(BM_FailureBare);

}  // namespace

int main(int argc, char** argv)
{
    const std::filesystem::path folder = bench::registerServerLibrary(REPORTSERVER_LIBRARY, "frame_bench");
    return bench::runWithRatios(argc, argv, folder, [](const bench::RatioReporter& reporter) {
        const double get = reporter.time("BM_GetThroughFrame");
        const double getBare = reporter.time("BM_GetBare");
        const double fail = reporter.time("BM_FailureThroughFrame");
        const double failBare = reporter.time("BM_FailureBare");
        std::printf("\nframe / bare work\n");
        if (get > 0 && getBare > 0)
            std::printf("  property get      %8.1f ns / %8.1f ns = %6.2f  (goal <= 1.5)\n", get, getBare,
                        get / getBare);
        if (fail > 0 && failBare > 0)
            std::printf("  failure path      %8.1f ns / %8.1f ns = %6.1f\n", fail, failBare, fail / failBare);
    });
}
