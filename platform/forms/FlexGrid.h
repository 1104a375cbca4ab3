// The grid the list, browser, report and user-rights windows show their rows in: one heading
// row, read-only cells, whole-row selection, and the members and events those windows use.
//
// Cost: one FlexGridModel holds every cell in one flat vector (see FlexGridModel.h); there is
// no widget or item object per cell. Fill large grids inside a FillScope: the rows of the
// previous fill are dropped when it opens, and the view hears of the new rows once, when it
// closes, instead of once per row and per cell.
#pragma once

#include <QTableView>
#include <map>
#include <vector>

#include "platform/forms/FlexGridModel.h"

class QKeyEvent;

namespace platform::forms {

class FlexGridHeading;

class FlexGrid : public QTableView {
    Q_OBJECT
public:
    explicit FlexGrid(QWidget* parent = nullptr);

    // Rows counts the heading row: a grid with Rows() == 1 has no data. A new grid has 1 row
    // and 2 columns. Fewer than 1 row or column throws VbError 381. Rows that a new count
    // keeps keep their cells, so a window can grow the grid one row at a time while it
    // fills it; new rows are empty, and dropped rows never come back.
    int Rows() const;
    void setRows(int rows);
    int Cols() const;
    void setCols(int cols);
    int FixedRows() const { return FlexGridModel::FixedRows; }
    int FixedCols() const { return 0; }

    // Row 0 is the heading. A row or column outside the grid throws VbError 381.
    QString TextMatrix(int row, int col) const;
    void setTextMatrix(int row, int col, const QString& text);
    // The value kept with a row, never shown (see FlexGridModel::rowData): the key a window acts
    // on, so that no key is read back from display text. Dropped with its row, emptied by Clear().
    QVariant RowData(int row) const;
    void setRowData(int row, const QVariant& value);

    // Widths and heights in twips (15 twips = 1 pixel). A width under 15 twips hides the
    // column, a height under 15 twips the row; -1 gives back the default size. ColWidth and
    // RowHeight give what was set, or the shown size when nothing was. Row 0 is the heading.
    int ColWidth(int col) const;
    void setColWidth(int col, int twips);
    int RowHeight(int row) const;
    void setRowHeight(int row, int twips);

    FlexAlignment ColAlignment(int col) const;
    void setColAlignment(int col, FlexAlignment alignment);
    FlexAlignment CellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, FlexAlignment alignment);
    bool CellFontBold(int row, int col) const;
    void setCellFontBold(int row, int col, bool bold);

    // A cell given a check state shows a check box; the user toggles it with a click on the
    // cell or Space, which emits CellChecked. Setting it by code emits nothing.
    Qt::CheckState cellChecked(int row, int col) const;
    void setCellChecked(int row, int col, Qt::CheckState state);
    bool hasCheckBox(int row, int col) const;
    void removeCheckBox(int row, int col);

    // The current cell. Code may make any row current, the heading (row 0) included, which
    // windows read as "nothing picked"; the user can only pick data rows. Row is 0 while the
    // grid has no data rows. A row or column outside the grid throws VbError 381.
    int Row() const { return row_; }
    void setRow(int row);
    int Col() const { return col_; }
    void setCol(int col);

    // The first data row in view; scrolling stops when the last row reaches the bottom.
    int TopRow() const;
    void setTopRow(int row);
    // Scrolls the current cell into view.
    void ensureVisible();

    // Empties every cell below the heading; the row count and the heading stay.
    void Clear();
    // Sets the row count with every cell below the heading empty; the view hears it once.
    void resetRows(int rows);
    // See FillScope; the current cell is put back on the view when the fill ends.
    void beginFill();
    void endFill();

    FlexGridModel& gridModel() { return *model_; }
    const FlexGridModel& gridModel() const { return *model_; }
    // The view's index of a data cell; invalid for the heading row.
    QModelIndex cellIndex(int row, int col) const { return model_->cellIndex(row, col); }

signals:
    // The current cell changes (by code or by the user): LeaveCell before, then RowColChange
    // and EnterCell after.
    void LeaveCell();
    void RowColChange();
    void EnterCell();
    // A mouse button released after a press on the cells; a double click gives DblClick alone.
    void Click();
    void DblClick();
    // Each key pressed while the grid has the focus, before the grid acts on it. The event
    // arrives ignored: a slot that handles the key accepts it, and the grid then leaves it
    // alone. KeyPress follows KeyDown for keys that type a character.
    void KeyDown(QKeyEvent* event);
    void KeyPress(QKeyEvent* event);
    // The user toggled the check box of a cell.
    void CellChecked(int row, int col);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void moveCurrent(int row, int col);
    void clampCurrent();
    void showCurrent();
    void applySizes();
    void forgetRowHeights(int fromRow);
    void toggleCheck(int row, int col);
    int visibleColumnNear(int col) const;

    FlexGridModel* model_;      // owned through Qt parenthood
    FlexGridHeading* heading_;  // owned through Qt parenthood
    int row_ = 0;
    int col_ = 0;
    bool showingCurrent_ = false;  // the view's current index is being set from row_ and col_
    QPersistentModelIndex pressed_;
    bool pressedOnCells_ = false;
    bool doubleClicked_ = false;
    std::vector<int> colTwips_;    // -1: default width
    std::map<int, int> rowTwips_;  // data rows given a height
    int headingTwips_ = -1;
};

// A fill of the grid: opening it drops the data rows, so no text of an earlier fill can
// remain; rows and cells set while it is open reach the view at once when it closes.
//     FillScope fill(grid);
//     for (...) { grid.setRows(r + 1); grid.setTextMatrix(r, 0, ...); }
class FillScope {
public:
    explicit FillScope(FlexGrid& grid) : grid_(grid) { grid_.beginFill(); }
    ~FillScope() { grid_.endFill(); }
    FillScope(const FillScope&) = delete;
    FillScope& operator=(const FillScope&) = delete;

private:
    FlexGrid& grid_;
};

}  // namespace platform::forms
