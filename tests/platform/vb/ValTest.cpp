// Val: reading the number at the start of a text as the old runtime did.
#include "platform/vb/Val.h"

#include "platform/vb/VbError.h"

#include <gtest/gtest.h>

#include <cmath>

namespace platform::vb {
namespace {

// Feeds texts to Val and compares the number it reads from their start; whatever follows that
// number is ignored, and a text without one gives 0. Results too large to represent must throw the
// overflow error, while ones too small become 0.
struct ValCase {
    const char16_t* text;
    double expected;
};

TEST(ValTest, ReadsTheLeadingNumber)
{
    // Blanks are skipped even between digits, so " 1 2 . 5 " is 12.5. D works like E, and an
    // exponent without digits is dropped: "1e+" is 1. "&o778" stops at the 8 and reads octal 77,
    // which is 63. A sign before & is not accepted.
    const ValCase cases[] = {
        {u"", 0},       {u"abc", 0},    {u"0", 0},         {u"42", 42},     {u"  42", 42},        {u"\t\r\n 42", 42},
        {u"42kg", 42},  {u"-17", -17},  {u"+17", 17},      {u"- 17", -17},  {u"3.25", 3.25},      {u".5", 0.5},
        {u"5.", 5},     {u"-.5", -0.5}, {u"1.2.3", 1.2},   {u"1 2 3", 123}, {u" 1 2 . 5 ", 12.5}, {u"1\t000", 1000},
        {u"1,234", 1},  {u"12,5", 12},  {u"1e3", 1000},    {u"1E+3", 1000}, {u"2.5e-2", 0.025},   {u"1D2", 100},
        {u"1d-1", 0.1}, {u"1e", 1},     {u"1e+", 1},       {u"1ex", 1},     {u"1 e 2", 100},      {u"1e2.5", 100},
        {u"&H1F", 31},  {u"&h1f", 31},  {u"&HFF zz", 255}, {u"&O17", 15},   {u"&o778", 63},       {u"&H", 0},
        {u"&X12", 0},   {u"-&H10", 0},  {u".", 0},         {u"-", 0},       {u"e5", 0},           {u"1-2", 1},
        {u"007", 7},    {u"1e-400", 0}, {u"\u0663", 0},  // an Arabic-Indic digit is not a digit here
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_DOUBLE_EQ(Val(text), c.expected) << "Val(\"" << text.toStdString() << "\")";
    }
}

TEST(ValTest, NeverGivesNegativeZero)
{
    // Looks at the sign bit because -0.0 compares equal to 0.0.
    for (const char* text : {"-0", "-0.0", "-", "-abc"})
        EXPECT_FALSE(std::signbit(Val(QString::fromLatin1(text)))) << text;
}

TEST(ValTest, KeepsEveryDigitOfLongNumbers)
{
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("123456789012")), 123456789012.0);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("0.000000000001")), 1e-12);
    // Must read as a positive number, not as a signed 32-bit -1.
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("&HFFFFFFFF")), 4294967295.0);
}

TEST(ValTest, TooLargeANumberIsAnOverflow)
{
    // The huge exponent must not wrap round into a small one while it is read. The hexadecimal
    // text would fit a double's range and is an overflow nevertheless.
    for (const char* text : {"1e400", "-1e400", "1e99999999999999999999", "&H1FFFFFFFFFFFFFFFF"}) {
        try {
            Val(QString::fromLatin1(text));
            ADD_FAILURE() << "no error for " << text;
        } catch (const VbError& e) {
            EXPECT_EQ(e.number(), 6) << text;
        }
    }
}

}  // namespace
}  // namespace platform::vb
