// LongToBstr: a whole number as the decimal text a request carries, at both ends of its range.
#include "shared/lib/longtobstr.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(LongToBstrTest, GivesPlainDecimalTextForEveryValue)
{
    const struct {
        LONG value;
        const char16_t* text;
    } cases[] = {{0, u"0"},
                 {7, u"7"},
                 {-12, u"-12"},
                 {1234567, u"1234567"},
                 {INT32_MAX, u"2147483647"},
                 {INT32_MIN, u"-2147483648"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const platform::com::ComBstr text = tolvark::LongToBstr(c.value);
        ASSERT_FALSE(text.isNull());
        EXPECT_EQ(text.view(), c.text);
    }
}

}  // namespace
