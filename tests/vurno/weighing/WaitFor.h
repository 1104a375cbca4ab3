// Test support: runs the event loop until a condition holds or a few seconds passed.
#pragma once

#include <functional>

namespace vurno::testing {

// True when the condition came true before the deadline.
bool waitFor(const std::function<bool()>& condition, int deadlineMs = 5000);
// Runs the event loop for a while, for checks that something does NOT happen.
void runEventsFor(int milliseconds);

}  // namespace vurno::testing
