// Shaping report texts: the short way for plain Latin texts places the same glyphs in the same
// places as the general shaper, line by line at the same height; everything else goes the
// general way.
#include "platform/reportrt/ReportFonts.h"
#include "platform/reportrt/ShapedTexts.h"

#include <gtest/gtest.h>
#include <QImage>
#include <cmath>

namespace platform::reportrt::test {
namespace {

// Every glyph with its place, whatever runs carry them.
struct Placed {
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

Placed placed(const ShapedText& shaped)
{
    Placed p;
    for (const QGlyphRun& run : shaped.runs) {
        p.glyphs += run.glyphIndexes();
        p.positions += run.positions();
    }
    return p;
}

void expectSame(const ShapedText& a, const ShapedText& b, const QString& text)
{
    SCOPED_TRACE(text.toStdString());
    EXPECT_NEAR(a.width, b.width, 1e-6);
    EXPECT_NEAR(a.height, b.height, 1e-6);
    const Placed pa = placed(a), pb = placed(b);
    ASSERT_EQ(pa.glyphs, pb.glyphs);
    ASSERT_EQ(pa.positions.size(), pb.positions.size());
    for (qsizetype i = 0; i < pa.positions.size(); ++i) {
        EXPECT_NEAR(pa.positions[i].x(), pb.positions[i].x(), 1e-6) << i;
        EXPECT_NEAR(pa.positions[i].y(), pb.positions[i].y(), 1e-6) << i;
    }
}

class ShapedTextsTest : public ::testing::Test {
protected:
    // The report fonts as a PDF page at 1200 dots an inch resolves them, and as the screen does.
    static QFont fontFor(const QPaintDevice& device, double pointSize, bool bold)
    {
        const double dotsPerMm = device.logicalDpiY() / 25.4;
        return QFont(ReportFonts::standard().font(pointSize, bold, dotsPerMm * 25.4 / device.logicalDpiY()), &device);
    }
};

TEST_F(ShapedTextsTest, PlainLatinTextsComeOutAsTheGeneralShaperPlacesThem)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    QImage fine(10, 10, QImage::Format_RGB32);
    fine.setDotsPerMeterX(47244);  // 1200 dots an inch
    fine.setDotsPerMeterY(47244);
    const QString texts[] = {
        QStringLiteral("No. Record"),
        QStringLiteral("05/03/24 23:59"),
        QStringLiteral("1,234,567"),
        QStringLiteral("PT Sumber Makmur"),
        QStringLiteral("O'Neil Trading"),
        QStringLiteral("AV Wa To fi ff"),  // pairs a kerning or ligature table would change
        QStringLiteral("Café Ñandú Łódź"),
        QStringLiteral("  two  blanks  "),
        QStringLiteral("Periode : 01 Maret 2024 Sampai Dengan 31 Maret 2024"),
        QString(),
    };
    for (const QImage* device : {&screen, &fine}) {
        for (const bool bold : {false, true}) {
            const QFont font = fontFor(*device, 8, bold);
            ShapedTexts store;
            for (const QString& text : texts)
                expectSame(store.shape(font, bold ? 1 : 0, text), ShapedTexts::shapeInGeneral(font, text), text);
        }
    }
}

TEST_F(ShapedTextsTest, OtherTextsTakeTheGeneralWay)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    const QFont font = fontFor(screen, 10, false);
    ShapedTexts store;
    // A combining accent, a script of its own, a sign the font may lack.
    for (const QString& text : {QStringLiteral("e\u0301te\u0301"), QStringLiteral("\u0645\u0631\u062D\u0628\u0627"),
                                QStringLiteral("\u4E2D\u6587"), QStringLiteral("\U0001F69A")})
        expectSame(store.shape(font, 0, text), ShapedTexts::shapeInGeneral(font, text), text);
}

TEST_F(ShapedTextsTest, ALineBreakIsABlankOnTheOneLine)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    const QFont font = fontFor(screen, 10, false);
    ShapedTexts store;
    const ShapedText broken = store.shape(font, 0, QStringLiteral("Jl. Mawar\n1\r\nSurabaya"));
    const ShapedText blanks = store.shape(font, 0, QStringLiteral("Jl. Mawar 1  Surabaya"));
    expectSame(broken, blanks, QStringLiteral("line breaks"));
    for (const QPointF& p : placed(broken).positions)
        EXPECT_DOUBLE_EQ(p.y(), placed(broken).positions.front().y()) << "one baseline";
}

// One store, two fonts: a text is shaped in the font its key names, not the first one seen.
TEST_F(ShapedTextsTest, EachFontKeyKeepsItsOwnFont)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    const QFont small = fontFor(screen, 8, false);
    const QFont large = fontFor(screen, 16, true);
    ShapedTexts store;
    const double smallWidth = store.shape(small, 0, QStringLiteral("10,030")).width;
    const double largeWidth = store.shape(large, 1, QStringLiteral("10,030")).width;
    EXPECT_GT(largeWidth, 1.8 * smallWidth);
    EXPECT_DOUBLE_EQ(store.shape(small, 0, QStringLiteral("10,030")).width, smallWidth);
}

// The short way leaves out the general shaper's ligatures and contextual forms; it knows which
// pairs of the report fonts have them. Every pair of the characters it takes comes out alike.
TEST_F(ShapedTextsTest, EveryPairOfPlainCharactersComesOutAlike)
{
    QImage fine(10, 10, QImage::Format_RGB32);
    fine.setDotsPerMeterX(47244);
    fine.setDotsPerMeterY(47244);
    QString chars;
    for (char16_t u = 0x20; u < 0x7f; ++u)
        chars += QChar(u);
    for (char16_t u = 0xa0; u < 0x180; ++u)
        chars += QChar(u);
    for (const bool bold : {false, true}) {
        const QFont font = fontFor(fine, 8, bold);
        ShapedTexts store;
        QStringList differ;
        for (const QChar a : chars) {
            for (const QChar b : chars) {
                const QString text = QString(a) + b;
                const ShapedText shortWay = store.shape(font, 0, text);
                const ShapedText general = ShapedTexts::shapeInGeneral(font, text);
                if (placed(shortWay).glyphs != placed(general).glyphs ||
                    std::abs(shortWay.width - general.width) > 1e-6)
                    differ << text;
            }
        }
        EXPECT_TRUE(differ.isEmpty()) << (bold ? "bold: " : "regular: ") << differ.join(QLatin1Char(' ')).toStdString();
    }
}

}  // namespace
}  // namespace platform::reportrt::test
