// Tests of SABstr: equality with and without case, slicing (including the ranges that give the
// null string), trimming and its sharing of unchanged text, prefixes, joining, BSTR round trips
// and string-table lookups.
#include "shared/lib/sabstr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Tables write the null string as nullptr.
std::u16string show(const char16_t* text)
{
    // The quotes keep the empty string apart from the null one in a failure message.
    return text == nullptr ? u"<null>" : std::u16string(u"\"") + text + u"\"";
}

std::string utf8(const std::u16string& text)
{
    return std::string(text.begin(), text.end());  // the tables are ASCII
}

TEST(SABstrTest, EqualTable)
{
    struct Row {
        const char16_t* a;
        const char16_t* b;
        bool ignoreCase;
        bool expected;
    };
    // Null and empty count as equal in either order, with or without case. A trailing space does
    // count. The sharp s equals "SS" when case is ignored, so texts of 6 and 7 characters can be
    // equal, and a difference in length alone must not decide that comparison.
    const Row rows[] = {
        {nullptr, nullptr, false, true}, {nullptr, u"", false, true},
        {u"", nullptr, true, true},      {nullptr, u"a", false, false},
        {u"a", nullptr, true, false},    {u"", u"a", false, false},
        {u"abc", u"abc", false, true},   {u"abc", u"ABC", false, false},
        {u"abc", u"ABC", true, true},    {u"abc", u"abd", true, false},
        {u"abc", u"abc ", true, false},  {u"Stra\u00DFe", u"STRASSE", true, true},
        {u"ab", u"abc", false, false},   {u"\u00C9t\u00E9", u"\u00E9T\u00C9", true, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SABstr::Equal(SABstr(row.a), SABstr(row.b), row.ignoreCase), row.expected)
            << utf8(show(row.a)) << " vs " << utf8(show(row.b)) << " ignoreCase=" << row.ignoreCase;
    }
}

TEST(SABstrTest, EqualHoldsForTheSameSharedText)
{
    const SABstr text(u"x");
    const SABstr copy = text;
    // First makes sure that copying shares the text, so that the comparison below really is one of
    // a text with itself.
    EXPECT_TRUE(copy.sharesTextWith(text));
    EXPECT_TRUE(SABstr::Equal(text, copy));
}

TEST(SABstrTest, MidTable)
{
    // start is included and end is not; an end of -1 stands for the end of the text.
    struct Row {
        const char16_t* text;
        long start;
        long end;
        const char16_t* expected;
    };
    // A range that is empty, reversed or partly outside gives null and is not cut to fit. For
    // "hello", [4, 5) gives "o", but [0, 6) gives null because 6 is past the length of 5. Starting
    // at 5 leaves nothing and gives null too. Only -1 is accepted as a negative end, so -2 gives
    // null.
    const Row rows[] = {
        {u"hello", 1, 3, u"el"},    {u"hello", 0, -1, u"hello"}, {u"hello", 2, -1, u"llo"},   {u"hello", 4, 5, u"o"},
        {u"hello", 0, 5, u"hello"}, {u"hello", 5, -1, nullptr},  {u"hello", 9, -1, nullptr},  {u"hello", 0, 6, nullptr},
        {u"hello", 2, 2, nullptr},  {u"hello", -1, 3, nullptr},  {u"hello", -1, -1, nullptr}, {u"hello", 3, 2, nullptr},
        {u"hello", 2, -2, nullptr}, {u"", 0, -1, nullptr},       {nullptr, 0, -1, nullptr},
    };
    for (const Row& row : rows) {
        const SABstr result = SABstr::Mid(SABstr(row.text), row.start, row.end);
        const std::string where =
            utf8(show(row.text)) + " [" + std::to_string(row.start) + ", " + std::to_string(row.end) + ")";
        // view() cannot tell null from empty, so the null flag is checked by itself.
        if (row.expected == nullptr) {
            EXPECT_TRUE(result.isNull()) << where << " gave " << utf8(std::u16string(result.view()));
        } else {
            EXPECT_FALSE(result.isNull()) << where;
            EXPECT_EQ(result.view(), row.expected) << where;
        }
    }
}

TEST(SABstrTest, MidFromTakesTheRestOrARange)
{
    const SABstr text(u"report");
    // Without an end the slice runs to the end of the text. The rules of Mid hold here as well: a
    // start equal to the length of 6, or a negative one, gives null.
    EXPECT_EQ(SABstr::MidFrom(text, 2).view(), u"port");
    EXPECT_EQ(SABstr::MidFrom(text, 2, 4).view(), u"po");
    EXPECT_TRUE(SABstr::MidFrom(text, 6).isNull());
    EXPECT_TRUE(SABstr::MidFrom(text, -3).isNull());
}

