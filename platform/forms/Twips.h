// Twips and pixels: the windows were laid out in twips (1/1440 inch) at 96 dpi, so 15 twips make one pixel.
#pragma once

#include <cstdint>

namespace platform::forms {

inline constexpr int TwipsPerPixel = 15;

// Rounds to the nearest pixel; 15 is odd, so there is never a tie.
constexpr int twipsToPixels(int twips)
{
    const std::int64_t t = twips;
    const std::int64_t half = TwipsPerPixel / 2;
    return static_cast<int>(t >= 0 ? (t + half) / TwipsPerPixel : (t - half) / TwipsPerPixel);
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

}  // namespace platform::forms
