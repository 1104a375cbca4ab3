// Painting a page of the model.
#include "platform/reportrt/PagePainter.h"

#include "platform/reportrt/ReportFonts.h"

#include <QPaintDevice>
#include <QPainter>
#include <vector>

namespace platform::reportrt {

namespace {

int qtAlignment(Align a)
{
    switch (a) {
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

QRectF scaled(const QRectF& r, double k)
{
    return {r.x() * k, r.y() * k, r.width() * k, r.height() * k};
}

}  // namespace

void paintPage(QPainter& painter, const PageModel& model, int index, double dotsPerMm)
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

    std::vector<QFont> styleFonts;
    styleFonts.reserve(model.styles.size());
    for (const TextStyle& s : model.styles)
        styleFonts.push_back(fonts.font(s.sizePt, s.bold, fontScale));
    painter.setPen(Qt::black);
    int currentStyle = -1;
    for (const TextItem& t : page.texts) {
        if (t.style != currentStyle) {
            currentStyle = t.style;
            painter.setFont(styleFonts.at(t.style));
        }
        // Without Qt::TextDontClip, text wider than its box is cut at the box.
        painter.drawText(scaled(t.rect(), k), qtAlignment(t.align) | Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromRawData(page.chars.constData() + t.start, t.length));
    }
    painter.restore();
}

}  // namespace platform::reportrt
