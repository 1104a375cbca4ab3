// The naming rules that need no report definition: default texts, counters, identifiers made from
// field names and the character rule of a name.
#include "tolvark/reportdefnames.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace tolvark {
namespace {

// Checks, mostly by tables of inputs and expected results, the naming functions that work without
// a controller. An object kind maps to a text and a counter kind, and ObjectNameCounters combines
// the two into numbered names. Identifiers made from free text and the default names are fed back
// into FindNameIdFault, so what the makers produce must also pass the character rule. The helper
// here renders names for failure messages, writing characters outside printable ASCII as their
// decimal code.
std::string shown(const SABstr& text)
{
    std::string out;
    for (const char16_t c : text.view()) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
        }
    }
    return out;
}

TEST(ReportDefNames, EachObjectKindHasItsTextAndCounter)
{
    struct Row {
        long kind;
        std::u16string_view text;
        // The kind whose counter does the numbering. It equals the kind itself except that 12
        // counts with 2, and kinds outside 1 to 12 share 0.
        long counterKind;
    };
    // The extreme long values make sure that a kind is range-checked before it selects anything.
    const Row rows[] = {
        {1, u"Field", 1},          {2, u"Text", 2},     {3, u"Line", 3},       {4, u"Box", 4},
        {5, u"Subreport", 5},      {6, u"Picture", 6},  {7, u"Chart", 7},      {8, u"Crosstab", 8},
        {9, u"BlobField", 9},      {10, u"Map", 10},    {11, u"OlapGrid", 11}, {12, u"Text", 2},
        {0, u"Invalid", 0},        {-1, u"Invalid", 0}, {13, u"Invalid", 0},   {LONG_MIN, u"Invalid", 0},
        {LONG_MAX, u"Invalid", 0},
    };
    for (const Row& row : rows) {
        const DefaultObjectName name = DefaultObjectNameOf(row.kind);
        EXPECT_EQ(name.text, row.text) << row.kind;
        EXPECT_EQ(name.counterKind, row.counterKind) << row.kind;
    }
}

TEST(ReportDefNames, EachAreaKindHasItsSectionText)
{
    // Kind 6 lies inside the range but has no text, so it gives an empty view just like kinds
    // outside 1 to 8.
    const std::pair<long, std::u16string_view> rows[] = {
        {1, u"ReportHeader"},
        {2, u"PageHeader"},
        {3, u"GroupHeader"},
        {4, u"Detail"},
        {5, u"GroupFooter"},
        {7, u"PageFooter"},
        {8, u"ReportFooter"},
        {6, u""},
        {0, u""},
        {9, u""},
        {-1, u""},
        {LONG_MIN, u""},
    };
    for (const auto& [kind, text] : rows) {
        EXPECT_EQ(SectionNameTextOf(kind), text) << kind;
    }
}

TEST(ReportDefNames, NumbersAreAppendedAsPlainDigits)
{
    EXPECT_EQ(NumberedName(u"Chart", 1).view(), u"Chart1");
    EXPECT_EQ(NumberedName(u"Text", 10).view(), u"Text10");
    EXPECT_EQ(NumberedName(u"\u4E2D", 205).view(), u"\u4E2D205");
    // The largest 32-bit unsigned value; handled as signed it would come out as -1.
    EXPECT_EQ(NumberedName(u"X", 4294967295u).view(), u"X4294967295");
    // A null prefix counts as empty, leaving only the digits.
    EXPECT_EQ(NumberedName(SABstr(), 7).view(), u"7");
    EXPECT_EQ(NumberedName(u"Invalid", 0).view(), u"Invalid0");
}

// Kinds in the order names are asked for, and the names expected; the kind reset stands for a Reset.
TEST(ReportDefNames, CountersNumberDefaultNamesPerCounterKind)
{
    // The value would itself be accepted as an unknown kind and use up an Invalid number, so the
    // loop must catch it before asking for a name.
    constexpr long reset = -1000;
    // Kinds are interleaved to show that the counters are independent: 2, 12, 2 and 12 give Text1
    // to Text4 although charts and fields come between them.
    const std::pair<long, std::u16string_view> steps[] = {
        {2, u"Text1"},     {12, u"Text2"},   {7, u"Chart1"},    {2, u"Text3"},      {1, u"Field1"},     {1, u"Field2"},
        {13, u"Invalid1"}, {0, u"Invalid2"}, {-5, u"Invalid3"}, {9, u"BlobField1"}, {11, u"OlapGrid1"}, {12, u"Text4"},
        {reset, u""},      {12, u"Text1"},   {7, u"Chart1"},    {0, u"Invalid1"},   {1, u"Field1"},
    };
    // One object serves all the steps, so each expected number depends on the steps before it.
    ObjectNameCounters counters;
    for (const auto& [kind, expected] : steps) {
        if (kind == reset) {
            counters.Reset();
            continue;
        }
        EXPECT_EQ(counters.MakeDefaultObjectName(kind).view(), expected) << kind;
    }
}

