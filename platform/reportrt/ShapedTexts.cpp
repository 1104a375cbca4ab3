// Shaping the texts of a report's pages.
#include "platform/reportrt/ShapedTexts.h"

#include <QTextLayout>

namespace platform::reportrt {

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator ||
           c == QChar::ParagraphSeparator;
}

// Letters, digits and signs of the Latin alphabets, written left to right one glyph per
// character: nothing there needs more than the glyph map. Control characters, the soft hyphen,
// combining marks and every other script take the general shaper; so do the report fonts'
// ligatures (ff, fi, fl) and a text ending in a blank, which the general shaper measures by
// rules of its own.
bool isPlainLatin(const QString& text)
{
    if (text.isEmpty() || text.back() == QLatin1Char(' '))
        return false;
    char16_t previous = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0xad || u >= 0x0250)
            return false;
        if (previous == u'f' && (u == u'f' || u == u'i' || u == u'l'))
            return false;
        previous = u;
    }
    return true;
}

}  // namespace

ShapedText ShapedTexts::shapeInGeneral(const QFont& font, const QString& source)
{
    // A single line, as the painter's single-line text is: line breaks are blanks.
    QString text = source;
    for (QChar& c : text) {
        if (isLineBreak(c))
            c = QLatin1Char(' ');
    }
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setPosition(QPointF(0, 0));
    layout.endLayout();  // lays the line out
    ShapedText shaped;
    if (line.isValid()) {
        shaped.width = line.naturalTextWidth();
        shaped.height = line.ascent() + line.descent();  // unrounded, as the painter centres a line
    }
    const QList<QGlyphRun> runs = layout.glyphRuns();
    shaped.runs.assign(runs.begin(), runs.end());
    return shaped;
}

ShapedTexts::FontInfo& ShapedTexts::info(const QFont& font, int fontKey)
{
    const auto found = fonts_.find(fontKey);
    if (found != fonts_.end())
        return found->second;
    // The general shaper's own line, so both ways stand a line at the same height.
    const ShapedText sample = shapeInGeneral(font, QStringLiteral("X"));
    FontInfo info;
    info.raw = QRawFont::fromFont(font);
    info.height = sample.height;
    info.ascent = sample.runs.empty() || sample.runs.front().positions().isEmpty()
                      ? info.raw.ascent()
                      : sample.runs.front().positions().front().y();
    return fonts_.emplace(fontKey, std::move(info)).first->second;
}

double ShapedTexts::overhang(FontInfo& f, const QFont& font, QChar c)
{
    const auto found = f.overhang.constFind(c.unicode());
    if (found != f.overhang.constEnd())
        return *found;
    const QString alone(c);
    const QList<quint32> glyph = f.raw.glyphIndexesForString(alone);
    const QList<QPointF> advance = f.raw.advancesForGlyphIndexes(glyph, QRawFont::SeparateAdvances);
    const double past = shapeInGeneral(font, alone).width - (advance.isEmpty() ? 0 : advance.front().x());
    f.overhang.insert(c.unicode(), past);
    return past;
}

ShapedText ShapedTexts::shape(const QFont& font, int fontKey, const QString& text)
{
    FontInfo& f = info(font, fontKey);
    // Kerning would need the general shaper's own tables to come out the same.
    if (font.kerning() || !f.raw.isValid() || !isPlainLatin(text))
        return shapeInGeneral(font, text);
    glyphs_ = f.raw.glyphIndexesForString(text);
    // A character the font lacks needs a fallback font: the general shaper finds one.
    if (glyphs_.size() != text.size() || glyphs_.contains(0u))
        return shapeInGeneral(font, text);
    advances_ = f.raw.advancesForGlyphIndexes(glyphs_, QRawFont::SeparateAdvances);

    ShapedText shaped;
    shaped.height = f.height;
    QList<QPointF> positions;
    positions.reserve(glyphs_.size());
    double x = 0;
    for (const QPointF& advance : std::as_const(advances_)) {
        positions.push_back(QPointF(x, f.ascent));
        x += advance.x();
    }
    // The general shaper measures a line to the ink of a last glyph that reaches past its
    // advance (K, T, f in some fonts).
    shaped.width = x + overhang(f, font, text.back());

    QGlyphRun run;
    run.setRawFont(f.raw);
    run.setGlyphIndexes(glyphs_);
    run.setPositions(positions);
    shaped.runs.push_back(std::move(run));
    return shaped;
}

}  // namespace platform::reportrt
