// Windows-1252 text in both directions.
#include "platform/vb/Cp1252.h"

#include <gtest/gtest.h>

namespace platform::vb {
namespace {

// Checks the Windows-1252 decoder against chosen bytes, then decoder and encoder against each
// other, then the encoder on characters without a byte. Bytes such as 0x81, which have no
// printable character, decode to the control character of the same number, and this is what lets
// all 256 bytes make the round trip.
TEST(Cp1252Test, DecodesEveryByte)
{
    const struct {
        unsigned char byte;
        char16_t expected;
    } cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x8A, 0x0160},
        {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122},
        {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases) {
        const char byte = static_cast<char>(c.byte);
        const QString text = decodeCp1252(QByteArrayView(&byte, 1));
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text[0].unicode(), c.expected) << "byte " << int(c.byte);
    }
}

TEST(Cp1252Test, EveryByteSurvivesARoundTrip)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(static_cast<char>(b));
    const QString text = decodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    // Starts as the opposite of the expected result, so an encoder that never writes the flag
    // fails the test.
    bool ok = false;
    EXPECT_EQ(encodeCp1252(text, &ok), all);
    EXPECT_TRUE(ok);
}

TEST(Cp1252Test, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // Starts true because the encoder must clear it. The expected literal is split after \x80,
    // since the 5 would otherwise count as another hex digit. The last character is a surrogate
    // pair in UTF-16 yet gives one question mark.
    bool ok = true;
    // U+0080 is a control character 1252 does not hold (its byte 0x80 is the euro sign).
    EXPECT_EQ(encodeCp1252(u"caf\u00e9 \u20ac5 \u0080 \u4e2d \U0001F600!", &ok), QByteArray("caf\xE9 \x80"
                                                                                            "5 ? ? ?!"));
    EXPECT_FALSE(ok);
    EXPECT_EQ(encodeCp1252(u"plain"), QByteArray("plain"));
    EXPECT_EQ(encodeCp1252(u""), QByteArray());
}

}  // namespace
}  // namespace platform::vb
