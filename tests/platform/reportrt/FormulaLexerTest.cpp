// The formula's tokens: their kinds, values and places in the text.
#include "platform/reportrt/FormulaLexer.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::reportrt::formula {
namespace {

using K = TokenKind;

// Each expected list ends with End, even for empty or blank text, so a reader of tokens can look
// at the current one without testing for an empty list. There is no kind for a minus sign: it
// belongs to the number, so "1 -2" gives two Integers.
TEST(FormulaLexerTest, KindsAndPlaces)
{
    struct KindsCase {
        const char* formula;
        std::vector<K> kinds;
    };
    // Operators take the longest match and a blank ends them: "<><" is NotEqual then Less, while
    // "< >" is Less then Greater.
    const KindsCase cases[] = {
        {"", {K::End}},
        {"  \t\n", {K::End}},
        {"( ) [ ] , = <> < <= > >=",
         {K::LeftParen, K::RightParen, K::LeftBracket, K::RightBracket, K::Comma, K::Equal, K::NotEqual, K::Less,
          K::LessEqual, K::Greater, K::GreaterEqual, K::End}},
        {"< > <>< =", {K::Less, K::Greater, K::NotEqual, K::Less, K::Equal, K::End}},
        {"AND or Not LIKE iN To date DATETIME True fAlSe",
         {K::And, K::Or, K::Not, K::Like, K::In, K::To, K::Date, K::DateTime, K::True, K::False, K::End}},
        {"{A.B}<>'x'", {K::Field, K::NotEqual, K::Text, K::End}},
        {"Date(2024,3,1)",
         {K::Date, K::LeftParen, K::Integer, K::Comma, K::Integer, K::Comma, K::Integer, K::RightParen, K::End}},
        {"1 -2 3.5 -0.25", {K::Integer, K::Integer, K::Decimal, K::Decimal, K::End}},
    };
    for (const KindsCase& c : cases) {
        std::vector<K> kinds;
        for (const Token& t : tokenize(QString::fromUtf8(c.formula)))
            kinds.push_back(t.kind);
        EXPECT_EQ(kinds, c.kinds) << c.formula;
    }

    // Positions count from 0 and lengths count the text as written. After two blanks {A.B} covers
    // 2 to 6, "<=" starts at 8, and the quoted text starts at 11 with length 6, since both outer
    // quotes and the doubled one count although its value is only x'y.
    const auto tokens = tokenize(QStringLiteral("  {A.B} <= 'x''y'"));
    ASSERT_EQ(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].position, 2);
    EXPECT_EQ(tokens[0].length, 5);
    EXPECT_EQ(tokens[1].position, 8);
    EXPECT_EQ(tokens[1].length, 2);
    EXPECT_EQ(tokens[2].position, 11);
    EXPECT_EQ(tokens[2].length, 6);
    // End sits just past the last character, which gives an error at the end of a formula a place
    // to name.
    EXPECT_EQ(tokens[3].position, 17);
}

// The outer quotes or braces are dropped and a doubled quote of the enclosing kind becomes one,
// while the other kind stays as it is. A field loses its outer blanks but keeps inner ones and its
// case.
TEST(FormulaLexerTest, TextsAndFieldsKeepWhatWasWritten)
{
    struct TextCase {
        const char16_t* formula;
        K kind;
        const char16_t* text;
    };
    const TextCase cases[] = {
        {u"'O''Neil'", K::Text, u"O'Neil"},
        {u"''", K::Text, u""},
        {u"''''", K::Text, u"'"},
        {u"\"say \"\"hi\"\"\"", K::Text, u"say \"hi\""},
        {u"\"it's\"", K::Text, u"it's"},
        {u"'a \"b\"'", K::Text, u"a \"b\""},
        {u"'two\nlines'", K::Text, u"two\nlines"},
        {u"'Äpfel \U0001F69B'", K::Text, u"Äpfel \U0001F69B"},
        {u"{TblMst_Barang.NamaBrg}", K::Field, u"TblMst_Barang.NamaBrg"},
        {u"{ tblmst_barang.NAMABRG }", K::Field, u"tblmst_barang.NAMABRG"},
        {u"{Tbl Misc.Nama Field}", K::Field, u"Tbl Misc.Nama Field"},
    };
    for (const TextCase& c : cases) {
        const auto tokens = tokenize(QString::fromUtf16(c.formula));
        // One token and End. For '''' this shows that the two middle quotes are read as one
        // escaped quote, not as the end of one text and the start of another.
        ASSERT_EQ(tokens.size(), 2u) << QString::fromUtf16(c.formula).toStdString();
        EXPECT_EQ(tokens[0].kind, c.kind);
        EXPECT_EQ(tokens[0].text, QString::fromUtf16(c.text));
    }
}

TEST(FormulaLexerTest, NumbersKeepTheirValue)
{
    // The plain auto return type copies the token out before the temporary list it sits in is
    // destroyed.
    auto first = [](const char* text) { return tokenize(QString::fromLatin1(text)).front(); };
    EXPECT_EQ(first("0").integer, 0);
    EXPECT_EQ(first("25000001").integer, 25000001);
    EXPECT_EQ(first("-17").integer, -17);
    EXPECT_EQ(first("9223372036854775807").integer, INT64_MAX);
    // The digits alone are one more than INT64_MAX, so this value fits only when it is read
    // together with its sign.
    EXPECT_EQ(first("-9223372036854775808").integer, INT64_MIN);
    EXPECT_EQ(first("007").integer, 7);
    EXPECT_DOUBLE_EQ(first("1.25").decimal, 1.25);
    EXPECT_DOUBLE_EQ(first("-0.5").decimal, -0.5);
    // Twenty nines exceed INT64_MAX, which has 19 digits, so the number becomes a Decimal instead
    // of wrapping; the nearest double is 1e20.
    const Token big = first("99999999999999999999");
    EXPECT_EQ(big.kind, K::Decimal);
    EXPECT_DOUBLE_EQ(big.decimal, 1e20);
}

}  // namespace
}  // namespace platform::reportrt::formula
