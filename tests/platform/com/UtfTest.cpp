// Tests of the UTF-8 ⇄ UTF-16 converters: surrogate pairs and replacement of ill-formed input.
#include "platform/com/Utf.h"

#include <gtest/gtest.h>

namespace {

using platform::com::utf16ToUtf8;
using platform::com::utf8ToUtf16;

// Pairs one text in both encodings. The direction depends on the test: the first converts both
// ways, the second takes utf8 as input, and the third takes utf16 as input with utf8 as the
// expected result.
struct Row {
    std::string utf8;
    std::u16string utf16;
};

TEST(UtfTest, WellFormedTextRoundTrips)
{
    // The rows sit on the edges where the encoding changes length: U+07FF is the last two-byte
    // character and U+0800 the first of three, U+FFFF the last of three and U+10000 the first of
    // four. The row with an embedded zero gives its length, since a plain literal would end there.
    const Row rows[] = {
        {"", u""},
        {"abc", u"abc"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {"\xC2\x80", u"\u0080"},
        {"\xDF\xBF", u"\u07FF"},
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xED\x9F\xBF", u"\uD7FF"},
        {"\xEE\x80\x80", u"\uE000"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(utf8ToUtf16(row.utf8), row.utf16) << row.utf8;
        EXPECT_EQ(utf16ToUtf8(row.utf16), row.utf8) << row.utf8;
    }
}

TEST(UtfTest, IllFormedUtf8BecomesReplacementCharacters)
{
    // A truncated but so far valid sequence gives one replacement, as E2 82 does; bytes that
    // cannot belong together give one each, as ED A0 80 does with three.
    const Row rows[] = {
        {"\x80", u"\uFFFD"},                                // lone continuation
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong lead
        {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong three-byte form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
        {"\xF5\x80", u"\uFFFD\uFFFD"},
        {"\xFF", u"\uFFFD"},
        {"\xE2\x82", u"\uFFFD"},    // truncated at the end: one replacement
        {"\xE2\x82x", u"\uFFFDx"},  // truncated before ASCII: the ASCII survives
        {"a\xF0\x9F\x98", u"a\uFFFD"},
        {"\xC3(", u"\uFFFD("},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(utf8ToUtf16(row.utf8), row.utf16);
    }
}

TEST(UtfTest, UnpairedSurrogatesBecomeReplacementCharacters)
{
    // EF BF BD is U+FFFD in UTF-8. The lone surrogates are built from numbers because a u""
    // literal cannot name them, and the "a" is a separate literal so that it is not read as part
    // of the hex escape.
    const Row rows[] = {
        {"\xEF\xBF\xBD", std::u16string(1, char16_t(0xD800))},
        {"\xEF\xBF\xBD", std::u16string(1, char16_t(0xDC00))},
        {"\xEF\xBF\xBD"
         "a",
         std::u16string{char16_t(0xD83D), u'a'}},
        {"\xEF\xBF\xBD\xEF\xBF\xBD", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}},  // reversed pair
        {"\xEF\xBF\xBD\xEE\x80\x80", std::u16string{char16_t(0xD83D), char16_t(0xE000)}},  // high then non-surrogate
    };
    for (const Row& row : rows) {
        EXPECT_EQ(utf16ToUtf8(row.utf16), row.utf8);
    }
}

}  // namespace
