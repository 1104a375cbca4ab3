// Tests of BSTR allocation, its length prefix and terminator, and the owning holder.
#include "platform/com/Bstr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "platform/com/ComBstr.h"

namespace {

using platform::com::bstrEqual;
using platform::com::bstrView;
using platform::com::ComBstr;

// A BSTR points at its first character, and its byte length sits in the four bytes just before
// that. Reading them directly gives a value to compare with SysStringLen and SysStringByteLen. For
// "Hello" the bytes are 10, 0, 0, 0, so the result is 10. The text must not be null.
std::uint32_t prefixOf(BSTR text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text) - 4;
    // The top byte is widened to unsigned before the shift, because a byte of 128 or more shifted
    // by 24 would not fit an int.
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24);
}

// Frees a raw BSTR at scope end in tests that exercise the raw functions.
struct Freed {
    // Owned by the struct. Freed can still be copied, and a copy would free the same string twice,
    // so each test keeps it as a plain local.
    BSTR text;
    ~Freed() { SysFreeString(text); }
};

TEST(BstrTest, AllocatedStringsCarryPrefixAndTerminator)
{
    struct Row {
        std::u16string text;
    };
    // The row with the embedded null gives its length, since the pointer constructor would stop
    // after "a". The last row is 8 units long, two for the surrogate pair and six for " smile", so
    // its prefix is 16.
    const Row rows[] = {{u""}, {u"a"}, {u"Hello"}, {std::u16string(u"a\0b", 3)}, {u"\U0001F600 smile"}};
    for (const Row& row : rows) {
        Freed s{SysAllocStringLen(row.text.data(), static_cast<UINT>(row.text.size()))};
        ASSERT_NE(s.text, nullptr);
        EXPECT_EQ(prefixOf(s.text), row.text.size() * 2);
        EXPECT_EQ(SysStringLen(s.text), row.text.size());
        EXPECT_EQ(SysStringByteLen(s.text), row.text.size() * 2);
        EXPECT_EQ(s.text[row.text.size()], u'\0');
        EXPECT_EQ(bstrView(s.text), row.text);
    }
}

TEST(BstrTest, AllocStringStopsAtTheFirstNul)
{
    Freed s{SysAllocString(u"abc")};
    EXPECT_EQ(SysStringLen(s.text), 3u);
    EXPECT_EQ(bstrView(s.text), u"abc");
    // A null source gives a null string, while u"" gives a real allocation of length 0.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    Freed empty{SysAllocString(u"")};
    ASSERT_NE(empty.text, nullptr);
    EXPECT_EQ(SysStringLen(empty.text), 0u);
}

TEST(BstrTest, NullSourceGivesAZeroedBufferOfTheLength)
{
    Freed s{SysAllocStringLen(nullptr, 5)};
    ASSERT_NE(s.text, nullptr);
    EXPECT_EQ(SysStringLen(s.text), 5u);
    // Runs to index 5 inclusive, so the terminator after the five characters is checked too.
    for (int i = 0; i <= 5; ++i) {
        EXPECT_EQ(s.text[i], u'\0');
    }
}

TEST(BstrTest, ByteLengthStringsKeepOddLengthsAndAreTerminated)
{
    Freed s{SysAllocStringByteLen("abc", 3)};
    ASSERT_NE(s.text, nullptr);
    EXPECT_EQ(SysStringByteLen(s.text), 3u);
    EXPECT_EQ(SysStringLen(s.text), 1u);  // whole characters only
    // Viewed as bytes because the data ends in mid-character: 3 bytes hold one whole character,
    // and the terminator's two zero bytes follow at offsets 3 and 4.
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.text);
    EXPECT_EQ(std::memcmp(bytes, "abc", 3), 0);
    EXPECT_EQ(bytes[3], 0);
    EXPECT_EQ(bytes[4], 0);

    Freed zeroed{SysAllocStringByteLen(nullptr, 4)};
    EXPECT_EQ(SysStringByteLen(zeroed.text), 4u);
    EXPECT_EQ(zeroed.text[0], u'\0');
    EXPECT_EQ(zeroed.text[1], u'\0');
}

TEST(BstrTest, NullIsEmpty)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    EXPECT_TRUE(bstrView(nullptr).empty());
    SysFreeString(nullptr);
}

