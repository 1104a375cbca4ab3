// The laid-out report: pages of positioned texts, lines and images, in
// millimetres from the paper's top-left corner. Running a report makes one;
// the screen, the printer and the PDF writer all paint this same model.
#pragma once

#include <QImage>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace platform::reportrt {

enum class Align : std::uint8_t { Left, Center, Right };

// A font of the report: DejaVu Sans at a size, regular or bold.
struct TextStyle {
    float sizePt = 8;
    bool bold = false;
    bool operator==(const TextStyle&) const = default;
};

// One line of text in its box; text wider than the box is cut at its edges,
// except a number (`whole`), which is drawn whole, narrowed to its box: a cut
// figure would read as a plausible wrong one.
// Kept small (floats, a style number, the characters in the page's one
// buffer) because a long report holds millions of them.
struct TextItem {
    std::uint32_t start = 0;  // in Page::chars
    std::uint32_t length = 0;
    float x = 0, y = 0, width = 0, height = 0;
    std::uint16_t style = 0;  // index into PageModel::styles
    Align align = Align::Left;
    bool whole = false;  // never cut: a number

    QRectF rect() const { return {x, y, width, height}; }
};

struct LineItem {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float widthPt = 0.5f;
};

struct ImageItem {
    QRectF rect;
    QImage image;
};

struct Page {
    QString chars;  // every text of the page, one after another
    std::vector<TextItem> texts;
    std::vector<LineItem> lines;
    std::vector<ImageItem> images;

    QStringView text(const TextItem& item) const { return QStringView(chars).mid(item.start, item.length); }
    // Adds a text item reading `text`; its position and style are set by the caller.
    TextItem& addText(QStringView text);
    // The page's texts in the order they were laid out (for tests and searching).
    QStringList textList() const;
};

struct PageModel {
    QString documentName;  // the report file's name, for print queues
    QPageSize pageSize{QPageSize::A4};
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF sizeMm;  // width and height as the page is read (landscape: wider than high)
    std::vector<TextStyle> styles;
    std::vector<Page> pages;
    bool noRows = true;  // the selection matched no row; headings and zero totals are still laid out
    std::int64_t rowCount = 0;

    int pageCount() const { return static_cast<int>(pages.size()); }
    // The page as a printer is told about it: this paper, no margins (the model has its own).
    QPageLayout pageLayout() const;
};

}  // namespace platform::reportrt
