// Faults found by a fuzz target end the process at once, with what broke on stderr.
#include "fuzz/FuzzCheck.h"

#include <cstdio>
#include <cstdlib>

namespace vurno::fuzz {

void fuzzCheck(bool holds, const char* what)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

}  // namespace vurno::fuzz
