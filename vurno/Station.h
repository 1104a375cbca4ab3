// The station program's start after the application is made: the first start when there is no
// settings file, every screen the core opens by name, the owed traces, and the main window.
// The executable and the test of a whole day both start the program through this, so a screen
// left unregistered shows in the test as it would to the operator.
#pragma once

namespace vurno {

// Returns false when the first start failed (the program then ends with 1); otherwise the main
// window is open and the caller runs the event loop.
bool startStation();

}  // namespace vurno
