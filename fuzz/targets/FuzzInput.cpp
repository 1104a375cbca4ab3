// Faults found by a fuzz target end the process at once, with what broke on stderr.
#include "fuzz/targets/FuzzInput.h"

#include <cstdio>
#include <cstdlib>

namespace vurno::fuzz {

void fuzzUnexpectedError(int number, const QString& description)
{
    std::fprintf(stderr, "fuzz: unexpected error %d: %s\n", number, description.left(500).toLocal8Bit().constData());
    std::abort();
}

}  // namespace vurno::fuzz