TEST(SABstrTest, TrimTable)
{
    struct Row {
        const char16_t* text;
        const char16_t* expected;
    };
    // White space goes from both ends and stays inside. The em space U+2003 counts as white space,
    // the no-break space U+00A0 does not. Null and all-white texts become the empty string, not
    // null.
    const Row rows[] = {
        {u"  a b  ", u"a b"}, {u"\t\r\nx", u"x"}, {u"x \u2003", u"x"}, {u"   ", u""},
        {u"", u""},           {nullptr, u""},     {u"abc", u"abc"},    {u"\u00A0a\u00A0", u"\u00A0a\u00A0"},
    };
    for (const Row& row : rows) {
        const SABstr result = SABstr::Trim(SABstr(row.text));
        EXPECT_FALSE(result.isNull()) << utf8(show(row.text));
        EXPECT_EQ(result.view(), row.expected) << utf8(show(row.text));
    }
}

TEST(SABstrTest, TrimSharesUnchangedTextAndOneEmptyString)
{
    const SABstr clean(u"abc");
    // Text with nothing to trim is handed back without a copy, so the result shares it.
    EXPECT_TRUE(SABstr::Trim(clean).sharesTextWith(clean));

    const SABstr padded(u" abc");
    EXPECT_FALSE(SABstr::Trim(padded).sharesTextWith(padded));

    const SABstr fromWhite = SABstr::Trim(SABstr(u" \t "));
    const SABstr fromEmpty = SABstr::Trim(SABstr(u""));
    const SABstr fromNull = SABstr::Trim(SABstr());
    // The empty results share one text, whether they come from white space, an empty string or
    // null.
    EXPECT_TRUE(fromWhite.sharesTextWith(fromEmpty));
    EXPECT_TRUE(fromWhite.sharesTextWith(fromNull));
}

TEST(SABstrTest, StartsWithTable)
{
    struct Row {
        const char16_t* text;
        const char16_t* prefix;
        long start;
        bool expected;
    };
    // The start is tested before the prefix: an empty prefix matches at 5, the end of "hello", but
    // not at 6. A null prefix acts like an empty one. A null text matches nothing, not even a null
    // prefix, whereas an empty text starts with an empty prefix.
    const Row rows[] = {
        {u"hello", u"he", 0, true},   {u"hello", u"lo", 3, true},      {u"hello", u"lo", 4, false},
        {u"hello", u"He", 0, false},  {u"hello", u"hello!", 0, false}, {u"hello", u"", 5, true},
        {u"hello", nullptr, 2, true}, {u"hello", u"o", 5, false},      {u"hello", u"", 6, false},
        {u"hello", u"el", -1, false}, {nullptr, u"", 0, false},        {nullptr, nullptr, 0, false},
        {u"", u"", 0, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(SABstr::StartsWith(SABstr(row.text), SABstr(row.prefix), row.start), row.expected)
            << utf8(show(row.text)) << " prefix " << utf8(show(row.prefix)) << " at " << row.start;
    }
}

TEST(SABstrTest, ConcatJoinsPartsAndSkipsNullOnes)
{
    EXPECT_EQ(SABstr::Concat({u"Sum", SABstr(), u" of ", u"", u"Sales"}).view(), u"Sum of Sales");

    // Joining only null parts gives the empty string, so a caller need not test the result of
    // Concat for null here.
    const SABstr nothing = SABstr::Concat({SABstr(), SABstr()});
    EXPECT_FALSE(nothing.isNull());
    EXPECT_TRUE(nothing.empty());

    // Fourteen parts, to show that a longer list is joined whole and in order.
    const SABstr many =
        SABstr::Concat({u"a", u"b", u"c", u"d", u"e", u"f", u"g", u"h", u"i", u"j", u"k", u"l", u"m", u"n"});
    EXPECT_EQ(many.view(), u"abcdefghijklmn");
}

TEST(SABstrTest, BstrRoundTripKeepsEmbeddedNulsAndNull)
{
    // The length is given because a constructor taking only the literal would stop at the embedded
    // nul and keep one character.
    const std::u16string withNul(u"a\0b", 3);
    platform::com::ComBstr source(withNul);
    const SABstr text = SABstr::fromBstr(source.get());
    EXPECT_EQ(text.length(), 3u);
    EXPECT_EQ(text.view(), withNul);

    platform::com::ComBstr back = text.toComBstr();
    EXPECT_EQ(back.view(), withNul);

    // Null stays null in both directions, while an empty text below becomes an allocated BSTR of
    // length 0.
    EXPECT_TRUE(SABstr::fromBstr(nullptr).isNull());
    EXPECT_EQ(SABstr().toBstr(), nullptr);

    platform::com::ComBstr empty = SABstr(u"").toComBstr();
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.length(), 0u);
}

TEST(SABstrTest, LoadStringReadsTheStringTable)
{
    // 0x0409 is the language identifier for US English. The insert mark in the second text comes
    // back unreplaced, since filling it in is the formatter's work.
    EXPECT_EQ(SABstr::LoadString(0x0409, 4127).view(), u"True");
    EXPECT_EQ(SABstr::LoadString(0x0409, 4109).view(), u"Sum of %1");

    // An identifier that is not in the table gives the empty string and not null.
    const SABstr absent = SABstr::LoadString(0x0409, 0xFFFF0);
    EXPECT_FALSE(absent.isNull());
    EXPECT_TRUE(absent.empty());
}

}  // namespace
