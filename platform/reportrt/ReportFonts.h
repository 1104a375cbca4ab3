// The report fonts, DejaVu Sans and DejaVu Sans Bold, loaded from their own
// files rather than found through the machine's font setup, so that every
// machine measures lines alike and breaks a report into the same pages.
#pragma once

#include <QFont>
#include <QString>

namespace platform::reportrt {

class ReportFonts {
public:
    // The fonts from the standard folder, loaded at the first call; a missing
    // or unusable file throws platform::VbError (err::FontMissing) naming it,
    // at that call and every later one.
    static const ReportFonts& standard();
    // Loads the two files from `directory` (tests use it to show the error).
    static ReportFonts load(const QString& directory);
    static QString standardDirectory();  // /usr/share/fonts/truetype/dejavu

    // The font to paint with at `pointSize` on a device where one point is
    // `scale` device points (screen zoom); hinting is off so widths scale.
    QFont font(double pointSize, bool bold, double scale = 1.0) const;
    // Distance from one line of text to the next, in millimetres.
    double lineSpacingMm(double pointSize, bool bold) const;
    double textWidthMm(const QString& text, double pointSize, bool bold) const;

private:
    QString regularFamily_;
    QString boldFamily_;
    // Measured once at a large pixel size, where rounding does not matter,
    // then scaled: the same on every machine and at every zoom.
    double lineSpacingPerPt_[2] = {0, 0};
};

}  // namespace platform::reportrt
