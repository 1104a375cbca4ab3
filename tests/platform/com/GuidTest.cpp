// Tests of GUIDs: layout, comparison, hashing, the strict text parser, formatting and compile-time constants.
#include "platform/com/Guid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <unordered_set>

namespace {

using platform::com::formatGuid;
using platform::com::guid;
using platform::com::parseGuid;

constexpr GUID unknownIid = guid("{00000000-0000-0000-C000-000000000046}");
// All sixteen bytes of this value differ, so a swapped or repeated byte cannot go unnoticed in the
// checks below.
constexpr GUID sample = guid("{12345678-9ABC-DEF0-0123-456789ABCDEF}");
constexpr GUID sampleNoBraces = guid("12345678-9abc-def0-0123-456789abcdef");

// The fourth text group fills Data4[0] and Data4[1], the last group Data4[2] to Data4[7]. Here
// C000 gives 0xC0 and 0x00, and the final digits 46 land in Data4[7].
static_assert(unknownIid.Data1 == 0 && unknownIid.Data4[0] == 0xC0 && unknownIid.Data4[7] == 0x46);
static_assert(sample.Data1 == 0x12345678 && sample.Data2 == 0x9ABC && sample.Data3 == 0xDEF0);
static_assert(sample.Data4[0] == 0x01 && sample.Data4[1] == 0x23 && sample.Data4[2] == 0x45 && sample.Data4[7] == 0xEF);
static_assert(sample == sampleNoBraces);
static_assert(GUID_NULL == IID_NULL && GUID_NULL != sample);

TEST(GuidTest, LayoutIsTheClassicSixteenBytes)
{
    // The raw memory is copied out because comparing fields would not show their byte order:
    // Data1, 0x12345678, has to lie in memory as 78 56 34 12.
    unsigned char bytes[16];
    std::memcpy(bytes, &sample, sizeof bytes);
    // Data1..Data3 are stored in the host (little-endian) order, Data4 as bytes.
    const unsigned char expected[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                        0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

struct ParseRow {
    // Must not be null, since the test builds a string view from it by looking for the terminator.
    const char16_t* text;
    bool valid;
};

TEST(GuidTest, ParserAcceptsOnlyWellFormedText)
{
    // Several bad rows keep the right length of 38, so a length check alone would not reject them.
    // The sign and prefix rows catch a parser built on a general number conversion, which would
    // take "+2345678" or "0x345678" as a valid number.
    const ParseRow rows[] = {
        {u"{12345678-9ABC-DEF0-0123-456789ABCDEF}", true},
        {u"{12345678-9abc-def0-0123-456789abcdef}", true},
        {u"12345678-9AbC-DeF0-0123-456789ABCDEF", true},
        {u"{00000000-0000-0000-0000-000000000000}", true},
        {u"", false},
        {u"{}", false},
        {u"{12345678-9ABC-DEF0-0123-456789ABCDE}", false},        // one digit short
        {u"{12345678-9ABC-DEF0-0123-456789ABCDEF0}", false},      // one digit long
        {u"{12345678-9ABC-DEF0-0123-456789ABCDEF", false},        // missing brace
        {u"12345678-9ABC-DEF0-0123-456789ABCDEF}", false},        // missing brace
        {u"(12345678-9ABC-DEF0-0123-456789ABCDEF)", false},       // wrong brackets
        {u"{12345678 9ABC-DEF0-0123-456789ABCDEF}", false},       // missing dash
        {u"{123456789ABC-DEF0-0123-456789ABCDEF00}", false},      // dash moved
        {u"{12345678-9ABC-DEF0-0123456789ABCDEF-}", false},       // dash moved
        {u"{1234567G-9ABC-DEF0-0123-456789ABCDEF}", false},       // not hex
        {u"{12345678-9ABC-DEF0-0123-456789ABCDE }", false},       // space
        {u"{+2345678-9ABC-DEF0-0123-456789ABCDEF}", false},       // sign
        {u"{0x345678-9ABC-DEF0-0123-456789ABCDEF}", false},       // prefix
        {u"{12345678-9ABC-DEF0-0123-456789ABCDE\u0661}", false},  // non-ASCII digit
    };
    for (const ParseRow& row : rows) {
        const auto parsed = parseGuid(std::u16string_view(row.text));
        // value_or supplies a GUID for the failure message when the parser returned nothing.
        EXPECT_EQ(parsed.has_value(), row.valid) << platform::com::formatGuidUtf8(parsed.value_or(GUID_NULL));
        if (row.valid && parsed) {
            // 32 digits, 4 dashes and 2 braces make 38, also for the row that was parsed without
            // braces.
            EXPECT_EQ(formatGuid(*parsed).size(), 38u);
        }
    }
    // Comparing the optional with a GUID is false when it is empty, so this also checks that
    // parsing succeeded. The next line uses the narrow-string overload.
    EXPECT_EQ(parseGuid(u"{12345678-9abc-def0-0123-456789abcdef}"), sample);
    EXPECT_EQ(parseGuid(std::string_view("12345678-9ABC-DEF0-0123-456789ABCDEF")), sample);
}

TEST(GuidTest, FormatIsUpperCaseWithBracesAndRoundTrips)
{
    EXPECT_EQ(formatGuid(sample), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    EXPECT_EQ(formatGuid(GUID_NULL), u"{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(formatGuid(unknownIid), u"{00000000-0000-0000-C000-000000000046}");
    EXPECT_EQ(formatGuid(guid("{abcdef01-cdef-abcd-efab-cdefabcdef01}")), u"{ABCDEF01-CDEF-ABCD-EFAB-CDEFABCDEF01}");
    // The last sample has a leading zero in every byte, such as 0F and 0E, so a formatter that
    // dropped the padding would fail the round trip.
    const GUID samples[] = {GUID_NULL, sample, unknownIid, guid("{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}"),
                            guid("{0F0E0D0C-0B0A-0908-0706-050403020100}")};
    for (const GUID& g : samples) {
        EXPECT_EQ(parseGuid(formatGuid(g)), g);
    }
}

TEST(GuidTest, ClsidFromStringRequiresBraces)
{
    // Set to another value before each call, so that both a result and a cleared out-parameter can
    // be told from an untouched one.
    CLSID clsid = sample;
    EXPECT_EQ(CLSIDFromString(u"{00000000-0000-0000-C000-000000000046}", &clsid), S_OK);
    EXPECT_EQ(clsid, unknownIid);

    clsid = sample;
    // Stricter than parseGuid, which accepts the same form without braces.
    EXPECT_EQ(CLSIDFromString(u"00000000-0000-0000-C000-000000000046", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, CLSID_NULL);  // the out-parameter is set on failure too

    clsid = sample;
    EXPECT_EQ(CLSIDFromString(u"{not a guid}", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, CLSID_NULL);

    clsid = sample;
    // Null text is not an error here: it succeeds and yields CLSID_NULL, whereas malformed text
    // yields the same value with CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromString(nullptr, &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_NULL);

    EXPECT_EQ(CLSIDFromString(u"{00000000-0000-0000-C000-000000000046}", nullptr), E_INVALIDARG);
}

TEST(GuidTest, IidFromStringRejectsBadTextAsInvalidArgument)
{
    IID iid = GUID_NULL;
    EXPECT_EQ(IIDFromString(u"{12345678-9ABC-DEF0-0123-456789ABCDEF}", &iid), S_OK);
    EXPECT_EQ(iid, sample);
    // The same kind of bad text gives CO_E_CLASSSTRING from CLSIDFromString but E_INVALIDARG here.
    // iid still holds sample from the call above, so the check below shows that it was cleared.
    EXPECT_EQ(IIDFromString(u"{12345678-9ABC-DEF0-0123-456789ABCDEX}", &iid), E_INVALIDARG);
    EXPECT_EQ(iid, IID_NULL);
}

TEST(GuidTest, StringFromGuid2NeedsRoomForTheTerminator)
{
    char16_t buffer[64];
    struct Row {
        int cchMax;
        int expected;
    };
    // The return value counts the terminator: 38 characters plus 1 makes 39. A size of 39 is
    // therefore the smallest that works, and 38 already returns 0. A negative size counts as no
    // room.
    const Row rows[] = {{64, 39}, {39, 39}, {38, 0}, {1, 0}, {0, 0}, {-1, 0}};
    for (const Row& row : rows) {
        // Refilled for every row, so text left by an earlier successful row cannot pass for this
        // row's output.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(StringFromGUID2(sample, buffer, row.cchMax), row.expected) << row.cchMax;
        if (row.expected != 0) {
            EXPECT_EQ(std::u16string(buffer), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
        } else if (row.cchMax > 0) {
            EXPECT_EQ(buffer[0], u'#') << "nothing written when the text does not fit";
        }
    }
    EXPECT_EQ(StringFromGUID2(sample, nullptr, 39), 0);
}

TEST(GuidTest, OrderingAndHashingDistinguishEveryField)
{
    // Each variant raises one place of this value by one step: Data1, Data2, Data3, Data4[0] and
    // Data4[7] in turn. A comparison or hash that skipped one of these would treat that variant as
    // equal to the base.
    const GUID base = guid("{11111111-2222-3333-4444-555555555555}");
    const GUID variants[] = {
        guid("{11111112-2222-3333-4444-555555555555}"), guid("{11111111-2223-3333-4444-555555555555}"),
        guid("{11111111-2222-3334-4444-555555555555}"), guid("{11111111-2222-3333-4544-555555555555}"),
        guid("{11111111-2222-3333-4444-555555555556}"),
    };
    std::unordered_set<GUID> hashed{base};
    std::set<GUID> ordered{base};
    for (const GUID& v : variants) {
        EXPECT_NE(v, base);
        EXPECT_TRUE(base < v);
        EXPECT_FALSE(v < base);
        // Hashes of different values may collide in general, so this holds for these chosen values
        // and would have to be looked at again if the hash function changed.
        EXPECT_NE(std::hash<GUID>{}(v), std::hash<GUID>{}(base));
        hashed.insert(v);
        ordered.insert(v);
    }
    // The base and its five variants; a smaller number would mean that two of them were taken for
    // the same key.
    EXPECT_EQ(hashed.size(), 6u);
    EXPECT_EQ(ordered.size(), 6u);
    EXPECT_EQ(hashed.count(guid("{11111111-2222-3333-4444-555555555555}")), 1u);
    // Data1 is compared as a number, so the order follows the text, not the little-endian bytes.
    EXPECT_TRUE(guid("{000000FF-0000-0000-0000-000000000000}") < guid("{00000100-0000-0000-0000-000000000000}"));
}

}  // namespace
