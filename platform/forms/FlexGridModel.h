// The cells of a flex grid: text, alignment, bold and check box per cell, addressed by grid
// row (row 0 is the heading) and shown to a QTableView as a table of the data rows.
//
// Cost: the cells sit in one flat vector (a QString and a few bytes of flags each, 32 bytes),
// so adding rows allocates nothing per row (the vectors grow geometrically) and each non-empty
// text holds its own string; each row adds one QVariant (32 bytes) for its data. A fill inside
// beginFill()/endFill() tells the views once, with a model reset, instead of once per row and
// per cell.
#pragma once

#include <QAbstractTableModel>
#include <QFont>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

namespace platform::forms {

// Cell and column alignment, numbered as the windows give them. General puts numbers on the
// right and other text on the left.
enum FlexAlignment : int {
    flexAlignLeftTop = 0,
    flexAlignLeftCenter = 1,
    flexAlignLeftBottom = 2,
    flexAlignCenterTop = 3,
    flexAlignCenterCenter = 4,
    flexAlignCenterBottom = 5,
    flexAlignRightTop = 6,
    flexAlignRightCenter = 7,
    flexAlignRightBottom = 8,
    flexAlignGeneral = 9,
};

class FlexGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The heading row; model row r is grid row r + FixedRows.
    static constexpr int FixedRows = 1;

    explicit FlexGridModel(QObject* parent = nullptr);

    // Grid rows, the heading included (at least 1), and columns (at least 1). Rows kept by a
    // change of count keep their cells; added rows and columns start empty, and dropped ones
    // are gone for good, so growing again never brings old text back.
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    void setRows(int rows);
    void setCols(int cols);

    // Every cell and row value below the heading emptied (text, alignment, bold, check box, row
    // data); the row count stays.
    void clearData();
    // `rows` rows, every cell below the heading empty, told to the views as one reset.
    void resetRows(int rows);

    // A fill: the data rows are dropped and changes are not told to the views until the
    // matching endFill(), which tells them with one reset. Fills may nest.
    void beginFill();
    void endFill();
    bool filling() const { return fillDepth_ > 0; }

    // Cell access by grid row; a row or column outside the grid throws VbError 381.
    const QString& text(int row, int col) const;
    void setText(int row, int col, const QString& text);

    // A value the program keeps with each row (the key of the record the row shows), never shown:
    // windows act on it instead of reading a key back from a cell's text. New rows have none (a
    // null QVariant); a row outside the grid throws VbError 381. The heading row has one too.
    const QVariant& rowData(int row) const;
    void setRowData(int row, const QVariant& value);

    FlexAlignment colAlignment(int col) const;
    void setColAlignment(int col, FlexAlignment alignment);
    // A cell without its own alignment follows its column.
    FlexAlignment cellAlignment(int row, int col) const;
    void setCellAlignment(int row, int col, FlexAlignment alignment);

    bool cellBold(int row, int col) const;
    void setCellBold(int row, int col, bool bold);

    // A cell shows a check box once given a state, until removeCheckBox. The heading row keeps
    // a state but shows no box.
    bool hasCheckBox(int row, int col) const;
    Qt::CheckState checkState(int row, int col) const;
    void setCheckState(int row, int col, Qt::CheckState state);
    void removeCheckBox(int row, int col);

    // The font that bold cells are the bold version of: the grid's own font.
    void setBaseFont(const QFont& font);

    // The model index of a data cell (row >= 1); invalid for the heading row.
    QModelIndex cellIndex(int row, int col) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Only the check state can be set through the model; the grid's text is never edited in place.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    struct Cell {
        QString text;
        std::int8_t alignment = -1;  // -1: the column's
        bool bold = false;
        std::uint8_t check = 0;  // 0: no box, else 1 + Qt::CheckState
    };
    static_assert(sizeof(Cell) <= 32, "the cost per cell in the header comment");

    Cell& cell(int row, int col);
    const Cell& cell(int row, int col) const;
    void checkCell(int row, int col) const;
    void checkRow(int row) const;
    void checkCol(int col) const;
    QVariant cellData(const Cell& cell, int col, int role) const;
    void cellChanged(int row, int col, const QList<int>& roles);

    int rows_ = FixedRows;
    int cols_ = 2;
    std::vector<Cell> cells_;                  // row-major, rows_ * cols_
    std::vector<QVariant> rowData_;            // one per row
    std::vector<FlexAlignment> colAlignment_;  // one per column
    int fillDepth_ = 0;
    QFont boldFont_;
};

}  // namespace platform::forms
