// Tests of the exact decimal helpers at the edges of the DECIMAL scale: which scales are numbers,
// reading a DECIMAL that came from outside, and rounding away more places than 128 bits hold.
#include "platform/com/Decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::com::DecimalValue;

DECIMAL decimalOf(ULONGLONG digits, int scale, bool negative = false)
{
    DECIMAL value{};
    value.scale = static_cast<BYTE>(scale);
    value.sign = negative ? DECIMAL_NEG : 0;
    value.Lo64 = digits;
    return value;
}

TEST(DecimalTest, ReadDecimalAcceptsScalesUpTo28Only)
{
    struct Row {
        int scale;
        HRESULT hr;
    };
    const Row rows[] = {{0, S_OK},           {1, S_OK},           {28, S_OK},
                        {29, E_INVALIDARG},  {38, E_INVALIDARG},  {39, E_INVALIDARG},
                        {127, E_INVALIDARG}, {128, E_INVALIDARG}, {255, E_INVALIDARG}};
    for (const Row& row : rows) {
        SCOPED_TRACE("scale " + std::to_string(row.scale));
        const DECIMAL value = decimalOf(1234, row.scale, true);
        EXPECT_EQ(platform::com::decimalScaleValid(value), row.hr == S_OK);
        DecimalValue read{false, 99, 7};
        EXPECT_EQ(platform::com::readDecimal(value, &read), row.hr);
        if (row.hr == S_OK) {
            EXPECT_TRUE(read.neg);
            EXPECT_EQ(static_cast<unsigned long long>(read.mag), 1234u);
            EXPECT_EQ(read.scale, row.scale);
        } else {
            EXPECT_EQ(static_cast<unsigned long long>(read.mag), 99u) << "left alone on failure";
            EXPECT_EQ(read.scale, 7);
        }
    }
}

// 10^scale does not fit 128 bits past 38 places and wraps to 0 from 128 places on: rounding
// that many places away must give 0, not divide by zero or by a wrapped power.
TEST(DecimalTest, RoundingAwayMorePlacesThan128BitsHoldGivesZero)
{
    const unsigned __int128 largest = ~static_cast<unsigned __int128>(0);
    for (int places : {39, 40, 127, 128, 200, 255}) {
        SCOPED_TRACE("places " + std::to_string(places));
        const DecimalValue rounded = platform::com::decimalRound(DecimalValue{true, largest, places + 2}, places);
        EXPECT_TRUE(rounded.mag == 0);
        EXPECT_EQ(rounded.scale, 2);
    }
    // The last power that fits still rounds half to even: 3.4e38 / 1e38 is 3.4, so 3.
    const DecimalValue atLimit = platform::com::decimalRound(DecimalValue{false, largest, 38}, 38);
    EXPECT_TRUE(atLimit.mag == 3);
    EXPECT_EQ(atLimit.scale, 0);
}

}  // namespace
