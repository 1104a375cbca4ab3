// The cells of a flex grid, kept in one flat vector and shown as a table of the data rows.
#include "platform/forms/FlexGridModel.h"

#include <QGuiApplication>
#include <algorithm>
#include <utility>

#include "platform/vb/VbError.h"

namespace platform::forms {

namespace {

constexpr int InvalidPropertyValue = 380;

// Shared by bad indexes and by counts below the minimum. Callers check before they change
// anything, so the grid is unaltered when this throws.
[[noreturn]] void outOfRange()
{
    throw VbError(err::InvalidRow, QStringLiteral("Subscript out of range"));
}

// Compares against both ends of the enum, 0 to 9, because an enum argument can carry any cast
// integer. A negative value stored in a cell would read as "follow the column", and one above 9
// would index past the tables in qtAlignment.
void checkAlignment(FlexAlignment alignment)
{
    if (alignment < flexAlignLeftTop || alignment > flexAlignGeneral)
        throw VbError(InvalidPropertyValue, QStringLiteral("Invalid property value"));
}

// Digits with an optional sign, "," groups and one "." as the program writes its numbers.
bool looksNumeric(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    bool digit = false;
    bool point = false;
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c.isDigit()) {
            digit = true;
        } else if ((c == u'-' || c == u'+') && i == 0) {
        } else if (c == u'.' && !point) {
            // Only the first point lands here; a second one falls through to the last branch and
            // makes the text non-numeric.
            point = true;
        } else if (c != u',' || point) {
            // Commas pass only before the point, and group lengths are not checked: "-1,250.50"
            // and "1,2" count as numbers, "1.5,0" and "5-" do not.
            return false;
        }
    }
    // Text made only of signs, commas or a point, such as "-", holds no number and stays on the
    // left.
    return digit;
}

