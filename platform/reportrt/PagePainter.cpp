// Painting a page of the model.
#include "platform/reportrt/PagePainter.h"

#include "platform/reportrt/ReportFonts.h"
#include "platform/reportrt/ShapedTexts.h"

#include <QPaintDevice>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::reportrt {

namespace {

QRectF scaled(const QRectF& r, double k)
{
    return {r.x() * k, r.y() * k, r.width() * k, r.height() * k};
}

// Where a single line of `width` x `height` starts in its box: aligned across as the item says,
// centred down.
QPointF lineOrigin(const QRectF& box, Align align, double width, double height)
{
    double x = box.x();
    if (align == Align::Right)
        x += box.width() - width;
    else if (align == Align::Center)
        x += (box.width() - width) / 2;
    return {x, box.y() + (box.height() - height) / 2};
}

// The glyphs of one font gathered from many texts of the page, so that a PDF gets one text
// object per font and page instead of one per text (its size, not its content, costs the time).
struct GlyphBatch {
    QRawFont font;
    quint32 blank = 0;  // the font's glyph for a blank, which puts no ink on the page
    QList<quint32> glyphs;
    QList<QPointF> positions;
};

class GlyphBatches {
public:
    // With `snap`, glyphs stand on whole device dots.
    explicit GlyphBatches(bool snap) : snap_(snap) {}

    // Blanks are left out: a tenth of a report's glyphs, and nothing to see (a reader of the
    // PDF still finds the words apart by the room between them).
    void add(const QGlyphRun& run, QPointF origin)
    {
        GlyphBatch& batch = batchFor(run.rawFont());
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
            if (glyphs[i] == batch.blank)
                continue;
            const QPointF at = positions[i] + origin;
            batch.glyphs.push_back(glyphs[i]);
            batch.positions.push_back(snap_ ? QPointF(std::round(at.x()), std::round(at.y())) : at);
        }
    }

    void paint(QPainter& painter) const
    {
        for (const GlyphBatch& batch : batches_) {
            QGlyphRun run;
            run.setRawFont(batch.font);
            run.setRawData(batch.glyphs.constData(), batch.positions.constData(),
                           static_cast<int>(batch.glyphs.size()));
            painter.drawGlyphRun(QPointF(0, 0), run);
        }
    }

private:
    GlyphBatch& batchFor(const QRawFont& font)
    {
        for (GlyphBatch& batch : batches_) {
            if (batch.font == font)
                return batch;
        }
        const QList<quint32> blank = font.glyphIndexesForString(QStringLiteral(" "));
        batches_.push_back(GlyphBatch{font, blank.isEmpty() || blank.front() == 0 ? ~0u : blank.front(), {}, {}});
        return batches_.back();
    }

    bool snap_;
    std::vector<GlyphBatch> batches_;
};

// From this resolution on (300 dots an inch: printers and PDF) a glyph moved to the nearest dot
// moves by less than a tenth of a millimetre, which no eye sees; a PDF then writes every glyph's
// place as a whole number, a third shorter, and compresses and writes it that much faster. The
// screen keeps its exact places.
constexpr double kSnapDotsPerMm = 300 / 25.4;

}  // namespace

void paintPage(QPainter& painter, const PageModel& model, int index, double dotsPerMm)
{
    ShapedTexts shaped;
    paintPage(painter, model, index, dotsPerMm, shaped);
}

void paintPage(QPainter& painter, const PageModel& model, int index, double dotsPerMm, ShapedTexts& shaped)
{
    const ReportFonts& fonts = ReportFonts::standard();
    const Page& page = model.pages.at(static_cast<size_t>(index));
    const double k = dotsPerMm;
    // Fonts are sized in points of the device; one report point must come out
    // as 1/72 inch at this scale, whatever the device's own resolution.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiY() : 72.0;
    const double fontScale = dotsPerMm * 25.4 / deviceDpi;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);

    for (const ImageItem& image : page.images)
        painter.drawImage(scaled(image.rect, k), image.image);

    QPen pen(Qt::black);
    pen.setCapStyle(Qt::FlatCap);
    for (const LineItem& line : page.lines) {
        pen.setWidthF(line.widthPt * 25.4 / 72.0 * k);
        painter.setPen(pen);
        painter.drawLine(QPointF(line.x1 * k, line.y1 * k), QPointF(line.x2 * k, line.y2 * k));
    }

    // The fonts resolved for the device, as the painter would: its resolution sizes the glyphs.
    std::vector<QFont> styleFonts;
    styleFonts.reserve(model.styles.size());
    for (const TextStyle& s : model.styles)
        styleFonts.push_back(painter.device() ? QFont(fonts.font(s.sizePt, s.bold, fontScale), painter.device())
                                              : fonts.font(s.sizePt, s.bold, fontScale));
    painter.setPen(Qt::black);
    const bool snap = dotsPerMm >= kSnapDotsPerMm;
    GlyphBatches batches(snap);
    for (const TextItem& t : page.texts) {
        const QString text = QString::fromRawData(page.chars.constData() + t.start, t.length);
        const ShapedText line = shaped.shape(styleFonts.at(t.style), t.style, text);
        const QRectF box = scaled(t.rect(), k);
        const QPointF origin = lineOrigin(box, t.align, line.width, line.height);
        if (line.width <= box.width() && line.height <= box.height()) {
            for (const QGlyphRun& run : line.runs)
                batches.add(run, origin);
            continue;
        }
        painter.save();
        GlyphBatches alone(snap);
        if (t.whole) {
            // A number wider than its box is narrowed to the box, never cut.
            const double narrow = std::min(1.0, box.width() / line.width);
            painter.translate(box.x(), 0);
            painter.scale(narrow, 1);
            painter.translate(-box.x(), 0);
            const QPointF at(narrow < 1 ? box.x() : origin.x(), origin.y());
            for (const QGlyphRun& run : line.runs)
                alone.add(run, at);
        } else {
            // Text wider (or higher) than its box is cut at the box.
            painter.setClipRect(box, Qt::IntersectClip);
            for (const QGlyphRun& run : line.runs)
                alone.add(run, origin);
        }
        alone.paint(painter);
        painter.restore();
    }
    batches.paint(painter);
    painter.restore();
}

}  // namespace platform::reportrt
