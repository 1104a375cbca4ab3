// The flex grid: a QTableView over one FlexGridModel, keeping the current cell as the windows
// see it (the heading row may be current) and turning Qt's input into the grid's events.
#include "platform/forms/FlexGrid.h"

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <algorithm>
#include <utility>

#include "platform/forms/FlexGridHeading.h"
#include "platform/forms/Twips.h"
#include "platform/vb/VbError.h"

namespace platform::forms {

namespace {

constexpr int DefaultSize = -1;
constexpr int InvalidPropertyValue = 380;

// A size under one pixel's worth of twips hides the column or row.
bool hides(int twips)
{
    return twips != DefaultSize && twips < TwipsPerPixel;
}

[[noreturn]] void outOfRange()
{
    throw VbError(err::InvalidRow, QStringLiteral("Subscript out of range"));
}

void checkSize(int twips)
{
    if (twips < DefaultSize)
        throw VbError(InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

}  // namespace

FlexGrid::FlexGrid(QWidget* parent)
    : QTableView(parent), model_(new FlexGridModel(this)), heading_(new FlexGridHeading(this))
{
    setHorizontalHeader(heading_);
    setModel(model_);
    verticalHeader()->hide();
    // Rows as dense as a list needs: the text and a check box, not the style's tall default.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setSortingEnabled(false);
    setWordWrap(false);
    // Tab moves the focus on to the window's next control, as in every other control.
    setTabKeyNavigation(false);
    setVerticalScrollMode(ScrollPerItem);
    model_->setBaseFont(font());
    colTwips_.assign(static_cast<std::size_t>(model_->cols()), DefaultSize);
    // The headers forget their section sizes when the model resets; put the window's back.
    connect(model_, &QAbstractItemModel::modelReset, this, &FlexGrid::applySizes);
}

int FlexGrid::Rows() const
{
    return model_->rows();
}

void FlexGrid::setRows(int rows)
{
    if (rows < FixedRows())
        outOfRange();
    forgetRowHeights(rows);
    {
        QScopedValueRollback guard(showingCurrent_, true);
        model_->setRows(rows);
    }
    clampCurrent();
}

int FlexGrid::Cols() const
{
    return model_->cols();
}

void FlexGrid::setCols(int cols)
{
    if (cols < 1)
        outOfRange();
    colTwips_.resize(static_cast<std::size_t>(cols), DefaultSize);
    {
        QScopedValueRollback guard(showingCurrent_, true);
        model_->setCols(cols);
    }
    applySizes();
    clampCurrent();
}

QString FlexGrid::TextMatrix(int row, int col) const
{
    return model_->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    model_->setText(row, col, text);
}

QVariant FlexGrid::RowData(int row) const
{
    return model_->rowData(row);
}

void FlexGrid::setRowData(int row, const QVariant& value)
{
    model_->setRowData(row, value);
}

int FlexGrid::ColWidth(int col) const
{
    if (col < 0 || col >= Cols())
        outOfRange();
    const int twips = colTwips_[static_cast<std::size_t>(col)];
    return twips == DefaultSize ? pixelsToTwips(heading_->sectionSize(col)) : twips;
}

void FlexGrid::setColWidth(int col, int twips)
{
    if (col < 0 || col >= Cols())
        outOfRange();
    checkSize(twips);
    colTwips_[static_cast<std::size_t>(col)] = twips;
    applySizes();
}

int FlexGrid::RowHeight(int row) const
{
    if (row < 0 || row >= Rows())
        outOfRange();
    if (row < FixedRows())
        return headingTwips_ == DefaultSize ? pixelsToTwips(heading_->headingHeight()) : headingTwips_;
    const auto set = rowTwips_.find(row);
    if (set != rowTwips_.end())
        return set->second;
    return pixelsToTwips(verticalHeader()->sectionSize(row - FixedRows()));
}

void FlexGrid::setRowHeight(int row, int twips)
{
    if (row < 0 || row >= Rows())
        outOfRange();
    checkSize(twips);
    if (row < FixedRows())
        headingTwips_ = twips;
    else if (twips == DefaultSize)
        rowTwips_.erase(row);
    else
        rowTwips_[row] = twips;
    if (row >= FixedRows() && twips == DefaultSize) {
        setRowHidden(row - FixedRows(), false);
        verticalHeader()->resizeSection(row - FixedRows(), verticalHeader()->defaultSectionSize());
    }
    applySizes();
}

FlexAlignment FlexGrid::ColAlignment(int col) const
{
    return model_->colAlignment(col);
}

void FlexGrid::setColAlignment(int col, FlexAlignment alignment)
{
    model_->setColAlignment(col, alignment);
}

FlexAlignment FlexGrid::CellAlignment(int row, int col) const
{
    return model_->cellAlignment(row, col);
}

void FlexGrid::setCellAlignment(int row, int col, FlexAlignment alignment)
{
    model_->setCellAlignment(row, col, alignment);
}

bool FlexGrid::CellFontBold(int row, int col) const
{
    return model_->cellBold(row, col);
}

void FlexGrid::setCellFontBold(int row, int col, bool bold)
{
    model_->setCellBold(row, col, bold);
}

Qt::CheckState FlexGrid::cellChecked(int row, int col) const
{
    return model_->checkState(row, col);
}

void FlexGrid::setCellChecked(int row, int col, Qt::CheckState state)
{
    model_->setCheckState(row, col, state);
}

bool FlexGrid::hasCheckBox(int row, int col) const
{
    return model_->hasCheckBox(row, col);
}

void FlexGrid::removeCheckBox(int row, int col)
{
    model_->removeCheckBox(row, col);
}

void FlexGrid::setRow(int row)
{
    if (row < 0 || row >= Rows())
        outOfRange();
    moveCurrent(row, col_);
}

void FlexGrid::setCol(int col)
{
    if (col < 0 || col >= Cols())
        outOfRange();
    moveCurrent(row_, col);
}

int FlexGrid::TopRow() const
{
    const int top = rowAt(0);
    return top < 0 ? FixedRows() : top + FixedRows();
}

void FlexGrid::setTopRow(int row)
{
    if (row < FixedRows() || row >= Rows())
        outOfRange();
    // The scroll range follows the rows only once the view has laid them out.
    executeDelayedItemsLayout();
    scrollTo(model_->index(row - FixedRows(), visibleColumnNear(col_)), PositionAtTop);
}

void FlexGrid::ensureVisible()
{
    if (row_ < FixedRows() || model_->filling())
        return;
    executeDelayedItemsLayout();
    scrollTo(model_->index(row_ - FixedRows(), visibleColumnNear(col_)), EnsureVisible);
}

void FlexGrid::Clear()
{
    model_->clearData();
}

void FlexGrid::resetRows(int rows)
{
    if (rows < FixedRows())
        outOfRange();
    forgetRowHeights(FixedRows());
    {
        QScopedValueRollback guard(showingCurrent_, true);
        model_->resetRows(rows);
    }
    clampCurrent();
    showCurrent();
}

void FlexGrid::beginFill()
{
    forgetRowHeights(FixedRows());
    {
        QScopedValueRollback guard(showingCurrent_, true);
        model_->beginFill();
    }
    clampCurrent();
}

void FlexGrid::endFill()
{
    {
        QScopedValueRollback guard(showingCurrent_, true);
        model_->endFill();
    }
    showCurrent();
}

void FlexGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Only a move made by the user is news here; the grid's own moves come from row_ and col_.
    if (showingCurrent_ || !current.isValid())
        return;
    const int row = current.row() + FixedRows();
    const int col = current.column();
    if (row == row_ && col == col_)
        return;
    emit LeaveCell();
    row_ = row;
    col_ = col;
    emit RowColChange();
    emit EnterCell();
}

QItemSelectionModel::SelectionFlags FlexGrid::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // Ctrl+click or Ctrl+Space must not leave the current row unselected.
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

void FlexGrid::keyPressEvent(QKeyEvent* event)
{
    event->ignore();
    emit KeyDown(event);
    if (event->isAccepted())
        return;
    if (!event->text().isEmpty()) {
        emit KeyPress(event);
        if (event->isAccepted())
            return;
    }
    const bool onCheckBox = row_ >= FixedRows() && model_->hasCheckBox(row_, col_);
    if (event->key() == Qt::Key_Space && onCheckBox && !(event->modifiers() & ~Qt::KeypadModifier)) {
        event->accept();
        toggleCheck(row_, col_);
        return;
    }
    // Typing does not search the rows for the typed text; the character goes on to the window.
    if (!event->text().isEmpty() && event->text().front().isPrint())
        return;
    // Qt hands a key event to a widget accepted; the base class ignores the keys it leaves
    // to the window (Return, Delete, Esc), which then reach the window's own handlers.
    event->accept();
    QTableView::keyPressEvent(event);
}

void FlexGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        pressed_ = indexAt(event->position().toPoint());
        pressedOnCells_ = true;
        doubleClicked_ = false;
    }
    QTableView::mousePressEvent(event);
}

void FlexGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !pressedOnCells_)
        return;
    pressedOnCells_ = false;
    if (std::exchange(doubleClicked_, false))
        return;
    const QModelIndex released = indexAt(event->position().toPoint());
    if (released.isValid() && released == pressed_) {
        const int row = released.row() + FixedRows();
        if (model_->hasCheckBox(row, released.column()))
            toggleCheck(row, released.column());
    }
    emit Click();
}

void FlexGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTableView::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The release that ends a double click is not a second Click.
    pressedOnCells_ = true;
    doubleClicked_ = true;
    emit DblClick();
}

void FlexGrid::focusInEvent(QFocusEvent* event)
{
    // Qt makes the first row current when a view without a current index gets the focus; the
    // grid keeps its current row, the heading included, until the user or the code moves it.
    {
        QScopedValueRollback guard(showingCurrent_, true);
        QTableView::focusInEvent(event);
    }
    if (row_ < FixedRows() && currentIndex().isValid())
        showCurrent();
}

void FlexGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        model_->setBaseFont(font());
}

void FlexGrid::moveCurrent(int row, int col)
{
    if (row == row_ && col == col_) {
        showCurrent();
        return;
    }
    emit LeaveCell();
    row_ = row;
    col_ = col;
    showCurrent();
    emit RowColChange();
    emit EnterCell();
}