int qtAlignment(FlexAlignment alignment, const QString& text)
{
    static constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    static constexpr Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // General has to be settled before the tables are used: 9 / 3 would index past the end of
    // horizontal.
    if (alignment == flexAlignGeneral)
        return static_cast<int>((looksNumeric(text) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // The values run through top, centre and bottom for each horizontal position. For example
    // flexAlignCenterBottom is 5: 5 / 3 = 1 gives AlignHCenter and 5 % 3 = 2 gives AlignBottom.
    return static_cast<int>(horizontal[alignment / 3] | vertical[alignment % 3]);
}

}  // namespace

FlexGridModel::FlexGridModel(QObject* parent)
    : QAbstractTableModel(parent),
      cells_(static_cast<std::size_t>(rows_ * cols_)),
      rowData_(static_cast<std::size_t>(rows_)),
      colAlignment_(static_cast<std::size_t>(cols_), flexAlignGeneral),
      boldFont_(QGuiApplication::font())
{
    boldFont_.setBold(true);
}

void FlexGridModel::setRows(int rows)
{
    if (rows < FixedRows)
        outOfRange();
    if (rows == rows_)
        return;
    // Inside a fill the model is already in a reset, so row signals must not be sent; the closing
    // reset covers the change.
    const bool tell = !filling();
    if (rows > rows_) {
        // Qt wants the first and last new model row, inclusive and without the heading: growing
        // from 3 to 5 grid rows announces model rows 2 to 3.
        if (tell)
            beginInsertRows({}, rows_ - FixedRows, rows - FixedRows - 1);
        // A row-major vector with an unchanged column count keeps the old cells in place, so new
        // rows are simply appended. The cast comes first so that the product is not computed in
        // int.
        cells_.resize(static_cast<std::size_t>(rows) * cols_);
        rowData_.resize(static_cast<std::size_t>(rows));
        rows_ = rows;
        if (tell)
            endInsertRows();
    } else {
        // Here too the range is inclusive: shrinking from 5 to 3 grid rows removes model rows 2 to
        // 3.
        if (tell)
            beginRemoveRows({}, rows - FixedRows, rows_ - FixedRows - 1);
        cells_.resize(static_cast<std::size_t>(rows) * cols_);
        rowData_.resize(static_cast<std::size_t>(rows));
        rows_ = rows;
        if (tell)
            endRemoveRows();
    }
}

void FlexGridModel::setCols(int cols)
{
    if (cols < 1)
        outOfRange();
    if (cols == cols_)
        return;
    // Columns change while a window lays its grid out, not per row; a reset keeps this simple.
    const bool tell = !filling();
    if (tell)
        beginResetModel();
    std::vector<Cell> cells(static_cast<std::size_t>(rows_) * cols);
    const int kept = std::min(cols, cols_);
    // A cell's position depends on the column count, so each kept cell moves: going from 2 to 3
    // columns takes cell (1, 1) from position 3 to 4. cols_ must still hold the old count here,
    // since cell() uses it for both its check and its position.
    for (int row = 0; row < rows_; ++row)
        for (int col = 0; col < kept; ++col)
            cells[static_cast<std::size_t>(row) * cols + col] = std::move(cell(row, col));
    cells_ = std::move(cells);
    cols_ = cols;
    colAlignment_.resize(static_cast<std::size_t>(cols), flexAlignGeneral);
    if (tell)
        endResetModel();
}

void FlexGridModel::clearData()
{
    // The heading is the first cols_ cells, so filling starts just after it. Cell{} also puts the
    // alignment back to -1, which makes the cell follow its column again.
    std::fill(cells_.begin() + cols_, cells_.end(), Cell{});
    std::fill(rowData_.begin() + FixedRows, rowData_.end(), QVariant());
    // With only the heading left there is no data row to name, and the last index would be built
    // from row -1.
    if (!filling() && rows_ > FixedRows)
        emit dataChanged(index(0, 0), index(rows_ - FixedRows - 1, cols_ - 1));
}

void FlexGridModel::resetRows(int rows)
{
    if (rows < FixedRows)
        outOfRange();
    const bool tell = !filling();
    if (tell)
        beginResetModel();
    // Shrinking to the heading first is what empties the data rows; a single resize would keep the
    // old cells of rows present in both counts. The vector keeps its capacity, so refilling to a
    // similar size need not allocate it again.
    cells_.resize(static_cast<std::size_t>(cols_));  // the heading alone
    cells_.resize(static_cast<std::size_t>(rows) * cols_);
    rowData_.resize(static_cast<std::size_t>(FixedRows));
    rowData_.resize(static_cast<std::size_t>(rows));
    rows_ = rows;
    if (tell)
        endResetModel();
}

void FlexGridModel::beginFill()
{
    // Only the outermost fill opens the reset, as model resets must not be nested.
    if (fillDepth_++ == 0)
        beginResetModel();
    // The depth is already raised, so resetRows sends no reset of its own. An inner fill also
    // drops the rows that the outer one has set so far.
    resetRows(FixedRows);
}

void FlexGridModel::endFill()
{
    // An unmatched call is ignored, which keeps the depth from going negative.
    if (fillDepth_ == 0)
        return;
    if (--fillDepth_ == 0)
        endResetModel();
}

// The reference points into the cell vector, so it must not be held across a change of the row or
// column count.
const QString& FlexGridModel::text(int row, int col) const
{
    return cell(row, col).text;
}

void FlexGridModel::setText(int row, int col, const QString& text)
{
    Cell& target = cell(row, col);
    if (target.text == text)
        return;
    target.text = text;
    // The alignment role is included because a General cell may switch sides with its text, for
    // example from "abc" to "12".
    cellChanged(row, col, {Qt::DisplayRole, Qt::TextAlignmentRole});
}

const QVariant& FlexGridModel::rowData(int row) const
{
    checkRow(row);
    return rowData_[static_cast<std::size_t>(row)];
}

void FlexGridModel::setRowData(int row, const QVariant& value)
{
    // Nothing shows it: the views need not hear of it.
    checkRow(row);
    rowData_[static_cast<std::size_t>(row)] = value;
}

FlexAlignment FlexGridModel::colAlignment(int col) const
{
    checkCol(col);
    return colAlignment_[static_cast<std::size_t>(col)];
}

void FlexGridModel::setColAlignment(int col, FlexAlignment alignment)
{
    checkCol(col);
    checkAlignment(alignment);
    colAlignment_[static_cast<std::size_t>(col)] = alignment;
    if (filling())
        return;
    emit headerDataChanged(Qt::Horizontal, col, col);
    // The whole column is announced, including cells with an alignment of their own, which look
    // the same as before.
    if (rows_ > FixedRows)
        emit dataChanged(index(0, col), index(rows_ - FixedRows - 1, col), {Qt::TextAlignmentRole});
}

FlexAlignment FlexGridModel::cellAlignment(int row, int col) const
{
    const Cell& c = cell(row, col);
    // The result may be flexAlignGeneral itself; the side that the text then takes is worked out
    // only in qtAlignment.
    return c.alignment < 0 ? colAlignment_[static_cast<std::size_t>(col)] : static_cast<FlexAlignment>(c.alignment);
}

void FlexGridModel::setCellAlignment(int row, int col, FlexAlignment alignment)
{
    checkAlignment(alignment);
    cell(row, col).alignment = static_cast<std::int8_t>(alignment);
    cellChanged(row, col, {Qt::TextAlignmentRole});
}

bool FlexGridModel::cellBold(int row, int col) const
{
    return cell(row, col).bold;
}

void FlexGridModel::setCellBold(int row, int col, bool bold)
{
    cell(row, col).bold = bold;
    cellChanged(row, col, {Qt::FontRole});
}

bool FlexGridModel::hasCheckBox(int row, int col) const
{
    return cell(row, col).check != 0;
}

Qt::CheckState FlexGridModel::checkState(int row, int col) const
{
    const Cell& c = cell(row, col);
    // A cell without a box also reads as Unchecked; hasCheckBox tells the two apart.
    return c.check == 0 ? Qt::Unchecked : static_cast<Qt::CheckState>(c.check - 1);
}

void FlexGridModel::setCheckState(int row, int col, Qt::CheckState state)
{
    if (state != Qt::Unchecked && state != Qt::PartiallyChecked && state != Qt::Checked)
        throw VbError(InvalidPropertyValue, QStringLiteral("Invalid property value"));
    // Stored one higher so that 0 can mean no box: Unchecked becomes 1, PartiallyChecked 2 and
    // Checked 3.
    cell(row, col).check = static_cast<std::uint8_t>(state + 1);
    cellChanged(row, col, {Qt::CheckStateRole});
}

void FlexGridModel::removeCheckBox(int row, int col)
{
    cell(row, col).check = 0;
    cellChanged(row, col, {Qt::CheckStateRole});
}

void FlexGridModel::setBaseFont(const QFont& font)
{
    boldFont_ = font;
    boldFont_.setBold(true);
    if (filling())
        return;
    // Heading cells can be bold too, and dataChanged does not cover them.
    emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
    if (rows_ > FixedRows)
        emit dataChanged(index(0, 0), index(rows_ - FixedRows - 1, cols_ - 1), {Qt::FontRole});
}

QModelIndex FlexGridModel::cellIndex(int row, int col) const
{
    // The check runs first, so a row outside the grid throws, while the heading quietly gives an
    // invalid index.
    checkCell(row, col);
    return row < FixedRows ? QModelIndex() : index(row - FixedRows, col);
}

int FlexGridModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means the view asks for children of a cell, and a flat table has none.
    return parent.isValid() ? 0 : rows_ - FixedRows;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : cols_;
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Cell& c = cell(index.row() + FixedRows, index.column());
    // Handled here and not in cellData, which the heading shares, so that a heading cell with a
    // state shows no box. A null value tells the view to draw none.
    if (role == Qt::CheckStateRole)
        return c.check == 0 ? QVariant() : QVariant(c.check - 1);
    return cellData(c, index.column(), role);
}

