// Ending the program at once.
#include "vurno/core/ProgramEnd.h"

#include <cstdlib>
#include <utility>

namespace vurno {

namespace {
std::function<void(int)>& handler()
{
    static std::function<void(int)> h;
    return h;
}
}  // namespace

void End(int exitCode)
{
    if (handler())
        handler()(exitCode);
    std::exit(exitCode);
}

void setEndHandler(std::function<void(int)> h)
{
    handler() = std::move(h);
}

}  // namespace vurno
