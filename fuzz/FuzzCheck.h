// How a fuzz target reports a broken invariant: in a way both libFuzzer and the replay test see as
// a fault.
#pragma once

namespace vurno::fuzz {

// Aborts with the broken invariant named: libFuzzer keeps the input, the replay test dies.
void fuzzCheck(bool holds, const char* what);

}  // namespace vurno::fuzz