void FlexGrid::clampCurrent()
{
    moveCurrent(std::min(row_, Rows() - 1), std::min(col_, Cols() - 1));
}

void FlexGrid::showCurrent()
{
    // Mid-fill the view does not know the rows yet; endFill() shows the current cell.
    if (model_->filling())
        return;
    QScopedValueRollback guard(showingCurrent_, true);
    if (row_ < FixedRows()) {
        selectionModel()->clearCurrentIndex();
        selectionModel()->clearSelection();
        return;
    }
    selectionModel()->setCurrentIndex(model_->index(row_ - FixedRows(), col_),
                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FlexGrid::applySizes()
{
    for (int col = 0; col < Cols(); ++col) {
        const int twips = colTwips_[static_cast<std::size_t>(col)];
        setColumnHidden(col, hides(twips));
        if (twips == DefaultSize)
            heading_->resizeSection(col, heading_->defaultSectionSize());
        else if (!isColumnHidden(col))
            heading_->resizeSection(col, twipsToPixels(twips));
    }
    for (const auto& [row, twips] : rowTwips_) {
        setRowHidden(row - FixedRows(), hides(twips));
        if (!isRowHidden(row - FixedRows()))
            verticalHeader()->resizeSection(row - FixedRows(), twipsToPixels(twips));
    }
    heading_->setVisible(!hides(headingTwips_));
    heading_->setHeadingHeight(headingTwips_ == DefaultSize ? -1 : twipsToPixels(headingTwips_));
    updateGeometries();
}

void FlexGrid::forgetRowHeights(int fromRow)
{
    // The view keeps a row's height through a reset of the model; a new row must not inherit
    // the height that a row of the same number had before.
    const auto first = rowTwips_.lower_bound(fromRow);
    for (auto it = first; it != rowTwips_.end(); ++it) {
        setRowHidden(it->first - FixedRows(), false);
        verticalHeader()->resizeSection(it->first - FixedRows(), verticalHeader()->defaultSectionSize());
    }
    rowTwips_.erase(first, rowTwips_.end());
}

void FlexGrid::toggleCheck(int row, int col)
{
    model_->setCheckState(row, col, model_->checkState(row, col) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    emit CellChecked(row, col);
}

int FlexGrid::visibleColumnNear(int col) const
{
    if (!isColumnHidden(col))
        return col;
    for (int other = 0; other < Cols(); ++other)
        if (!isColumnHidden(other))
            return other;
    return col;
}

}  // namespace platform::forms
