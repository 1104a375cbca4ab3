// Loading and measuring the report fonts.
#include "platform/reportrt/ReportFonts.h"

#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/VbError.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <optional>
#include <vector>

namespace platform::reportrt {

namespace {

constexpr int kMeasurePixels = 1000;  // one "point" of the measuring font is this many pixels / 1000
constexpr double kMmPerPt = 25.4 / 72.0;

// Fonts added by one load; removed again unless the load succeeds, so that a
// failed load leaves no half-registered family for others to pick up.
class AddedFonts {
public:
    ~AddedFonts()
    {
        if (!kept_)
            for (int id : ids_)
                QFontDatabase::removeApplicationFont(id);
    }
    void keep() { kept_ = true; }

    QString add(const QString& file)
    {
        if (!QFile::exists(file))
            throw VbError(
                err::FontMissing,
                QStringLiteral("The report font \"%1\" is missing (Debian package fonts-dejavu-core).").arg(file));
        const int id = QFontDatabase::addApplicationFont(file);
        if (id >= 0)
            ids_.push_back(id);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            throw VbError(err::FontMissing, QStringLiteral("The report font \"%1\" cannot be loaded.").arg(file));
        return families.first();
    }

private:
    std::vector<int> ids_;
    bool kept_ = false;
};

QFont measuringFont(const QString& family, bool bold)
{
    QFont f(family);
    f.setPixelSize(kMeasurePixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

}  // namespace

const ReportFonts& ReportFonts::standard()
{
    // A failed load is remembered too, so each later use reports it the same way.
    static const std::optional<ReportFonts> fonts = []() -> std::optional<ReportFonts> {
        try {
            return load(standardDirectory());
        } catch (const VbError&) {
            return std::nullopt;
        }
    }();
    if (!fonts)
        load(standardDirectory());  // throws the error again, with its file name
    return *fonts;
}

QString ReportFonts::standardDirectory()
{
    return QStringLiteral("/usr/share/fonts/truetype/dejavu");
}

ReportFonts ReportFonts::load(const QString& directory)
{
    ReportFonts fonts;
    const QDir dir(directory);
    AddedFonts added;
    fonts.regularFamily_ = added.add(dir.filePath(QStringLiteral("DejaVuSans.ttf")));
    fonts.boldFamily_ = added.add(dir.filePath(QStringLiteral("DejaVuSans-Bold.ttf")));
    added.keep();
    for (int bold = 0; bold < 2; ++bold) {
        const QFontMetricsF m(measuringFont(bold ? fonts.boldFamily_ : fonts.regularFamily_, bold != 0));
        fonts.lineSpacingPerPt_[bold] = m.lineSpacing() / kMeasurePixels;
    }
    return fonts;
}

QFont ReportFonts::font(double pointSize, bool bold, double scale) const
{
    QFont f(bold ? boldFamily_ : regularFamily_);
    f.setPointSizeF(pointSize * scale);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double ReportFonts::lineSpacingMm(double pointSize, bool bold) const
{
    return lineSpacingPerPt_[bold ? 1 : 0] * pointSize * kMmPerPt;
}

double ReportFonts::textWidthMm(const QString& text, double pointSize, bool bold) const
{
    const QFontMetricsF m(measuringFont(bold ? boldFamily_ : regularFamily_, bold));
    return m.horizontalAdvance(text) / kMeasurePixels * pointSize * kMmPerPt;
}

}  // namespace platform::reportrt
