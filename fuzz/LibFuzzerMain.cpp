// The libFuzzer entry of one target; VURNO_FUZZ_ENTRY names its function (FuzzTargets.h).
#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vurno::fuzz::VURNO_FUZZ_ENTRY(data, size);
}
