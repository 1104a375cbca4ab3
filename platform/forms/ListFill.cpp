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

}  // namespace platform::forms
