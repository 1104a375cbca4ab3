// One fill of a list grid behind its progress bar: the grid is hidden and the bar shown while
// the rows arrive, and whatever happens (a failure half-way included) the grid comes back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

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

// Every list's fill, written once: one ListFill, the grid sized once from the count (a count past
// kMaxCountedRows is not trusted with the sizing) and grown should more rows come, `nextRow` asked
// for each row and `fillRow` given its grid row (1 for the first), the bar stepped as it goes. The
// grid ends with exactly the rows filled: on a failure half-way (thrown by either callback) it keeps
// the rows filled before it, and the failure passes on once the grid is back on screen.
// Returns the number of data rows filled.
//     fillList(*Flex, *pgbLoad, count, [&] { return rows.next(); }, [&](int row) { ... });
// A filled row's texts, one a column from `firstCol` on; an empty text leaves its cell as the fill
// made it, empty.
void setRowTexts(FlexGrid& grid, int row, int firstCol, std::span<const QString> texts);

inline constexpr std::int64_t kMaxCountedRows = 10'000'000;
int fillList(FlexGrid& grid, QProgressBar& progress, std::int64_t expectedRows, const std::function<bool()>& nextRow,
             const std::function<void(int row)>& fillRow);

}  // namespace platform::forms
