// A list grid's fill behind its progress bar.
#include "platform/forms/ListFill.h"

#include <QProgressBar>
#include <algorithm>
#include <limits>

namespace platform::forms {

namespace {
// The bar's range reaches a little past the last row, as the lists always drew it.
constexpr std::int64_t RangeBeyondLastRow = 3;
// More steps than a bar has pixels show nothing more.
constexpr std::int64_t kVisibleSteps = 256;
}  // namespace

ListFill::ListFill(FlexGrid& grid, QProgressBar& progress, std::int64_t expectedRows)
    : grid_(grid), progress_(progress), hadFocus_(grid.hasFocus())
{
    scope_.emplace(grid_);
    if (expectedRows <= 0)
        return;
    const std::int64_t maximum =
        std::min<std::int64_t>(expectedRows + RangeBeyondLastRow, std::numeric_limits<int>::max());
    progress_.setRange(1, static_cast<int>(maximum));
    stride_ = std::max(1, static_cast<int>(maximum / kVisibleSteps));
    progress_.setValue(1);
    progress_.show();
    grid_.hide();
}

ListFill::~ListFill()
{
    // The rows reach the view before it is shown again.
    scope_.reset();
    progress_.hide();
    grid_.show();
    if (hadFocus_ && grid_.isEnabled())
        grid_.setFocus();
}

void ListFill::step(int row)
{
    if (progress_.isHidden())
        return;
    const int value = std::clamp(row, progress_.minimum(), progress_.maximum());
    if (value != progress_.maximum() && value < progress_.value() + stride_)
        return;
    progress_.setValue(value);
}

void setRowTexts(FlexGrid& grid, int row, int firstCol, std::span<const QString> texts)
{
    int col = firstCol;
    for (const QString& text : texts) {
        if (!text.isEmpty())
            grid.setTextMatrix(row, col, text);
        ++col;
    }
}

int fillList(FlexGrid& grid, QProgressBar& progress, std::int64_t expectedRows, const std::function<bool()>& nextRow,
             const std::function<void(int row)>& fillRow)
{
    ListFill fill(grid, progress, expectedRows);
    // Sized once rather than grown row by row; trimmed to what came at the end, should another
    // station have changed the table since the count.
    grid.setRows(static_cast<int>(std::clamp<std::int64_t>(expectedRows, 0, kMaxCountedRows)) + 1);
    int row = 1;
    try {
        while (nextRow()) {
            fill.step(row);
            if (row >= grid.Rows())
                grid.setRows(row + 1);
            fillRow(row);
            ++row;
        }
    } catch (...) {
        grid.setRows(row);
        throw;
    }
    grid.setRows(row);
    return row - 1;
}

}  // namespace platform::forms
