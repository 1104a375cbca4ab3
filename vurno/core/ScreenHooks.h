// Screens built in libraries that link the core, which the core's menus cannot name: the
// program registers how to open them at start-up, and the menus ask through these hooks.
#pragma once

#include <functional>

namespace vurno {

// How the transactions menu opens the weighing screen; an empty function forgets it.
void setWeighingScreenOpener(std::function<void()> opener);
// Opens the weighing screen, or the "not in this version" screen when no opener is set.
void openWeighingScreen();

}  // namespace vurno
