// The pattern the list and browser windows share: a grid laid out from a column table, a button
// array, and the keys the window takes before its controls. What the buttons say and do, and
// the boxes a list shows, belong to the windows.
#pragma once

#include <QString>
#include <map>
#include <optional>
#include <vector>

#include "platform/forms/FlexGridModel.h"

class QKeyEvent;
class QPushButton;
class QWidget;

namespace platform::forms {

class FlexGrid;

// Indexes of a list window's button array `cmdCust`. There is no button 5.
enum ListButton : int {
    ListNew = 0,
    ListSearch = 1,
    ListEdit = 2,
    ListDelete = 3,
    ListPrint = 4,
    ListClose = 6,
};

// The button array by index; the buttons are owned by their parent widget.
using ListButtons = std::map<int, QPushButton*>;

// One push button per caption, each a child of `parent` and pressed by Enter while it has the focus.
ListButtons makeListButtons(QWidget* parent, const std::map<int, QString>& captions);

// One column of a list grid: its heading, its width in twips and the alignment of its data cells.
struct ListColumn {
    QString heading;
    int widthTwips = 0;
    FlexAlignment alignment = flexAlignLeftCenter;
};

// The height of a list grid's heading row.
inline constexpr int ListHeadingTwips = 395;

// Lays the grid out as the columns say, headings centred on a heading row of ListHeadingTwips,
// and leaves it with the heading row alone.
void initListGrid(FlexGrid& grid, const std::vector<ListColumn>& columns);

// A list column with the widest text it is meant to show.
struct SizedColumn {
    ListColumn look;
    QString widest;
};

// As initListGrid, but the widths were drawn for a small system font: on today's fonts a visible
// column is never narrower than its heading and its widest text. Columns under one pixel wide
// (there for the program, not for the eye) keep their width.
void initSizedGrid(FlexGrid& grid, const std::vector<SizedColumn>& columns);
// Widens a visible column of a laid-out grid, where needed, to its heading and `widest`.
void fitColumnToText(FlexGrid& grid, int col, const QString& widest);

// The button a key presses in a list window, which sees every key before its controls:
// Ctrl+B new and Ctrl+P print (Ctrl alone as modifier), Enter edit and Delete delete (any modifier).
// Esc is not among them: it goes to the button whose caption names it (bindEscapeToCaption).
std::optional<int> listButtonForKey(const QKeyEvent& event);

}  // namespace platform::forms
