// Tests of the "%N" message formatter: replacement, escapes, the inserts that stay in the text
// (no digits, zero, past the last argument, numbers too large for any counter) and empty arguments.
#include "shared/lib/sabstrformat.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SABstrFormatTest, FormatTable)
{
    struct Row {
        const char16_t* pattern;
        std::vector<const char16_t*> arguments;
        const char16_t* expected;
    };
    // The digits after a percent sign are read as one number, so %12 is the twelfth argument, or
    // stays as written when there are only two. %01 is the first argument. 18446744073709551617 is
    // 2^64 + 1, which would wrap to 1 in a 64-bit counter and wrongly pick "a". A doubled percent
    // sign is used up first, so "%%1" gives "%1".
    const std::vector<Row> rows = {
        {u"%1 of %2", {u"Sum", u"Sales"}, u"Sum of Sales"},
        {u"%2 before %1", {u"a", u"b"}, u"b before a"},
        {u"%1 and %1", {u"x"}, u"x and x"},
        {u"100%%", {}, u"100%"},
        {u"%%1", {u"a"}, u"%1"},
        {u"%3 of %2", {u"a", u"b"}, u"%3 of b"},
        {u"%0", {u"a"}, u"%0"},
        {u"%1", {}, u"%1"},
        {u"%99999999999999999999", {u"a"}, u"%99999999999999999999"},
        {u"[%18446744073709551617]", {u"a"}, u"[%18446744073709551617]"},
        {u"[%1]", {u""}, u"[]"},
        {u"[%1]", {nullptr}, u"[]"},
        {u"%1%2", {u"", u"x"}, u"x"},
        {u"50% off", {u"a"}, u"50% off"},
        {u"ends with %", {u"a"}, u"ends with %"},
        {u"%01", {u"a"}, u"a"},
        {u"%12", {u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"10", u"11", u"twelve"}, u"twelve"},
        {u"%12", {u"one", u"two"}, u"%12"},
        {u"%1x", {u"a"}, u"ax"},
        {u"no inserts", {u"a"}, u"no inserts"},
    };
    for (const Row& row : rows) {
        // A new formatter for each row, because arguments add up with each << and those of one row
        // would otherwise number the next row's wrongly.
        SABstrFormat format{SABstr(row.pattern)};
        for (const char16_t* argument : row.arguments) {
            format << argument;
        }
        const std::u16string pattern(row.pattern);
        EXPECT_EQ(format.Format().view(), row.expected) << std::string(pattern.begin(), pattern.end());
    }
}

TEST(SABstrFormatTest, EmptyPatternGivesTheEmptyString)
{
    // A null pattern and an empty one both give the empty string, and an argument without an
    // insert is dropped.
    for (const SABstr& pattern : {SABstr(), SABstr(u"")}) {
        SABstrFormat format(pattern);
        format << u"ignored";
        const SABstr result = format.Format();
        EXPECT_FALSE(result.isNull());
        EXPECT_TRUE(result.empty());
    }
}

TEST(SABstrFormatTest, PatternFromTheStringTable)
{
    // The other constructor takes a language and a string identifier and loads the pattern itself.
    SABstrFormat format(0x0409, 4109);  // "Sum of %1"
    format << u"Sales";
    EXPECT_EQ(format.Format().view(), u"Sum of Sales");
}

}  // namespace
