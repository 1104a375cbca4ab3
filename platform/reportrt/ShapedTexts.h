// Shaping the texts of a report's pages: finding each text's glyphs and their places. The general
// shaper (complex scripts, fallback fonts, ligatures) cost half of a PDF page's time, while a
// report's texts are nearly all Latin letters, digits and signs, which in the report fonts
// (without kerning) need no more than the font's own glyph map and advances. Those take the short
// way, any other text the general one; both place the same glyphs alike. The pages of one
// document share a store, so each font is prepared once.
#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QString>
#include <map>
#include <vector>

namespace platform::reportrt {

// One line of text laid out at the origin: glyph positions are relative to the line's top-left
// corner (the baseline lies the font's ascent below it).
struct ShapedText {
    std::vector<QGlyphRun> runs;  // more than one when a fallback font supplies glyphs
    double width = 0;             // natural width, as a single-line layout measures it
    double height = 0;            // ascent + descent, unrounded
};

class ShapedTexts {
public:
    // The text shaped as one line in `font` (line breaks count as blanks); `fontKey` names the
    // font within this store, so a store serves one set of fonts (one model at one scale).
    ShapedText shape(const QFont& font, int fontKey, const QString& text);

    // The general shaper alone (tests compare the short way with it).
    static ShapedText shapeInGeneral(const QFont& font, const QString& text);

private:
    struct FontInfo {
        QRawFont raw;
        double ascent = 0;
        double height = 0;
        QHash<char16_t, double> overhang;  // by last character: what the line's width adds to its advances
    };
    FontInfo& info(const QFont& font, int fontKey);
    static double overhang(FontInfo& f, const QFont& font, QChar c);

    std::map<int, FontInfo> fonts_;
    QList<quint32> glyphs_;  // reused between texts
    QList<QPointF> advances_;
};

}  // namespace platform::reportrt
