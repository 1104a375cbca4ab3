// Ending the program at once, where a window's logic says so (a database that
// cannot be opened, the fourth wrong password). Tests replace the ending so
// they can see that it happened.
#pragma once

#include <functional>

namespace vurno {

// Ends the program with the exit code. Never returns: when a replaced ending
// returns, the process exits all the same.
[[noreturn]] void End(int exitCode = 0);

// Replaces what End does (a test throws from it); an empty function restores
// the real exit.
void setEndHandler(std::function<void(int)> handler);

}  // namespace vurno
