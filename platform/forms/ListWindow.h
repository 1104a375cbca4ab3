// The pattern the list and browser windows share: a grid laid out from a column table, a button
// array whose captions name their keys, the keys the window takes before its controls, and the
// boxes for a refused right and a failed action.
#pragma once

#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/forms/FlexGridModel.h"

class QKeyEvent;
class QPushButton;
class QWidget;

namespace platform {
class VbError;
}

namespace platform::forms {

class FlexGrid;

// Indexes of a list window's button array `cmdCust`. There is no button 5.
enum ListButton : int {
    ListNew = 0,     // "Baru [^B]"
    ListSearch = 1,  // "Cari"
    ListEdit = 2,    // "View/Edit [Enter]"
    ListDelete = 3,  // "Hapus [Del]"
    ListPrint = 4,   // "Cetak [^P]"
    ListClose = 6,   // "Tutup [Esc]"
};

// The button array by index; the buttons are owned by their parent widget.
using ListButtons = std::map<int, QPushButton*>;

// The captions of the master lists' buttons, by index.
const std::map<int, QString>& masterListCaptions();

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

// The button a key presses in a list window, which sees every key before its controls:
// Ctrl+B new and Ctrl+P print (Ctrl alone as modifier), Enter edit and Delete delete (any modifier).
// Esc is not among them: it goes to the button whose caption names "[Esc]" (bindEscapeToCaption).
std::optional<int> listButtonForKey(const QKeyEvent& event);

// "Anda tidak memiliki hak untuk" + ending, the box shown when the user lacks the right for a button.
inline const QString RefusalProcessEnding = QStringLiteral(" proses ini ! Hubungi Administrator anda.");
inline const QString RefusalTransactionEnding =
    QStringLiteral(" Melakukan input transaksi ! Hubungi Administrator anda.");
QString rightsRefusalText(const QString& ending = RefusalProcessEnding);
// Shows it, titled "Pesan" with the critical icon.
void refuseRight(const QString& ending = RefusalProcessEnding);

// How a list reports a failure it trapped.
enum class ListErrorStyle {
    // "Harap hubungi Divisi IT atau PT Koradun", a line break, the description, " Err number : " and
    // the number; critical icon, titled "Pesan Kesalahan no :" and the number.
    Support,
    // The description, " : " and the number; no icon, the program's title.
    Plain,
};
void showListError(const VbError& error, ListErrorStyle style);

// Runs a button's action: a failure ends the action, silently for an invalid grid row (error 381,
// such as a remembered row the refilled grid no longer has), otherwise with the Support box.
void trapListButton(const std::function<void()>& action);

}  // namespace platform::forms
