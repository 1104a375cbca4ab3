// Tests of VariantChangeType under en-GB rules: text and numbers, rounding, overflow, Booleans,
// dates, DECIMAL, currency, EMPTY/NULL and in-place conversion.
#include "platform/com/VariantChange.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/com/ComVariant.h"

namespace {

using platform::com::AsDate;
using platform::com::ComVariant;

// The two locales differ in the order of day and month: 5 March 2024 is 05/03/2024 under enGb and
// 03/05/2024 under enUs.
constexpr LCID enGb = 0x0809;
constexpr LCID enUs = 0x0409;

// Shows a character past ASCII as '?' instead of cutting it down to a byte, so an unexpected one
// cannot pass for a matching letter.
std::string ascii(std::u16string_view text)
{
    std::string out;
    for (char16_t c : text) {
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Converts v to vt under lcid, returning the code; *out receives the result on success.
HRESULT convert(const ComVariant& v, VARTYPE vt, ComVariant* out, LCID lcid = enGb)
{
    // Starts out empty, so a failed conversion hands VT_EMPTY to the caller.
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = VariantChangeTypeEx(&result, &v.get(), lcid, 0, vt);
    // Hands the result over to out, including any string it owns, and runs on failure too. What
    // out held before is gone either way.
    out->attach(&result);
    return hr;
}

std::string textOf(const ComVariant& v, LCID lcid = enGb)
{
    ComVariant text;
    HRESULT hr = convert(v, VT_BSTR, &text, lcid);
    EXPECT_EQ(hr, S_OK);
    // The string is read only after success, because otherwise the VARIANT holds no BSTR.
    return hr == S_OK ? ascii(platform::com::bstrView(text.get().bstrVal)) : "<failed>";
}

struct TextToDoubleRow {
    const char16_t* text;
    HRESULT hr;
    double value;
};

// Separates two kinds of failure: text that is no number is a type mismatch, while 1e400 is a
// number too large for a double and overflows.
TEST(VariantChangeTest, TextToDoubleTable)
{
    const TextToDoubleRow rows[] = {
        {u"1.5", S_OK, 1.5},
        {u"1,234.5", S_OK, 1234.5},
        {u"  -42  ", S_OK, -42},
        {u"+0.25", S_OK, 0.25},
        {u"1e3", S_OK, 1000},
        {u"2.5E-1", S_OK, 0.25},
        {u"abc", DISP_E_TYPEMISMATCH, 0},
        {u"", DISP_E_TYPEMISMATCH, 0},
        {u"1.2.3", DISP_E_TYPEMISMATCH, 0},
        {u"12abc", DISP_E_TYPEMISMATCH, 0},
        {u"1e400", DISP_E_OVERFLOW, 0},
        {u"-1e400", DISP_E_OVERFLOW, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ascii(row.text));
        ComVariant out;
        ASSERT_EQ(convert(ComVariant(row.text), VT_R8, &out), row.hr);
        if (row.hr == S_OK) {
            // The type is asserted before dblVal is read, since the value lives in a union and
            // another type would give meaningless bits.
            ASSERT_EQ(out.type(), VT_R8);
            EXPECT_DOUBLE_EQ(out.get().dblVal, row.value);
        } else {
            EXPECT_EQ(out.type(), VT_EMPTY);
        }
    }
}

struct NumberToTextRow {
    double value;
    const char* text;
};

// Numbers show at most 15 significant digits, so 1/3 ends after fifteen threes and 0.1 reads back
// as "0.1". A 15-digit whole number is still written out, while 1e20 goes to exponent form.
TEST(VariantChangeTest, DoubleToTextTable)
{
    const NumberToTextRow rows[] = {
        {1.5, "1.5"},
        {1234.5, "1234.5"},
        {-0.25, "-0.25"},
        {0, "0"},
        {1e20, "1E+20"},
        {0.1, "0.1"},
        {100, "100"},
        {123456789012345.0, "123456789012345"},
        {1.0 / 3, "0.333333333333333"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(textOf(ComVariant(row.value)), row.text) << row.value;
    }
}

TEST(VariantChangeTest, IntegerTextRoundTrip)
{
    // The smallest value is written as a subtraction because 2147483648 does not fit an int, and
    // the minus sign would be applied only after the literal.
    const std::int32_t values[] = {0, 1, -1, 42, 2147483647, -2147483647 - 1};
    for (std::int32_t value : values) {
        std::string text = textOf(ComVariant(value));
        EXPECT_EQ(text, std::to_string(value));
        ComVariant back;
        ASSERT_EQ(convert(ComVariant(std::u16string(text.begin(), text.end())), VT_I4, &back), S_OK);
        EXPECT_EQ(back.get().lVal, value);
    }
    ComVariant out;
    // One past the largest 32-bit value has to be reported and not wrapped to a negative number.
    EXPECT_EQ(convert(ComVariant(u"2147483648"), VT_I4, &out), DISP_E_OVERFLOW);
    EXPECT_EQ(convert(ComVariant(u"1,000"), VT_I4, &out), S_OK);
    EXPECT_EQ(out.get().lVal, 1000);
}

struct RoundRow {
    double value;
    HRESULT hr;
    std::int64_t expected;
};

TEST(VariantChangeTest, DoubleToI4RoundsHalfToEven)
{
    // Ties go to the even neighbour, and the range is checked after rounding. So 2147483647.5
    // becomes 2147483648 and overflows, while -2147483648.5 becomes -2147483648 and still fits.
    const RoundRow rows[] = {
        {2.5, S_OK, 2},
        {3.5, S_OK, 4},
        {-2.5, S_OK, -2},
        {-3.5, S_OK, -4},
        {2.4999, S_OK, 2},
        {2.5001, S_OK, 3},
        {0.5, S_OK, 0},
        {1.5, S_OK, 2},
        {2147483647.4, S_OK, 2147483647},
        {2147483647.5, DISP_E_OVERFLOW, 0},
        {-2147483648.5, S_OK, -2147483648LL},
        {-2147483649.0, DISP_E_OVERFLOW, 0},
    };
    for (const auto& row : rows) {
        ComVariant out;
        ASSERT_EQ(convert(ComVariant(row.value), VT_I4, &out), row.hr) << row.value;
        if (row.hr == S_OK) {
            EXPECT_EQ(out.get().lVal, row.expected) << row.value;
        }
    }
}

struct IntegerRow {
    std::int64_t value;
    VARTYPE target;
    HRESULT hr;
};

TEST(VariantChangeTest, IntegerRangesTable)
{
    // Pairs the last value that fits with the first that does not: 255 and 256 for VT_UI1, 32767
    // and 32768 for VT_I2. Negative values are refused for the unsigned targets instead of
    // wrapping.
    const IntegerRow rows[] = {
        {32767, VT_I2, S_OK},
        {32768, VT_I2, DISP_E_OVERFLOW},
        {-32768, VT_I2, S_OK},
        {-32769, VT_I2, DISP_E_OVERFLOW},
        {255, VT_UI1, S_OK},
        {256, VT_UI1, DISP_E_OVERFLOW},
        {-1, VT_UI1, DISP_E_OVERFLOW},
        {-1, VT_UI4, DISP_E_OVERFLOW},
        {127, VT_I1, S_OK},
        {128, VT_I1, DISP_E_OVERFLOW},
        {65535, VT_UI2, S_OK},
        {4294967295LL, VT_UI4, S_OK},
        {4294967296LL, VT_UI4, DISP_E_OVERFLOW},
        {4294967296LL, VT_I8, S_OK},
        {-5, VT_INT, S_OK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        SCOPED_TRACE(row.target);
        ComVariant out;
        ASSERT_EQ(convert(ComVariant(row.value), row.target, &out), row.hr);
        if (row.hr == S_OK) {
            ASSERT_EQ(out.type(), row.target);
            ComVariant back;
            // Converting back to 64 bits shows that the value was stored and read with the right
            // sign: 255 in a VT_UI1 must return as 255, not as -1.
            ASSERT_EQ(convert(out, VT_I8, &back), S_OK);
            EXPECT_EQ(back.get().llVal, row.value);
        }
    }
}

TEST(VariantChangeTest, BooleanConversions)
{
    EXPECT_EQ(textOf(ComVariant(true)), "True");
    EXPECT_EQ(textOf(ComVariant(false)), "False");

    struct Row {
        const char16_t* text;
        HRESULT hr;
        VARIANT_BOOL value;
    };
    // Text may be a Boolean word in either case with blanks around it, or a number, where whatever
    // is not zero counts as true, 2.5 included. "yes" is neither.
    const Row rows[] = {
        {u"True", S_OK, VARIANT_TRUE},    {u"false", S_OK, VARIANT_FALSE}, {u" TRUE ", S_OK, VARIANT_TRUE},
        {u"0", S_OK, VARIANT_FALSE},      {u"-1", S_OK, VARIANT_TRUE},     {u"2.5", S_OK, VARIANT_TRUE},
        {u"yes", DISP_E_TYPEMISMATCH, 0},
    };
    for (const auto& row : rows) {
        ComVariant out;
        ASSERT_EQ(convert(ComVariant(row.text), VT_BOOL, &out), row.hr) << ascii(row.text);
        if (row.hr == S_OK) {
            EXPECT_EQ(out.get().boolVal, row.value) << ascii(row.text);
        }
    }

    ComVariant out;
    ASSERT_EQ(convert(ComVariant(7), VT_BOOL, &out), S_OK);
    EXPECT_EQ(out.get().boolVal, VARIANT_TRUE);
    ASSERT_EQ(convert(ComVariant(0.0), VT_BOOL, &out), S_OK);
    EXPECT_EQ(out.get().boolVal, VARIANT_FALSE);
    ASSERT_EQ(convert(ComVariant(true), VT_I4, &out), S_OK);
    // VARIANT_TRUE is -1, with all bits set, and numeric targets keep that value instead of
    // turning it into 1.
    EXPECT_EQ(out.get().lVal, -1);
    ASSERT_EQ(convert(ComVariant(true), VT_R8, &out), S_OK);
    EXPECT_EQ(out.get().dblVal, -1.0);
    ASSERT_EQ(convert(ComVariant(false), VT_I2, &out), S_OK);
    EXPECT_EQ(out.get().iVal, 0);
}

struct DateRow {
    int year, month, day, hour, minute, second;
    const char* text;
};

// Builds the expected serial number from calendar fields, so that the date tables stay readable
// and both directions compare with the same value.
DATE makeDate(const DateRow& row)
{
    DATE date = 0;
    platform::com::CalendarTime t{row.year, row.month, row.day, row.hour, row.minute, row.second, 0};
    EXPECT_TRUE(platform::com::dateFromCalendar(t, &date));
    return date;
}

TEST(VariantChangeTest, DateToTextEnGb)
{
    // A time of midnight is left out of the text, and day zero, 30 December 1899, is left out in
    // favour of the time. When both are zero, the time remains as 00:00:00. The 1850 row lies
    // before day zero, where serials are negative and the time of day must still read 12:00.
    const DateRow rows[] = {
        {2024, 3, 5, 0, 0, 0, "05/03/2024"},
        {2024, 3, 5, 14, 7, 9, "05/03/2024 14:07:09"},
        {1899, 12, 30, 6, 30, 0, "06:30:00"},
        {1899, 12, 30, 0, 0, 0, "00:00:00"},
        {1999, 12, 31, 23, 59, 59, "31/12/1999 23:59:59"},
        {1850, 1, 2, 12, 0, 0, "02/01/1850 12:00:00"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(textOf(ComVariant(AsDate{makeDate(row)})), row.text);
    }
    EXPECT_EQ(textOf(ComVariant(AsDate{makeDate(rows[1])}), enUs), "03/05/2024 14:07:09");
}

TEST(VariantChangeTest, TextToDateEnGb)
{
    // Day-first text, the year-first form and a bare time are accepted, with seconds and leading
    // zeros optional. A bare time lands on 30 December 1899, the zero day.
    const DateRow rows[] = {
        {2024, 3, 5, 0, 0, 0, "05/03/2024"},           {2024, 3, 5, 14, 7, 0, "05/03/2024 14:07"},
        {2024, 3, 5, 14, 7, 9, "5/3/2024 14:07:09"},   {2024, 3, 5, 0, 0, 0, "2024-03-05"},
        {2024, 3, 5, 14, 7, 9, "2024-03-05 14:07:09"}, {1899, 12, 30, 6, 30, 0, "06:30"},
    };
    for (const auto& row : rows) {
        ComVariant out;
        std::string text = row.text;
        ASSERT_EQ(convert(ComVariant(std::u16string(text.begin(), text.end())), VT_DATE, &out), S_OK) << row.text;
        EXPECT_DOUBLE_EQ(out.get().date, makeDate(row)) << row.text;
    }
    // A day or month that does not exist, a word, an hour past 23 and a date without a year are
    // all refused as a mismatch.
    const char16_t* bad[] = {u"31/02/2024", u"13/13/2024", u"hello", u"05/03/2024 25:00", u"05/03"};
    for (const char16_t* text : bad) {
        ComVariant out;
        EXPECT_EQ(convert(ComVariant(text), VT_DATE, &out), DISP_E_TYPEMISMATCH) << ascii(text);
    }
    ComVariant us;
    ASSERT_EQ(convert(ComVariant(u"03/05/2024"), VT_DATE, &us, enUs), S_OK);
    // Month first, this text means 5 March, the same day that the first row writes as 05/03/2024.
    EXPECT_DOUBLE_EQ(us.get().date, makeDate(rows[0]));
}

TEST(VariantChangeTest, DecimalTextTable)
{
    struct Row {
        const char16_t* text;
        HRESULT hr;
        int scale;
        bool negative;
        std::uint64_t low;
        const char* back;
    };
    // The scale keeps the zeros that were typed: "123.4500" is stored as 1234500 at scale 4, and
    // going back to text drops them. The largest value is 2^96 - 1, whose low 64 bits are all set;
    // one more overflows.
    const Row rows[] = {
        {u"123.4500", S_OK, 4, false, 1234500, "123.45"},
        {u"-0.001", S_OK, 3, true, 1, "-0.001"},
        {u"79228162514264337593543950335", S_OK, 0, false, 0xFFFFFFFFFFFFFFFFull, "79228162514264337593543950335"},
        {u"79228162514264337593543950336", DISP_E_OVERFLOW, 0, false, 0, nullptr},
        {u"1,000", S_OK, 0, false, 1000, "1000"},
        {u"x1", DISP_E_TYPEMISMATCH, 0, false, 0, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ascii(row.text));
        ComVariant out;
        ASSERT_EQ(convert(ComVariant(row.text), VT_DECIMAL, &out), row.hr);
        if (row.hr != S_OK) {
            continue;
        }
        ASSERT_EQ(out.type(), VT_DECIMAL);
        EXPECT_EQ(out.get().decVal.scale, row.scale);
        EXPECT_EQ(out.get().decVal.sign, row.negative ? DECIMAL_NEG : 0);
        EXPECT_EQ(out.get().decVal.Lo64, row.low);
        EXPECT_EQ(textOf(out), row.back);
    }
}

TEST(VariantChangeTest, DecimalFromNumbers)
{
    ComVariant out;
    ASSERT_EQ(convert(ComVariant(0.1), VT_DECIMAL, &out), S_OK);
    // 0.1 becomes 1 at scale 1, the short decimal form, and not the long expansion of the nearest
    // binary fraction.
    EXPECT_EQ(out.get().decVal.Lo64, 1u);
    EXPECT_EQ(out.get().decVal.scale, 1);
    EXPECT_EQ(textOf(out), "0.1");

    ASSERT_EQ(convert(ComVariant(std::int64_t{-9000000000}), VT_DECIMAL, &out), S_OK);
    EXPECT_EQ(out.get().decVal.sign, DECIMAL_NEG);
    EXPECT_EQ(out.get().decVal.Lo64, 9000000000u);
    EXPECT_EQ(out.get().decVal.scale, 0);

    ASSERT_EQ(convert(ComVariant(u"2.5"), VT_DECIMAL, &out), S_OK);
    ComVariant rounded;
    ASSERT_EQ(convert(out, VT_I4, &rounded), S_OK);
    // 2.5 is a tie and goes to the even 2, the same rule as for doubles.
    EXPECT_EQ(rounded.get().lVal, 2);
    ASSERT_EQ(convert(out, VT_R8, &rounded), S_OK);
    EXPECT_EQ(rounded.get().dblVal, 2.5);
    // The largest DECIMAL is about 7.9e28, so 1e30 cannot be held at any scale.
    EXPECT_EQ(convert(ComVariant(1e30), VT_DECIMAL, &out), DISP_E_OVERFLOW);
}

// A DECIMAL of the given scale holding 15 (1.5 at scale 1), as a caller could hand one in.
ComVariant decimalWithScale(int scale)
{
    DECIMAL value{};
    value.scale = static_cast<BYTE>(scale);
    value.Lo64 = 15;
    return ComVariant(value);
}

// Scales past 28 are no number: 128 and up once divided by zero (10^scale wraps to 0 in 128
// bits) and 29 to 127 gave wrong values. Every target refuses them, the same type included, and
// the destination stays as it was.
TEST(VariantChangeTest, DecimalScaledPast28IsRefusedForEveryTarget)
{
    const VARTYPE targets[] = {VT_I1, VT_UI1, VT_I2, VT_UI2,  VT_I4,   VT_UI4,  VT_I8,   VT_UI8,   VT_INT,    VT_UINT,
                               VT_R4, VT_R8,  VT_CY, VT_DATE, VT_BSTR, VT_BOOL, VT_NULL, VT_ERROR, VT_DECIMAL};
    // 29 is the first scale past the limit and 255 the last a byte can hold. 38 and 39 lie on
    // either side of the largest power of ten that fits in 128 bits, and 127 and 128 on either
    // side of the point where it wraps to 0.
    for (int scale : {29, 38, 39, 127, 128, 200, 255}) {
        const ComVariant source = decimalWithScale(scale);
        for (VARTYPE vt : targets) {
            SCOPED_TRACE("scale " + std::to_string(scale) + " to type " + std::to_string(vt));
            VARIANT dest;
            VariantInit(&dest);
            // A recognisable value in the destination, to show that a refusal neither clears nor
            // overwrites it.
            dest.vt = VT_I4;
            dest.lVal = 77;
            EXPECT_EQ(VariantChangeTypeEx(&dest, &source.get(), enGb, 0, vt), E_INVALIDARG);
            EXPECT_EQ(dest.vt, VT_I4);
            EXPECT_EQ(dest.lVal, 77);
            EXPECT_EQ(VariantChangeType(&dest, &source.get(), 0, vt), E_INVALIDARG);
        }
        ComVariant emptied;
        EXPECT_EQ(convert(source, VT_EMPTY, &emptied), S_OK) << "emptying reads no value";
        EXPECT_EQ(emptied.type(), VT_EMPTY);
    }
}

TEST(VariantChangeTest, DecimalAtScale28IsStillANumber)
{
    ComVariant out;
    ASSERT_EQ(convert(decimalWithScale(28), VT_BSTR, &out), S_OK);
    // 15 at scale 28 needs 28 decimals, so the digits end exactly at the last place; as an integer
    // the value rounds to 0.
    EXPECT_EQ(ascii(platform::com::bstrView(out.get().bstrVal)), "0.0000000000000000000000000015");
    ASSERT_EQ(convert(decimalWithScale(28), VT_I4, &out), S_OK);
    EXPECT_EQ(out.get().lVal, 0);
    ASSERT_EQ(convert(decimalWithScale(28), VT_DECIMAL, &out), S_OK);
    EXPECT_EQ(out.get().decVal.scale, 28);
}

TEST(VariantChangeTest, CurrencyTable)
{
    struct Row {
        const char16_t* text;
        HRESULT hr;
        std::int64_t stored;
        const char* back;
    };
    // Currency is a 64-bit count of ten-thousandths, so 12.5 is stored as 125000. Further digits
    // are rounded with ties to even: 1.23455 is 12345.5 units and becomes 12346, while 1.23445 is
    // 12344.5 and becomes 12344. The last two rows are the largest count and one unit past it.
    const Row rows[] = {
        {u"12.3456", S_OK, 123456, "12.3456"},
        {u"12.5", S_OK, 125000, "12.5"},
        {u"-0.00005", S_OK, 0, "0"},
        {u"0.00015", S_OK, 2, "0.0002"},
        {u"1.23455", S_OK, 12346, "1.2346"},
        {u"1.23445", S_OK, 12344, "1.2344"},
        {u"922337203685477.5807", S_OK, 9223372036854775807LL, "922337203685477.5807"},
        {u"922337203685477.5808", DISP_E_OVERFLOW, 0, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(ascii(row.text));
        ComVariant out;
        ASSERT_EQ(convert(ComVariant(row.text), VT_CY, &out), row.hr);
        if (row.hr == S_OK) {
            EXPECT_EQ(out.get().cyVal.int64, row.stored);
            EXPECT_EQ(textOf(out), row.back);
        }
    }
    ComVariant out;
    // Doubles are scaled to ten-thousandths, then rounded to the nearest unit.
    ASSERT_EQ(convert(ComVariant(1.00006), VT_CY, &out), S_OK);
    // 1.00006 is 10000.6 units, which rounds to 10001; the negative value below is -10000.4 units
    // and rounds to -10000.
    EXPECT_EQ(out.get().cyVal.int64, 10001);
    ASSERT_EQ(convert(ComVariant(-1.00004), VT_CY, &out), S_OK);
    EXPECT_EQ(out.get().cyVal.int64, -10000);
    // 1e15 would be 1e19 units, past the 64-bit limit of about 9.2e18.
    EXPECT_EQ(convert(ComVariant(1e15), VT_CY, &out), DISP_E_OVERFLOW);
    ASSERT_EQ(convert(ComVariant(CY{25000}), VT_I4, &out), S_OK);
    EXPECT_EQ(out.get().lVal, 2);  // 2.5 rounds to even
    ASSERT_EQ(convert(ComVariant(CY{-123456}), VT_R8, &out), S_OK);
    EXPECT_DOUBLE_EQ(out.get().dblVal, -12.3456);
}

TEST(VariantChangeTest, EmptyAndNullRules)
{
    ComVariant empty;
    ComVariant out;
    // EMPTY converts to the zero of the target type: 0, an empty string or False.
    ASSERT_EQ(convert(empty, VT_I4, &out), S_OK);
    EXPECT_EQ(out.type(), VT_I4);
    EXPECT_EQ(out.get().lVal, 0);
    ASSERT_EQ(convert(empty, VT_BSTR, &out), S_OK);
    EXPECT_EQ(SysStringLen(out.get().bstrVal), 0u);
    ASSERT_EQ(convert(empty, VT_BOOL, &out), S_OK);
    EXPECT_EQ(out.get().boolVal, VARIANT_FALSE);
    ASSERT_EQ(convert(empty, VT_R8, &out), S_OK);
    EXPECT_EQ(out.get().dblVal, 0.0);

    VARIANT nullValue;
    VariantInit(&nullValue);
    // NULL stands for an unknown value and has no zero to fall back on, so it is refused for the
    // value types listed below and converts to VT_NULL itself.
    nullValue.vt = VT_NULL;
    ComVariant null;
    null.attach(&nullValue);
    const VARTYPE targets[] = {VT_I4, VT_R8, VT_BSTR, VT_BOOL, VT_DATE, VT_CY, VT_DECIMAL, VT_UI1};
    for (VARTYPE vt : targets) {
        EXPECT_EQ(convert(null, vt, &out), DISP_E_TYPEMISMATCH) << vt;
    }
    ASSERT_EQ(convert(null, VT_NULL, &out), S_OK);
    EXPECT_EQ(out.type(), VT_NULL);
}

TEST(VariantChangeTest, InPlaceConversion)
{
    ComVariant value(u"1,234.5");
    // Source and destination are the same object here, so the string must have been read before
    // the number replaces it.
    ASSERT_EQ(value.changeType(VT_R8), S_OK);
    EXPECT_EQ(value.type(), VT_R8);
    EXPECT_EQ(value.get().dblVal, 1234.5);
    ASSERT_EQ(value.changeType(VT_BSTR), S_OK);
    // The thousands separator was lost on the way through the number, so the text does not return
    // to its first form.
    EXPECT_EQ(ascii(platform::com::bstrView(value.get().bstrVal)), "1234.5");
    // A failed conversion leaves the value as it was.
    ComVariant word(u"abc");
    EXPECT_EQ(word.changeType(VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(word.type(), VT_BSTR);
    EXPECT_EQ(ascii(platform::com::bstrView(word.get().bstrVal)), "abc");
}

TEST(VariantChangeTest, ByReferenceSource)
{
    LONG number = 77;
    VARIANT ref;
    VariantInit(&ref);
    // The VARIANT holds only a pointer to number and owns nothing, so number has to stay alive
    // until the conversion has read through it.
    ref.vt = VT_I4 | VT_BYREF;
    ref.plVal = &number;
    ComVariant out;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &ref, 0, VT_BSTR), S_OK);
    // out takes over the new string and frees it at the end of the test.
    out.attach(&result);
    EXPECT_EQ(ascii(platform::com::bstrView(out.get().bstrVal)), "77");
    EXPECT_EQ(number, 77);
}

}  // namespace
