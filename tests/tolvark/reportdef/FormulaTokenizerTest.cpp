// The formula tokenizer and the group-name and summary parsers over it.
#include "tolvark/tokeniterator.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/com/FailingAllocation.h"

namespace tolvark {
namespace {

using Tokens = std::vector<std::pair<std::u16string, int>>;

// Every token of the text with its delimiter flag, at most limit of them (a tokenizer that stops
// advancing must not hang the test).
Tokens readAll(TokenIterator& tokens, std::size_t limit = 1000)
{
    Tokens read;
    std::u16string token;
    // Starts at 2, which is neither flag value, so a Next that found a token without setting the
    // flag would show up as a wrong pair.
    unsigned char isDelimiter = 2;
    // The size is tested before Next is called, so reaching the limit leaves the following token
    // unread in the tokenizer.
    while (read.size() < limit && tokens.Next(token, isDelimiter)) {
        read.emplace_back(token, isDelimiter);
    }
    return read;
}

// A tokenizer set up as the summary parser sets it up.
void configureLikeSummaries(TokenIterator& tokens, std::u16string_view text)
{
    // The same mark opens and closes a quoted part, and the escape is that mark doubled. Inside
    // quotes, two of them therefore give one mark instead of ending the part.
    tokens.SetQuote(u"\"");
    tokens.SetEscape(u"\"\"");
    // None of these one-unit delimiters is the start of another, so the order they are added in
    // makes no difference here, unlike in TriesDelimitersInTheOrderTheyWereAdded.
    for (const char16_t* delimiter : {u"(", u"{", u"}", u")", u","}) {
        tokens.AddDelimiter(delimiter);
    }
    tokens.SetText(text);
}

std::string printable(std::u16string_view text)
{
    std::string out;
    for (const char16_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            out += "\\u" + std::to_string(static_cast<unsigned>(c));
        }
    }
    return out;
}

// Delimiters come back as tokens of their own with flag 1, and the text between them with flag 0.
// Blanks are not stripped: "GroupName " keeps its trailing blank, which the group-name and summary
// lookups below depend on.
TEST(FormulaTokenizer, SplitsAtDelimitersQuotesAndEscapes)
{
    struct Row {
        std::u16string text;
        Tokens expected;
    };
    // Quoted and unquoted stretches join into one token until a delimiter stands outside quotes.
    // In a"b,c"d,e the first comma is quoted and the second is not, which gives ab,cd then the
    // comma then e.
    const Row rows[] = {
        {u"", {}},
        {u"(", {{u"(", 1}}},
        {u"((", {{u"(", 1}, {u"(", 1}}},
        {u"ab(cd", {{u"ab", 0}, {u"(", 1}, {u"cd", 0}}},
        {u"GroupName ({A.B})", {{u"GroupName ", 0}, {u"(", 1}, {u"{", 1}, {u"A.B", 0}, {u"}", 1}, {u")", 1}}},
        {u" , ", {{u" ", 0}, {u",", 1}, {u" ", 0}}},
        {u"\"a,(b\"", {{u"a,(b", 0}}},                            // delimiters inside quotes are text
        {u"\"a\"\"b\"", {{u"a\"b", 0}}},                          // two quotes inside stand for one
        {u"\"\"(", {{u"", 0}, {u"(", 1}}},                        // an empty quoted part is a token
        {u"x\"\"(", {{u"x", 0}, {u"(", 1}}},                      // after characters it is nothing
        {u"\"abc", {{u"abc", 0}}},                                // an unclosed quote runs to the end
        {u"a\"b,c\"d,e", {{u"ab,cd", 0}, {u",", 1}, {u"e", 0}}},  // quotes inside a token
        {u"\u4E2D(\u00A0)", {{u"\u4E2D", 0}, {u"(", 1}, {u"\u00A0", 0}, {u")", 1}}},
        {u"a\U00020000b{", {{u"a\U00020000b", 0}, {u"{", 1}}},
        {u"\xD840(\xDC00", {{u"\xD840", 0}, {u"(", 1}, {u"\xDC00", 0}}},  // lone surrogates are units
    };
    for (const Row& row : rows) {
        // A new tokenizer for each row, so that no setting, position or buffer carries over from
        // the row before.
        TokenIterator tokens;
        configureLikeSummaries(tokens, row.text);
        EXPECT_EQ(readAll(tokens), row.expected) << printable(row.text);
    }
}

// The first delimiter added that matches wins, not the longest. On "abca", adding ab before a
// gives ab, c, a; adding a before ab gives a, bc, a, and ab is never reached.
TEST(FormulaTokenizer, TriesDelimitersInTheOrderTheyWereAdded)
{
    struct Row {
        std::vector<std::u16string> delimiters;
        Tokens expected;
    };
    const Row rows[] = {
        {{u"ab", u"a"}, {{u"ab", 1}, {u"c", 0}, {u"a", 1}}},
        {{u"a", u"ab"}, {{u"a", 1}, {u"bc", 0}, {u"a", 1}}},
        {{u"ca"}, {{u"ab", 0}, {u"ca", 1}}},
    };
    for (const Row& row : rows) {
        TokenIterator tokens;
        for (const std::u16string& delimiter : row.delimiters) {
            tokens.AddDelimiter(delimiter);
        }
        tokens.SetText(u"abca");
        // The first delimiter is enough to name the failing row, since it differs in each of them.
        EXPECT_EQ(readAll(tokens), row.expected) << printable(row.delimiters.front());
    }
}

// Quote, escape and delimiters may lie outside ASCII, and a delimiter may be longer than one unit.
// The doubled arrow splits the text, while the single arrow in the last token matches no delimiter
// and stays as text.
TEST(FormulaTokenizer, QuotesAndDelimitersMayBeAnyUnits)
{
    TokenIterator tokens;
    tokens.SetQuote(u"\u300C");
    tokens.SetEscape(u"\u300C\u300C");
    tokens.AddDelimiter(u"\u3001");
    tokens.AddDelimiter(u"\u2192\u2192");
    tokens.SetText(u"a\u3001\u300Cb\u3001\u300C\u300Cc\u300C\u2192\u2192d\u2192e");
    EXPECT_EQ(readAll(tokens),
              (Tokens{{u"a", 0}, {u"\u3001", 1}, {u"b\u3001\u300Cc", 0}, {u"\u2192\u2192", 1}, {u"d\u2192e", 0}}));
}

// With no quote set, the quotation marks are ordinary characters and stay in the token.
TEST(FormulaTokenizer, WithoutQuoteOrDelimitersTheWholeTextIsOneToken)
{
    TokenIterator tokens;
    tokens.SetText(u"Sum (\"{A.B}\")");
    EXPECT_EQ(readAll(tokens), (Tokens{{u"Sum (\"{A.B}\")", 0}}));
}

TEST(FormulaTokenizer, AtTheEndNextAnswersFalseAndLeavesTheTokenAlone)
{
    TokenIterator tokens;
    std::u16string token = u"kept";
    // 7 is neither flag value, so a Next that wrote the flag at the end of the text would be
    // noticed.
    unsigned char isDelimiter = 7;
    EXPECT_FALSE(tokens.Next(token, isDelimiter));  // a fresh tokenizer has an empty text
    EXPECT_EQ(token, u"kept");
    EXPECT_EQ(isDelimiter, 7);

    // The tokenizer has already answered false once; new text makes it deliver tokens again.
    configureLikeSummaries(tokens, u"(x");
    ASSERT_TRUE(tokens.Next(token, isDelimiter));
    EXPECT_EQ(isDelimiter, 1);
    ASSERT_TRUE(tokens.Next(token, isDelimiter));
    EXPECT_EQ(token, u"x");
    EXPECT_EQ(isDelimiter, 0);  // reset on every token found
    EXPECT_FALSE(tokens.Next(token, isDelimiter));
    EXPECT_EQ(token, u"x");
}

TEST(FormulaTokenizer, SetTextStartsAgainFromTheFirstCharacter)
{
    TokenIterator tokens;
    configureLikeSummaries(tokens, u"a(b");
    std::u16string token;
    unsigned char isDelimiter = 0;
    ASSERT_TRUE(tokens.Next(token, isDelimiter));
    // Only "a" has been read so far, so the unread "(b" must be dropped. The delimiters outlive
    // the change of text: the closing parenthesis is still split off without being added again.
    tokens.SetText(u"c)");
    EXPECT_EQ(readAll(tokens), (Tokens{{u"c", 0}, {u")", 1}}));
}

// An empty delimiter matches everywhere without reading anything: taken in, it would hand out
// empty tokens for ever.
TEST(FormulaTokenizer, AnEmptyDelimiterIsIgnored)
{
    TokenIterator tokens;
    tokens.AddDelimiter(u"");
    tokens.AddDelimiter(u",");
    tokens.SetText(u"ab,c");
    // The limit of 10 ends the loop quickly if empty tokens are handed out; three are expected.
    EXPECT_EQ(readAll(tokens, 10), (Tokens{{u"ab", 0}, {u",", 1}, {u"c", 0}}));
}

// Each escape yields a whole quote, so a quote longer than its escape makes a token longer than
// the text: the buffer must grow past the text's length (the sanitizer build sees any overrun).
TEST(FormulaTokenizer, AQuoteLongerThanItsEscapeStillFitsTheToken)
{
    // With n escapes the text has n + 6 units and the token 3n. One escape gives 3 of 7, which
    // fits; 10 give 30 against 16, and 300 give 900 against 306, so the buffer has to grow during
    // the token.
    for (const std::size_t escapes : {std::size_t{1}, std::size_t{10}, std::size_t{300}}) {
        TokenIterator tokens;
        tokens.SetQuote(u"<q>");
        tokens.SetEscape(u"!");
        tokens.SetText(u"<q>" + std::u16string(escapes, u'!') + u"<q>");
        std::u16string expected;
        for (std::size_t i = 0; i < escapes; ++i) {
            expected += u"<q>";
        }
        EXPECT_EQ(readAll(tokens), (Tokens{{expected, 0}})) << escapes;
    }
}

// The short text is read first so that the tokenizer already has a buffer when the text of 20001
// units arrives. Growing must not lose or cut either half around the comma.
TEST(FormulaTokenizer, TheBufferGrowsForALongerText)
{
    TokenIterator tokens;
    configureLikeSummaries(tokens, u"ab");
    EXPECT_EQ(readAll(tokens), (Tokens{{u"ab", 0}}));
    const std::u16string longText(10000, u'\u4E2D');
    tokens.SetText(longText + u"," + longText);
    EXPECT_EQ(readAll(tokens), (Tokens{{longText, 0}, {u",", 1}, {longText, 0}}));
}

TEST(FormulaTokenizer, ABufferThatCannotBeHadThrowsAndLeavesTheTokenizerUsable)
{
    TokenIterator tokens;
    configureLikeSummaries(tokens, u"{A.B}");
    std::u16string token;
    unsigned char isDelimiter = 0;
    {
        // Kept in a block of its own because the readAll after it needs memory itself, for its
        // vector and strings.
        testsupport::FailingAllocation noMemory;
        EXPECT_THROW(tokens.Next(token, isDelimiter), std::bad_alloc);
        // Shows that the exception came from an allocation that was really refused.
        EXPECT_GT(noMemory.refused(), 0u);
    }
    // The first token is still the opening brace, so the failed Next consumed nothing.
    EXPECT_EQ(readAll(tokens), (Tokens{{u"{", 1}, {u"A.B", 0}, {u"}", 1}}));
}

// White space as the whole system reads it. Characters above U+00FF whose low byte is a blank
// (U+0120, U+4E20, U+0909, U+0A0D) are no white space: a classifier handed a truncated unit would
// strip them.
TEST(FormulaTokenizer, TrimRemovesWhiteSpaceAtBothEndsOnly)
{
    struct Row {
        std::u16string text;
        std::u16string expected;
    };
    // A text of nothing but blanks gives an empty result, and blanks between characters are kept.
    // The ideographic space U+3000, the em space U+2003 and the line separator U+2028 are stripped
    // like ASCII blanks.
    const Row rows[] = {
        {u"", u""},
        {u"   ", u""},
        {u"  {A.B}  ", u"{A.B}"},
        {u"a b", u"a b"},
        {u" \t\r\n\v\f{A.B}\f\v\n\r\t ", u"{A.B}"},
        {u"\u3000{A.B}\u2003\u2028", u"{A.B}"},
        {u"\u00A0{A.B}\u00A0", u"\u00A0{A.B}\u00A0"},  // a no-break space holds text together
        {u"\u0120{\u4E2D.\u00E9}\u4E20", u"\u0120{\u4E2D.\u00E9}\u4E20"},
        {u"\u0909x\u0A0D", u"\u0909x\u0A0D"},
        {u" \U00020000 ", u"\U00020000"},
        {u" \xD840 ", u"\xD840"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(TokenIterator::Trim(row.text), row.expected) << printable(row.text);
    }
}

// The result has two ways of holding no field. An empty string means the text was read as a group
// name but no brace follows the parenthesis; nullopt means the text does not start with exactly
// "GroupName " or ends before the field is complete.
TEST(FormulaTokenizer, GroupNameTextsGiveTheirField)
{
    struct Row {
        std::u16string text;
        std::optional<std::u16string> expected;
    };
    const Row rows[] = {
        {u"GroupName ({Customer.Country})", u"{Customer.Country}"},
        {u"GroupName ({A.B}) and more", u"{A.B}"},
        {u"GroupName ({\u4E2D\u6587.\u00E9t\u00E9})", u"{\u4E2D\u6587.\u00E9t\u00E9}"},
        {u"GroupName ({\"x}y\"})", u"{x}y}"},  // a quoted brace is text
        {u"GroupName ){A.B})", u"{A.B}"},      // the opening parenthesis is not examined
        {u"GroupName (abc)", u""},
        {u"GroupName (){A.B}", u""},
        {u"GroupName ({A.B", std::nullopt},
        {u"GroupName ({", std::nullopt},
        {u"GroupName (", std::nullopt},
        {u"GroupName ", std::nullopt},
        {u"GroupName({Customer.Country})", std::nullopt},
        {u"GroupName  ({A.B})", std::nullopt},
        {u"groupname ({A.B})", std::nullopt},
        {u" GroupName ({A.B})", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Row& row : rows) {
        // Comparing the optionals themselves keeps the empty string and nullopt apart.
        EXPECT_EQ(ParseGroupNameFormula(row.text), row.expected) << printable(row.text);
    }
}

// A row matches when its display text contains the token, and the lowest row wins. "Count " is
// also part of "DistinctCount (...)", but row 6 comes before row 9; "m" is found in "Sum" before
// "Maximum". The empty token is contained in row 0. Case counts, and a token longer than the
// display text, such as "Sum (...) ", matches nothing.
TEST(FormulaTokenizer, SummaryOperationsAreFoundByTheFirstRowHoldingTheToken)
{
    struct Row {
        std::u16string token;
        std::optional<long> expected;
    };
    const Row rows[] = {
        {u"", 0},
        {u"Sum ", 0},
        {u"Average ", 1},
        {u"Variance ", 2},
        {u"StdDev ", 3},
        {u"Maximum ", 4},
        {u"Minimum ", 5},
        {u"Count ", 6},
        {u"PopulationVariance ", 7},
        {u"PopulationStdDev ", 8},
        {u"DistinctCount ", 9},
        {u"Count", 6},
        {u"istinct", 9},
        {u"(...)", 0},
        {u"m", 0},
        {u"sum ", std::nullopt},
        {u"Total ", std::nullopt},
        {u"Sum (...) ", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<SummaryOperation> found = FindSummaryOperation(row.token);
        // Reduces the found row to its number so that a missing row and a wrong row are compared
        // in one step.
        EXPECT_EQ(found ? std::optional<long>(found->number) : std::nullopt, row.expected) << printable(row.token);
    }
}

// The order of the table matters even for full texts: "Count (...)" is contained in "DistinctCount
// (...)" too, and gives 6 only because its own row is met first.
TEST(FormulaTokenizer, EachDisplayTextFindsItsOwnRow)
{
    const std::u16string_view texts[] = {
        u"Sum (...)",
        u"Average (...)",
        u"Variance (...)",
        u"StdDev (...)",
        u"Maximum (...)",
        u"Minimum (...)",
        u"Count (...)",
        u"PopulationVariance (...)",
        u"PopulationStdDev (...)",
        u"DistinctCount (...)",
    };
    for (long number = 0; number < 10; ++number) {
        const std::optional<SummaryOperation> found = FindSummaryOperation(texts[number]);
        // Must stop the test on an empty result, since the next lines read through it.
        ASSERT_TRUE(found) << number;
        EXPECT_EQ(found->number, number);
        EXPECT_EQ(found->text, texts[number]);
    }
}

TEST(FormulaTokenizer, SummaryTextsGiveOperationAndFields)
{
    struct Row {
        std::u16string text;
        std::optional<SummaryFormula> expected;
    };
    const auto one = [](long operation, std::u16string field) {
        return std::optional<SummaryFormula>(SummaryFormula{operation, std::move(field), std::nullopt});
    };
    const auto two = [](long operation, std::u16string field, std::u16string second) {
        return std::optional<SummaryFormula>(SummaryFormula{operation, std::move(field), std::move(second)});
    };
    // Field names keep their braces but lose their quotes, and white space around them is trimmed.
    // A comma obliges the text to supply a second field: "{}" counts as one, a bare closing
    // parenthesis does not. What follows the closing parenthesis is ignored.
    const Row rows[] = {
        {u"Sum ({Orders.Amount})", one(0, u"{Orders.Amount}")},
        {u"Maximum ({Orders.Amount}, {Customer.Region})", two(4, u"{Orders.Amount}", u"{Customer.Region}")},
        {u"Minimum ({A.B},{C.D})", two(5, u"{A.B}", u"{C.D}")},
        {u"DistinctCount ({A.B})", one(9, u"{A.B}")},
        {u"Count ({A.B})", one(6, u"{A.B}")},
        {u"PopulationStdDev ({A.B})", one(8, u"{A.B}")},
        {u"Average ( {A.B} )", one(1, u"{A.B}")},
        {u"Sum ({A.B}, \u3000{C.D}\u2003)", two(0, u"{A.B}", u"{C.D}")},
        {u"Sum ({\"A,B\".C})", one(0, u"{A,B.C}")},
        {u"Sum ({\u4E2D.\u00E9})", one(0, u"{\u4E2D.\u00E9}")},
        {u"Sum ({A.B}, {})", two(0, u"{A.B}", u"{}")},
        {u"Sum ({A.B}) more", one(0, u"{A.B}")},
        {u"Total ({A.B})", std::nullopt},
        {u"Sum (A.B)", std::nullopt},
        {u"Sum ({A.B}", std::nullopt},
        {u"Sum ({A.B},", std::nullopt},
        {u"Sum ({A.B}, {C.D", std::nullopt},
        {u"Sum ({A.B}, )", std::nullopt},
        {u"Sum (", std::nullopt},
        {u"Sum ", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Row& row : rows) {
        const std::optional<SummaryFormula> parsed = ParseSummaryFormula(row.text);
        // An assertion rather than an expectation: past this point a parsed result implies an
        // expected one, so both can be read without a further check.
        ASSERT_EQ(parsed.has_value(), row.expected.has_value()) << printable(row.text);
        if (parsed) {
            EXPECT_EQ(parsed->operation, row.expected->operation) << printable(row.text);
            EXPECT_EQ(parsed->fieldName, row.expected->fieldName) << printable(row.text);
            EXPECT_EQ(parsed->secondFieldName, row.expected->secondFieldName) << printable(row.text);
        }
    }
}

}  // namespace
}  // namespace tolvark
