// The indicator's live reading as the weigh action takes it: a value kept by the link, never
// read back from the labels that show it.
#pragma once

#include <cstdint>

namespace vurno {

struct LiveReading {
    std::int64_t weight = 0;  // whole kilograms; 0 while not connected
    bool stable = false;      // the last frame said stable (never for a negative or digit-less weight)
    bool connected = false;   // a frame arrived and the link has not failed since

    bool operator==(const LiveReading&) const = default;
};

}  // namespace vurno
