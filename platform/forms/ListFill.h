// One fill of a list grid behind its progress bar: the grid is hidden and the bar shown while
// the rows arrive, and whatever happens (a failure half-way included) the grid comes back.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/forms/FlexGrid.h"

class QProgressBar;

namespace platform::forms {

// Opening a fill drops the grid's data rows (see FillScope). With rows expected, the progress
// bar runs from 1 to expectedRows + 3 and stands in for the grid until the fill closes; with none
// the grid stays on screen and the bar hidden. Closing the fill hides the bar, shows the grid
// and gives the focus back to the grid if it had it. The database gives no row count before a
// result is read, so callers count the rows with the same filter first; a count that turns out
// wrong (another station changed the table meanwhile) costs only an inexact bar.
//     ListFill fill(*Flex, *pgbLoad, count);
//     for (...) { fill.step(row); Flex->setRows(row + 1); ... }
class ListFill {
public:
    ListFill(FlexGrid& grid, QProgressBar& progress, std::int64_t expectedRows);
    ~ListFill();
    ListFill(const ListFill&) = delete;
    ListFill& operator=(const ListFill&) = delete;

    // The bar's value for the row being filled; past the end it stays full. The bar moves in
    // steps of a 256th of its range (and always to its end): each move repaints it and tells the
    // accessibility layer, which costs more than reading a row of a long list.
    void step(int row);

private:
    FlexGrid& grid_;
    QProgressBar& progress_;
    std::optional<FillScope> scope_;
    bool hadFocus_ = false;
    int stride_ = 1;
};

}  // namespace platform::forms
