// Painting pages of the model: where ink falls on a raster image, and that a
// PDF of the same page puts it in the same places.
#include "ReportTestSupport.h"

#include "platform/reportrt/PagePainter.h"
#include "platform/reportrt/Printing.h"

#include <QImage>
#include <QPainter>
#include <QProcess>

namespace platform::reportrt::test {
namespace {

constexpr double kDotsPerMm = 4.0;

PageModel handMadePage()
{
    PageModel model;
    model.sizeMm = QSizeF(210, 297);
    model.styles = {TextStyle{12, false}, TextStyle{12, true}};
    model.pages.resize(1);
    Page& page = model.pages[0];
    // Far too wide for its 15 mm box: cut at the box.
    TextItem& wide = page.addText(QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWWWWWWW"));
    wide.x = 10, wide.y = 10, wide.width = 15, wide.height = 6;
    TextItem& right = page.addText(QStringLiteral("8,200"));
    right.x = 50, right.y = 30, right.width = 60, right.height = 6, right.style = 1, right.align = Align::Right;
    page.lines.push_back(LineItem{10, 50, 100, 50, 1.0f});
    QImage red(10, 10, QImage::Format_RGB32);
    red.fill(Qt::red);
    page.images.push_back(ImageItem{QRectF(150, 100, 20, 10), red});
    return model;
}

QImage paintToImage(const PageModel& model, int index)
{
    QImage image(qRound(model.sizeMm.width() * kDotsPerMm), qRound(model.sizeMm.height() * kDotsPerMm),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    paintPage(painter, model, index, kDotsPerMm);
    return image;
}

bool isInk(QRgb p)
{
    return qGray(p) < 160;
}

// The count of inked pixels in a rectangle given in millimetres.
int inkIn(const QImage& image, const QRectF& mm)
{
    int count = 0;
    const QRect px = QRectF(mm.topLeft() * kDotsPerMm, mm.size() * kDotsPerMm).toAlignedRect() & image.rect();
    for (int y = px.top(); y <= px.bottom(); ++y)
        for (int x = px.left(); x <= px.right(); ++x)
            count += isInk(image.pixel(x, y)) ? 1 : 0;
    return count;
}

TEST(PagePainterTest, InkFallsInsideEachItemsBox)
{
    const QImage image = paintToImage(handMadePage(), 0);
    EXPECT_GT(inkIn(image, QRectF(10, 10, 15, 6)), 50) << "the wide text is painted in its box";
    EXPECT_EQ(inkIn(image, QRectF(25.5, 9, 100, 8)), 0) << "and cut at its right edge";

    EXPECT_GT(inkIn(image, QRectF(95, 30, 15, 6)), 30) << "right-aligned text ends at the right";
    EXPECT_EQ(inkIn(image, QRectF(50, 30, 40, 6)), 0);

    EXPECT_GT(inkIn(image, QRectF(10, 49.5, 90, 1)), 300) << "the rule";
    EXPECT_EQ(inkIn(image, QRectF(101, 49, 50, 2)), 0);

    const QColor middle = image.pixelColor(qRound(160 * kDotsPerMm), qRound(105 * kDotsPerMm));
    EXPECT_EQ(middle, QColor(Qt::red)) << "the image fills its rectangle";
    EXPECT_EQ(image.pixelColor(qRound(175 * kDotsPerMm), qRound(105 * kDotsPerMm)), QColor(Qt::white));

    // Nothing anywhere else on the page.
    EXPECT_EQ(inkIn(image, QRectF(0, 60, 210, 40)), 0);
    EXPECT_EQ(inkIn(image, QRectF(0, 120, 210, 177)), 0);
}

TEST(PagePainterTest, ZoomScalesThePageAlike)
{
    const PageModel model = handMadePage();
    QImage large(qRound(210 * 2 * kDotsPerMm), qRound(297 * 2 * kDotsPerMm), QImage::Format_RGB32);
    large.fill(Qt::white);
    {
        QPainter painter(&large);
        paintPage(painter, model, 0, 2 * kDotsPerMm);
    }
    // At twice the scale the same boxes, at twice the pixel positions, hold the ink.
    const QImage normal = paintToImage(model, 0);
    const QImage down = large.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_GT(inkIn(down, QRectF(10, 10, 15, 6)), 50);
    EXPECT_EQ(inkIn(down, QRectF(26, 9, 100, 8)), 0);
    EXPECT_GT(inkIn(down, QRectF(95, 30, 15, 6)), 30);
    EXPECT_EQ(inkIn(down, QRectF(50, 30, 40, 6)), 0);
}

// The runs of inked pixel columns across a rectangle (in millimetres at `dotsPerMm`): one per
// glyph of a line of digits and commas, whose glyphs never touch.
int inkRuns(const QImage& image, const QRectF& mm, double dotsPerMm)
{
    const QRect px = QRectF(mm.topLeft() * dotsPerMm, mm.size() * dotsPerMm).toAlignedRect() & image.rect();
    int runs = 0;
    bool inRun = false;
    for (int x = px.left(); x <= px.right(); ++x) {
        bool inked = false;
        for (int y = px.top(); y <= px.bottom() && !inked; ++y)
            inked = isInk(image.pixel(x, y));
        runs += inked && !inRun ? 1 : 0;
        inRun = inked;
    }
    return runs;
}

// A 13-digit total in a box of a third of its width, as a number and as a plain text.
PageModel narrowBoxPage(bool whole)
{
    PageModel model;
    model.sizeMm = QSizeF(80, 20);
    model.styles = {TextStyle{12, false}};
    model.pages.resize(1);
    TextItem& total = model.pages[0].addText(QStringLiteral("1,645,623,000,000"));
    total.x = 30, total.y = 5, total.width = 25, total.height = 8, total.align = Align::Right, total.whole = whole;
    return model;
}

TEST(PagePainterTest, NumberWiderThanItsBoxIsDrawnWholeInsideTheBox)
{
    constexpr double kFine = 20.0;  // dots a millimetre: the gaps between digits show
    const auto paint = [&](bool whole) {
        const PageModel model = narrowBoxPage(whole);
        QImage image(qRound(80 * kFine), qRound(20 * kFine), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        paintPage(painter, model, 0, kFine);
        return image;
    };
    const QImage number = paint(true);
    EXPECT_EQ(inkRuns(number, QRectF(30, 4, 25, 10), kFine), 17) << "13 digits and 4 commas";
    EXPECT_EQ(inkRuns(number, QRectF(0, 0, 29.9, 20), kFine), 0) << "nothing left of the box";
    EXPECT_EQ(inkRuns(number, QRectF(55.1, 0, 24.9, 20), kFine), 0) << "nothing right of the box";
    EXPECT_GT(inkRuns(number, QRectF(30, 4, 3, 10), kFine), 0) << "the box is filled from its left edge";

    const QImage text = paint(false);
    EXPECT_LT(inkRuns(text, QRectF(30, 4, 25, 10), kFine), 17) << "a plain text is still cut at its box";
}

class PagePainterPdfTest : public ReportTest {
protected:
    // The PDF's first page as poppler's pdftoppm draws it at `dotsPerMm`; a null image when
    // pdftoppm is not there.
    QImage renderedPdf(const QString& pdf, double dotsPerMm, const QString& name)
    {
        QProcess render;
        render.start(QStringLiteral("pdftoppm"),
                     {QStringLiteral("-r"), QString::number(dotsPerMm * 25.4), QStringLiteral("-png"),
                      QStringLiteral("-singlefile"), pdf, pathOf(name)});
        if (!render.waitForFinished(60000) || render.exitCode() != 0)
            return {};
        return QImage(pathOf(name + QStringLiteral(".png")));
    }

    // The PDF's text layer as poppler's pdftotext reads it.
    static QString pdfText(const QString& pdf, const QStringList& options = {})
    {
        QProcess text;
        text.start(QStringLiteral("pdftotext"), options + QStringList{pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.waitForFinished(60000));
        return QString::fromUtf8(text.readAllStandardOutput());
    }
};

TEST_F(PagePainterPdfTest, PdfPutsTheInkWhereTheScreenDoes)
{
    addWeighings(30);
    auto report = openReport(dailyReportText());
    report->setParameter(1, QStringLiteral("PT Timbang Sejahtera"));
    report->setParameter(5, QStringLiteral("Laporan Harian"));
    const PageModel model = report->run();
    const QString pdf = pathOf(QStringLiteral("daily.pdf"));
    writePdf(model, pdf);

    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QString::number(kDotsPerMm * 25.4), QStringLiteral("-f"), QStringLiteral("1"),
                  QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                  pathOf(QStringLiteral("page"))});
    if (!render.waitForFinished(60000) || render.exitCode() != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not available";
    QImage fromPdf(pathOf(QStringLiteral("page.png")));
    ASSERT_FALSE(fromPdf.isNull());
    const QImage onScreen = paintToImage(model, 0);
    ASSERT_LE(std::abs(fromPdf.width() - onScreen.width()), 2);
    ASSERT_LE(std::abs(fromPdf.height() - onScreen.height()), 2);

    // Compared in 2 mm cells: a cell is inked or blank alike in both.
    int cells = 0, inked = 0, same = 0;
    for (double y = 0; y + 2 <= model.sizeMm.height(); y += 2) {
        for (double x = 0; x + 2 <= model.sizeMm.width(); x += 2) {
            const bool a = inkIn(onScreen, QRectF(x, y, 2, 2)) > 0;
            const bool b = inkIn(fromPdf, QRectF(x, y, 2, 2)) > 0;
            ++cells;
            inked += a ? 1 : 0;
            same += a == b ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 500) << "the page has text";
    EXPECT_GT(same, cells - cells / 50) << same << " of " << cells << " cells agree";
}

// In a PDF too, text wider than its box is cut at the box, and the other texts of the page,
// painted together, keep their places and read in their order.
TEST_F(PagePainterPdfTest, PdfCutsWideTextAtItsBoxAndKeepsTheOthersWhole)
{
    const PageModel model = handMadePage();
    const QString pdf = pathOf(QStringLiteral("hand.pdf"));
    writePdf(model, pdf);
    const QImage image = renderedPdf(pdf, kDotsPerMm, QStringLiteral("hand"));
    if (image.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not available";
    EXPECT_GT(inkIn(image, QRectF(10, 10, 15, 6)), 50) << "the wide text is painted in its box";
    EXPECT_EQ(inkIn(image, QRectF(25.5, 9, 100, 8)), 0) << "and cut at its right edge";
    EXPECT_GT(inkIn(image, QRectF(95, 30, 15, 6)), 30) << "right-aligned text ends at the right";
    EXPECT_EQ(inkIn(image, QRectF(50, 30, 40, 6)), 0);

    const QString read = pdfText(pdf, {QStringLiteral("-layout")});
    EXPECT_TRUE(read.contains(QStringLiteral("8,200"))) << read.toStdString();
}

// On paper as on screen: the narrowed number is all there, in its box.
TEST_F(PagePainterPdfTest, PdfDrawsANumberWiderThanItsBoxWhole)
{
    constexpr double kFine = 20.0;
    const QString pdf = pathOf(QStringLiteral("total.pdf"));
    writePdf(narrowBoxPage(true), pdf);
    const QImage image = renderedPdf(pdf, kFine, QStringLiteral("total"));
    if (image.isNull())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not available";
    EXPECT_EQ(inkRuns(image, QRectF(30, 4, 25, 10), kFine), 17);
    EXPECT_EQ(inkRuns(image, QRectF(0, 0, 29.9, 20), kFine), 0);
    EXPECT_EQ(inkRuns(image, QRectF(55.1, 0, 24.9, 20), kFine), 0);

    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("1,645,623,000,000")));
}

}  // namespace
}  // namespace platform::reportrt::test