TEST(ReportDefNames, IdentifiersKeepLettersAndDigitsFromTheFirstLetterOn)
{
    struct Row {
        std::u16string text;
        std::u16string expected;
    };
    // Everything before the first letter is dropped, then letters and digits are kept: in "1st
    // Order-Date" the 1 goes, "st" starts the name, and the blank and hyphen vanish. The literal
    // with the unpaired surrogates is split because a hex escape would otherwise swallow the
    // following "a" as another digit.
    const Row rows[] = {
        {u"", u""},
        {u"1st Order-Date", u"stOrderDate"},
        {u"Customer.Name", u"CustomerName"},
        {u"Customer Name 2", u"CustomerName2"},
        {u"123", u""},
        {u"-_ .", u""},
        {u"_a_1", u"a1"},
        {u"Caf\u00E9 Cr\u00E8me", u"Caf\u00E9Cr\u00E8me"},
        {u"9\u00E9t\u00E9", u"\u00E9t\u00E9"},
        {u"\u4E2D\u6587 \u540D", u"\u4E2D\u6587\u540D"},
        {u"\u00A0a\u00A0b", u"ab"},
        {u"a\u0663", u"a\u0663"},            // digits are Unicode's too
        {u"a\U00020000b", u"a\U00020000b"},  // a letter written as a surrogate pair
        {u"\xD840"
         u"a\xDC00",
         u"a"},                              // unpaired surrogates are dropped
        {u"a\u0301", u"a"},                  // a combining mark is neither letter nor digit
        {u"\u2041x\u2030y", u"xy"},          // low bytes 0x41 and 0x30 are not "A" and "0"
        {u"\u0120\u0909", u"\u0120\u0909"},  // nor are low bytes 0x20 and 0x09 blanks
    };
    for (const Row& row : rows) {
        const SABstr identifier = MakeIdentifierName(SABstr(row.text));
        // Text with nothing usable gives an empty string that is not null; null comes back only
        // for null input, as checked after the loop.
        EXPECT_FALSE(identifier.isNull()) << shown(SABstr(row.text));
        EXPECT_EQ(identifier.view(), row.expected) << shown(SABstr(row.text));
        // An empty identifier would be reported as Missing, so only the others must pass the name
        // rule.
        if (!identifier.empty()) {
            EXPECT_EQ(FindNameIdFault(identifier), NameIdFault::None) << shown(identifier);
        }
    }
    EXPECT_TRUE(MakeIdentifierName(SABstr()).isNull());
}

TEST(ReportDefNames, NameIdsStartWithALetterAndGoOnWithLettersOrDigits)
{
    struct Row {
        std::u16string name;
        NameIdFault expected;
    };
    // Position matters for digits: U+0663 passes after a letter but fails in front. The row with
    // an embedded zero passes its length explicitly, since a plain literal would end at the zero
    // and be tested as the valid name "a".
    const Row rows[] = {
        {u"", NameIdFault::Missing},
        {u"abc", NameIdFault::None},
        {u"Text1", NameIdFault::None},
        {u"Caf\u00E9", NameIdFault::None},
        {u"\u00E9clair2", NameIdFault::None},
        {u"\u4E2D\u6587", NameIdFault::None},
        {u"\u540D1", NameIdFault::None},
        {u"a\u0663", NameIdFault::None},
        {u"\U00020000", NameIdFault::None},
        {u"a\U00020000", NameIdFault::None},
        {u"\u0120\u0909", NameIdFault::None},
        {u"9abc", NameIdFault::BadCharacter},
        {u"ab-c", NameIdFault::BadCharacter},
        {u"ab c", NameIdFault::BadCharacter},
        {u"_a", NameIdFault::BadCharacter},
        {u"a_", NameIdFault::BadCharacter},
        {u" ", NameIdFault::BadCharacter},
        {u"\u0663a", NameIdFault::BadCharacter},
        {u"a\u00A0", NameIdFault::BadCharacter},
        {u"\u00A0a", NameIdFault::BadCharacter},
        {u"\u2041x", NameIdFault::BadCharacter},  // low byte 0x41 is no letter here
        {u"a\u2030", NameIdFault::BadCharacter},  // nor is low byte 0x30 a digit
        {u"a\u0301", NameIdFault::BadCharacter},
        {u"a\xD840", NameIdFault::BadCharacter},
        {u"\xDC00"
         u"a",
         NameIdFault::BadCharacter},
        {std::u16string(u"a\0b", 3), NameIdFault::BadCharacter},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FindNameIdFault(SABstr(row.name)), row.expected) << shown(SABstr(row.name));
    }
    // Null and empty names are the same fault.
    EXPECT_EQ(FindNameIdFault(SABstr()), NameIdFault::Missing);
}

TEST(ReportDefNames, DefaultTextsAreValidNameIds)
{
    ObjectNameCounters counters;
    // The range reaches one past each end of 1 to 12, so the Invalid names are checked too.
    for (long kind = -1; kind <= 13; ++kind) {
        const SABstr name = counters.MakeDefaultObjectName(kind);
        EXPECT_EQ(FindNameIdFault(name), NameIdFault::None) << shown(name);
    }
    for (long kind = 1; kind <= 8; ++kind) {
        if (kind != 6) {
            // Builds the form used for sections of unnamed areas; kind 4, for example, gives
            // DetailSection1.
            const SABstr name = NumberedName(SABstr(std::u16string(SectionNameTextOf(kind)) + u"Section"), 1);
            EXPECT_EQ(FindNameIdFault(name), NameIdFault::None) << shown(name);
        }
    }
}

// The fault is the message the controller raises, so it must name the right string.
TEST(ReportDefNames, FaultsNameTheirMessages)
{
    constexpr LANGID english = 0x0409;
    // Zero is kept for no fault; the other enumerators double as string resource ids, so
    // renumbering them would change the message that is loaded.
    EXPECT_EQ(static_cast<unsigned>(NameIdFault::None), 0u);
    EXPECT_EQ(SABstr::LoadString(english, static_cast<UINT>(NameIdFault::Missing)).view(), u"Object name is missing.");
    EXPECT_EQ(SABstr::LoadString(english, static_cast<UINT>(NameIdFault::BadCharacter)).view(),
              u"The characters of name ID must be alphabetic or numeric.");
}

}  // namespace
}  // namespace tolvark
