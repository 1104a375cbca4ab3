// Work that libraries linking the core must do once the main window has opened the database at
// start-up (settling what an interrupted run left owed): the program registers it, the main
// window's load runs it.
#pragma once

#include <functional>

namespace vurno {

// What the main window's load runs right after the connection opens; an empty function forgets it.
void setStartUpHook(std::function<void()> hook);
// Runs the registered start-up work, if any.
void runStartUpHook();

}  // namespace vurno