TEST(BstrTest, EqualityTreatsNullAndEmptyAlike)
{
    Freed empty{SysAllocString(u"")};
    Freed a{SysAllocString(u"abc")};
    Freed a2{SysAllocString(u"abc")};
    Freed ab{SysAllocString(u"abd")};
    // Agrees with "abc" up to and including the terminator, so a comparison that stopped at the
    // first null would call the two equal.
    Freed withNul{SysAllocStringLen(u"abc\0x", 5)};
    struct Row {
        BSTR left;
        BSTR right;
        bool equal;
    };
    const Row rows[] = {
        {nullptr, nullptr, true}, {nullptr, empty.text, true},   {empty.text, nullptr, true},
        {a.text, a2.text, true},  {a.text, ab.text, false},      {a.text, nullptr, false},
        {nullptr, a.text, false}, {a.text, withNul.text, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(bstrEqual(row.left, row.right), row.equal)
            << SysStringLen(row.left) << " vs " << SysStringLen(row.right);
    }
}

TEST(BstrTest, ReallocReplacesAndMayReadFromItself)
{
    BSTR s = SysAllocString(u"hello world");
    ASSERT_EQ(SysReAllocString(&s, s + 6), TRUE);  // the source is inside the string being replaced
    EXPECT_EQ(bstrView(s), u"world");
    ASSERT_EQ(SysReAllocStringLen(&s, s, 3), TRUE);
    EXPECT_EQ(bstrView(s), u"wor");
    // A null source with a length gives that many zero characters; without a length, as in the
    // next call, it gives a null string.
    ASSERT_EQ(SysReAllocStringLen(&s, nullptr, 2), TRUE);
    EXPECT_EQ(bstrView(s), std::u16string(2, u'\0'));
    ASSERT_EQ(SysReAllocString(&s, nullptr), TRUE);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(SysReAllocString(nullptr, u"x"), FALSE);
    SysFreeString(s);
}

TEST(BstrTest, HolderConvertsUtf8AndUtf16)
{
    const ComBstr fromUtf8 = ComBstr::fromUtf8("Grüße \xF0\x9F\x98\x80");
    EXPECT_EQ(fromUtf8.view(), u"Grüße \U0001F600");
    // "Grüße " is six units and the pair adds two.
    EXPECT_EQ(fromUtf8.length(), 8u);  // the emoji takes a surrogate pair
    EXPECT_EQ(fromUtf8.toUtf8(), "Grüße \xF0\x9F\x98\x80");
    const ComBstr embedded(std::u16string_view(u"a\0b", 3));
    EXPECT_EQ(embedded.length(), 3u);
    EXPECT_EQ(embedded.toU16String(), std::u16string(u"a\0b", 3));
    EXPECT_EQ(embedded.toUtf8(), std::string("a\0b", 3));
}

TEST(BstrTest, HolderOwnershipMovesAttachesAndDetaches)
{
    ComBstr first(u"one");
    // Kept so that the later checks can show the same allocation changing hands instead of being
    // copied.
    const BSTR raw = first.get();
    ComBstr second(std::move(first));
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(second.get(), raw);

    ComBstr third(u"three");
    third = std::move(second);
    EXPECT_EQ(third.get(), raw);
    EXPECT_TRUE(second.isNull());

    BSTR detached = third.detach();
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(detached, raw);
    // The holder owns the string again from here, so detached must not be freed.
    third.attach(detached);
    EXPECT_EQ(third.view(), u"one");

    // copy() returns a separate string that the caller has to free.
    BSTR copied = third.copy();
    EXPECT_NE(copied, third.get());
    EXPECT_TRUE(bstrEqual(copied, third.get()));
    SysFreeString(copied);

    *third.receive() = SysAllocString(u"received");
    EXPECT_EQ(third.view(), u"received");
    third.reset();
    EXPECT_TRUE(third.isNull());
    EXPECT_EQ(third.copy(), nullptr);
}

TEST(BstrTest, HolderTellsNullFromEmptyButComparesThemEqual)
{
    const ComBstr null;
    // A view without data still makes an allocated empty string; the default constructor and a
    // null character pointer make a null one.
    const ComBstr empty{std::u16string_view()};
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(empty.isNull());
    EXPECT_TRUE(null == empty);
    EXPECT_FALSE(ComBstr(u"x") == empty);
    EXPECT_TRUE(ComBstr(static_cast<const OLECHAR*>(nullptr)).isNull());
}

}  // namespace
