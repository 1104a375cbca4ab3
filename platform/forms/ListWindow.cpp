// The list windows' shared pattern: grid layout, button array and keys.
#include "platform/forms/ListWindow.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPushButton>
#include <algorithm>

#include "platform/forms/FlexGrid.h"
#include "platform/forms/Twips.h"

namespace platform::forms {

ListButtons makeListButtons(QWidget* parent, const std::map<int, QString>& captions)
{
    ListButtons buttons;
    // The map runs in ascending index, so the buttons are created in that order, which is also
    // Qt's default tab order.
    for (const auto& [index, caption] : captions) {
        auto* button = new QPushButton(caption, parent);
        // Enter on a focused button presses it, as the operators are used to.
        button->setAutoDefault(true);
        buttons[index] = button;
    }
    return buttons;
}

void initListGrid(FlexGrid& grid, const std::vector<ListColumn>& columns)
{
    grid.setRows(1);
    grid.setCols(static_cast<int>(columns.size()));
    for (int col = 0; col < static_cast<int>(columns.size()); ++col) {
        const ListColumn& column = columns[static_cast<std::size_t>(col)];
        grid.setColWidth(col, column.widthTwips);
        grid.setColAlignment(col, column.alignment);
        grid.setTextMatrix(0, col, column.heading);
        // Set per cell, because the column's alignment above is meant for the data rows.
        grid.setCellAlignment(0, col, flexAlignCenterCenter);
    }
    grid.setRowHeight(0, ListHeadingTwips);
}

namespace {

// Room around a cell's text, in pixels.
constexpr int kCellPadding = 12;

}  // namespace

void initSizedGrid(FlexGrid& grid, const std::vector<SizedColumn>& columns)
{
    std::vector<ListColumn> looks;
    looks.reserve(columns.size());
    for (const SizedColumn& column : columns)
        looks.push_back(column.look);
    // The layout must come first: fitColumnToText reads each column's width and heading back from
    // the grid.
    initListGrid(grid, looks);
    for (std::size_t col = 0; col < columns.size(); ++col)
        fitColumnToText(grid, static_cast<int>(col), columns[col].widest);
}

void fitColumnToText(FlexGrid& grid, int col, const QString& widest)
{
    const int width = grid.ColWidth(col);
    // Covers zero-width columns too; widening one would bring a hidden column into view.
    if (width < TwipsPerPixel)
        return;
    // Measured with the font the grid has now, so a font set later needs another call.
    const QFontMetrics metrics = grid.fontMetrics();
    const int text = std::max(metrics.horizontalAdvance(grid.TextMatrix(0, col)), metrics.horizontalAdvance(widest));
    // The column can grow but not shrink. A heading of 80 pixels and a widest text of 100 ask for
    // 112 pixels with the padding; a column already wider than that stays as it is.
    grid.setColWidth(col, std::max(width, pixelsToTwips(text + kCellPadding)));
}

std::optional<int> listButtonForKey(const QKeyEvent& event)
{
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    switch (event.key()) {
        case Qt::Key_B:
            // Ctrl must be the sole modifier left after the keypad bit is dropped; a plain B or
            // Ctrl+Shift+B gives no button, so typed letters are not taken as commands.
            return modifiers == Qt::ControlModifier ? std::optional<int>(ListNew) : std::nullopt;
        case Qt::Key_P:
            return modifiers == Qt::ControlModifier ? std::optional<int>(ListPrint) : std::nullopt;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Modifiers are not looked at here, unlike in isEnterKey: Shift+Enter gives ListEdit
            // as well.
            return ListEdit;
        case Qt::Key_Delete:
            return ListDelete;
        default:
            return std::nullopt;
    }
}

}  // namespace platform::forms
