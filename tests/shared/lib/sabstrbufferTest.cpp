// Tests of SABstrBuffer: the growth rule, appends (null and empty ones change nothing, the text
// stays terminated) and handing the text over.
#include "shared/lib/sabstrbuffer.h"

#include <gtest/gtest.h>

namespace {

TEST(SABstrBufferTest, ReserveDoublesOrTakesWhatIsAsked)
{
    struct Step {
        std::size_t reserve;
        std::size_t capacity;
    };
    // A request that fits changes nothing; otherwise the capacity becomes the larger of twice the
    // old one and the request. From 10, asking for 12 gives 20; from 20, asking for 50 gives 50,
    // as 40 would not do; from 50, asking for 51 gives 100. A small request at the end does not
    // shrink it.
    const Step steps[] = {{0, 0}, {10, 10}, {12, 20}, {15, 20}, {20, 20}, {50, 50}, {51, 100}, {3, 100}};
    SABstrBuffer buffer;
    for (const Step& step : steps) {
        buffer.Reserve(step.reserve);
        EXPECT_EQ(buffer.capacity(), step.capacity) << "after Reserve(" << step.reserve << ")";
    }
}

TEST(SABstrBufferTest, ReserveKeepsTheText)
{
    SABstrBuffer buffer;
    buffer.Append(u"abc");
    buffer.Reserve(1000);
    EXPECT_EQ(buffer.length(), 3u);
    EXPECT_EQ(std::u16string_view(buffer.c_str()), u"abc");
}

TEST(SABstrBufferTest, AppendGrowsByTheSameRuleAndStaysTerminated)
{
    SABstrBuffer buffer;
    // Capacity counts characters without the terminator, so 3 is enough for "abc".
    buffer.Append(u"abc");
    EXPECT_EQ(buffer.capacity(), 3u);
    buffer.Append(u"d");
    EXPECT_EQ(buffer.capacity(), 6u);
    // The count cuts the source before its dashes. The new length of 7 no longer fits in 6, and
    // the text has to survive that move as well.
    buffer.Append(u"xyz--", 3);
    EXPECT_EQ(buffer.length(), 7u);
    EXPECT_EQ(buffer.c_str()[7], u'\0');
    EXPECT_EQ(std::u16string_view(buffer.c_str()), u"abcdxyz");
}

TEST(SABstrBufferTest, NullAndEmptyAppendsChangeNothing)
{
    SABstrBuffer buffer;
    buffer.Append(u"ab");
    buffer.Append(nullptr);
    // A null pointer is ignored even when a count comes with it, so it must be tested before
    // anything is read.
    buffer.Append(nullptr, 5);
    buffer.Append(u"zz", 0);
    buffer.Append(SABstr());
    buffer.Append(SABstr(u""));
    EXPECT_EQ(buffer.length(), 2u);
    EXPECT_EQ(buffer.capacity(), 2u);
    buffer.Append(SABstr(u"c"));
    EXPECT_EQ(std::u16string_view(buffer.c_str()), u"abc");
}

TEST(SABstrBufferTest, DetachHandsOverTheTextAndEmptiesTheBuffer)
{
    SABstrBuffer buffer;
    buffer.Append(u"first");
    // Detach leaves length and capacity at 0, so the buffer starts afresh and can be used again.
    const SABstr first = buffer.Detach();
    EXPECT_EQ(first.view(), u"first");
    EXPECT_EQ(buffer.length(), 0u);
    EXPECT_EQ(buffer.capacity(), 0u);

    buffer.Append(u"second");
    EXPECT_EQ(buffer.Detach().view(), u"second");
    EXPECT_EQ(first.view(), u"first");  // the handed-over text is not shared with the buffer
}

TEST(SABstrBufferTest, DetachOfAnEmptyBufferGivesTheEmptyString)
{
    SABstrBuffer buffer;
    // Nothing was ever appended, yet the result is the empty string and not null.
    const SABstr text = buffer.Detach();
    EXPECT_FALSE(text.isNull());
    EXPECT_TRUE(text.empty());
}

}  // namespace
