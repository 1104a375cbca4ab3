// Twips and pixels at 15 twips to the pixel, rounded to the nearest pixel.
#include <gtest/gtest.h>

#include <climits>

#include "platform/forms/Twips.h"

namespace platform::forms {
namespace {

// Checks the conversion both at compile time, which needs the functions to be constexpr, and over
// tables at run time.
static_assert(twipsToPixels(15) == 1);
static_assert(pixelsToTwips(1) == 15);

TEST(TwipsTest, TwipsRoundToTheNearestPixel)
{
    struct Row {
        int twips;
        int pixels;
    };
    // 7 / 15 is below half a pixel and 8 / 15 above it, with negatives mirrored. At the ends,
    // INT_MAX / 15 is 143165576.47 and INT_MIN / 15 is -143165576.53; adding a rounding term in
    // plain int would overflow there.
    const Row rows[] = {
        {0, 0},
        {7, 0},
        {8, 1},
        {15, 1},
        {22, 1},
        {23, 2},
        {4800, 320},
        {3600, 240},
        {-7, 0},
        {-8, -1},
        {-22, -1},
        {-23, -2},
        {INT_MAX, 143165576},
        {INT_MIN, -143165577},
    };
    for (const Row& row : rows)
        EXPECT_EQ(twipsToPixels(row.twips), row.pixels) << row.twips << " twips";
}

TEST(TwipsTest, PixelsGoBackToTheSameTwipsTheyCameFrom)
{
    for (int pixels : {0, 1, 80, 320, 1024, -5}) {
        EXPECT_EQ(pixelsToTwips(pixels), pixels * 15);
        EXPECT_EQ(twipsToPixels(pixelsToTwips(pixels)), pixels);
    }
}

}  // namespace
}  // namespace platform::forms