QVariant FlexGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= cols_)
        return QAbstractTableModel::headerData(section, orientation, role);
    return cellData(cell(0, section), section, role);
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const
{
    // Check boxes are toggled by the grid itself (a click anywhere in the cell, or Space), so
    // the item is not marked user-checkable: the view's delegate would toggle it a second time.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool FlexGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::CheckStateRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    const int state = value.toInt();
    // Refused with false, as Qt expects from setData, before setCheckState could throw on it.
    if (state < Qt::Unchecked || state > Qt::Checked)
        return false;
    setCheckState(index.row() + FixedRows, index.column(), static_cast<Qt::CheckState>(state));
    return true;
}

FlexGridModel::Cell& FlexGridModel::cell(int row, int col)
{
    checkCell(row, col);
    // Rows lie one after another: with 3 columns, cell (2, 1) is at 2 * 3 + 1 = 7.
    return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

const FlexGridModel::Cell& FlexGridModel::cell(int row, int col) const
{
    checkCell(row, col);
    return cells_[static_cast<std::size_t>(row) * cols_ + col];
}

void FlexGridModel::checkCell(int row, int col) const
{
    checkRow(row);
    checkCol(col);
}

void FlexGridModel::checkRow(int row) const
{
    if (row < 0 || row >= rows_)
        outOfRange();
}

void FlexGridModel::checkCol(int col) const
{
    if (col < 0 || col >= cols_)
        outOfRange();
}

// Serves data cells and the heading alike. The column is passed in because a cell does not know
// its own, and it is needed when the alignment falls back to the column's.
QVariant FlexGridModel::cellData(const Cell& cell, int col, int role) const
{
    switch (role) {
        case Qt::DisplayRole:
            return cell.text;
        case Qt::TextAlignmentRole: {
            const FlexAlignment alignment = cell.alignment < 0 ? colAlignment_[static_cast<std::size_t>(col)]
                                                               : static_cast<FlexAlignment>(cell.alignment);
            return qtAlignment(alignment, cell.text);
        }
        case Qt::FontRole:
            // A null font leaves the view to use its own, so only bold cells depend on boldFont_.
            return cell.bold ? QVariant(boldFont_) : QVariant();
        default:
            return {};
    }
}

void FlexGridModel::cellChanged(int row, int col, const QList<int>& roles)
{
    if (filling())
        return;
    // The heading is not a model row, so its changes go out as header changes, which carry no
    // roles. Grid row 5, in contrast, is announced as model row 4.
    if (row < FixedRows) {
        emit headerDataChanged(Qt::Horizontal, col, col);
        return;
    }
    const QModelIndex changed = index(row - FixedRows, col);
    emit dataChanged(changed, changed, roles);
}

}  // namespace platform::forms
