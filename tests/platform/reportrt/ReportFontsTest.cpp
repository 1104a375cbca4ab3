// The report fonts: loaded from their files, measured the same everywhere,
// and a clear error when a file is missing.
#include "ReportTestSupport.h"

#include "platform/reportrt/Printing.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/ReportFonts.h"

#include <QFile>
#include <QFontInfo>

namespace platform::reportrt::test {
namespace {

TEST(ReportFontsTest, MeasuresDejaVuSans)
{
    const ReportFonts& fonts = ReportFonts::standard();
    // DejaVu Sans: ascent 0.928 em + descent 0.236 em; another font measures otherwise.
    EXPECT_NEAR(fonts.lineSpacingMm(10, false), 10 * 1.164 * 25.4 / 72, 0.01);
    EXPECT_NEAR(fonts.lineSpacingMm(20, true), 2 * fonts.lineSpacingMm(10, true), 1e-9) << "in proportion to the size";
    EXPECT_NEAR(fonts.textWidthMm(QStringLiteral("0000000000"), 10, false), 10 * 0.636 * 10 * 25.4 / 72, 0.05);
    EXPECT_GT(fonts.textWidthMm(QStringLiteral("Netto"), 10, true),
              fonts.textWidthMm(QStringLiteral("Netto"), 10, false));

    const QFont bold = fonts.font(8, true);
    EXPECT_EQ(QFontInfo(bold).family(), QStringLiteral("DejaVu Sans"));
    EXPECT_TRUE(QFontInfo(bold).bold());
    EXPECT_DOUBLE_EQ(fonts.font(8, false, 1.5).pointSizeF(), 12.0);
}

TEST(ReportFontsTest, MissingFontFileIsNamed)
{
    QTemporaryDir empty;
    const QString text = expectVbError(err::FontMissing, [&] { ReportFonts::load(empty.path()); });
    EXPECT_TRUE(text.contains(empty.filePath(QStringLiteral("DejaVuSans.ttf")))) << text.toStdString();

    // The bold face is needed as well.
    ASSERT_TRUE(QFile::copy(ReportFonts::standardDirectory() + QStringLiteral("/DejaVuSans.ttf"),
                            empty.filePath(QStringLiteral("DejaVuSans.ttf"))));
    const QString bold = expectVbError(err::FontMissing, [&] { ReportFonts::load(empty.path()); });
    EXPECT_TRUE(bold.contains(QStringLiteral("DejaVuSans-Bold.ttf"))) << bold.toStdString();

    // A file that is no font cannot be loaded.
    QFile junk(empty.filePath(QStringLiteral("DejaVuSans-Bold.ttf")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a font");
    junk.close();
    const QString broken = expectVbError(err::FontMissing, [&] { ReportFonts::load(empty.path()); });
    EXPECT_TRUE(broken.contains(QStringLiteral("cannot be loaded"))) << broken.toStdString();
}

TEST(ReportFontsTest, FailedLoadLeavesTheReportFontsAsTheyWere)
{
    {
        // A half-successful load from a folder that then goes away...
        QTemporaryDir gone;
        ASSERT_TRUE(QFile::copy(ReportFonts::standardDirectory() + QStringLiteral("/DejaVuSans.ttf"),
                                gone.filePath(QStringLiteral("DejaVuSans.ttf"))));
        expectVbError(err::FontMissing, [&] { ReportFonts::load(gone.path()); });
    }
    // ...must not leave its face behind for the reports to pick up.
    PageModel model;
    model.sizeMm = QSizeF(210, 297);
    model.styles = {TextStyle{10, false}, TextStyle{10, true}};
    model.pages.resize(1);
    for (std::uint16_t style : {0, 1}) {
        TextItem& t = model.pages[0].addText(QStringLiteral("Laporan Harian"));
        t.x = 10, t.y = 10 + 10 * style, t.width = 100, t.height = 6, t.style = style;
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("fonts.pdf"));
    writePdf(model, pdf);
    const QStringList fonts = pdfFontNames(pdf);
    ASSERT_EQ(fonts.size(), 2) << fonts.join(u' ').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans"))) << fonts.join(u' ').toStdString();
    EXPECT_TRUE(fonts.contains(QStringLiteral("DejaVuSans-Bold"))) << fonts.join(u' ').toStdString();
}

}  // namespace
}  // namespace platform::reportrt::test
