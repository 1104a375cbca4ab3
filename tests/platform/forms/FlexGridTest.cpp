// The flex grid's shape and content as the view sees them: rows and columns, the heading row,
// cell text through the view's model, refills, sizes in twips, alignment and bold.
#include <gtest/gtest.h>

#include <QFont>
#include <QHeaderView>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/FlexGrid.h"
#include "platform/vb/VbError.h"

namespace platform::forms {
namespace {

// Runs `call` and gives the VbError number it threw, or 0 when it threw none.
int errorNumber(const std::function<void()>& call)
{
    // A call that throws something other than a VbError is not caught here, so the exception
    // leaves the helper and fails the test. Since 0 stands for "no error", an expected error
    // number must not be 0.
    try {
        call();
    } catch (const VbError& error) {
        return error.number();
    }
    return 0;
}

class FlexGridTest : public ::testing::Test {
protected:
    // Reads a data cell as the view does, through the model. Grid rows count the heading as row 0
    // while model rows start at the first data row, so grid row 1 is model row 0. Row 0 would ask
    // for model row -1, which is no cell.
    QVariant cellData(int row, int col, int role = Qt::DisplayRole) const
    {
        return grid.model()->data(grid.model()->index(row - 1, col), role);
    }
    // The heading has no model row, so its text, font and alignment are read as horizontal header
    // data, with the grid column as the section number.
    QVariant headingData(int col, int role = Qt::DisplayRole) const
    {
        return grid.model()->headerData(col, Qt::Horizontal, role);
    }

    FlexGrid grid;
};

// Rows() counts the heading and the model's rowCount() does not, hence 1 against 0. Tests here
// that never call setCols rely on the two columns checked below.
TEST_F(FlexGridTest, NewGridHasOnlyTheHeadingRow)
{
    EXPECT_EQ(grid.Rows(), 1);
    EXPECT_EQ(grid.Cols(), 2);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ(grid.FixedCols(), 0);
    EXPECT_EQ(grid.Row(), 0);
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 2);
    // Hidden, but still in use: its sections hold the data rows' heights, which the size tests
    // read.
    EXPECT_TRUE(grid.verticalHeader()->isHidden());
}

TEST_F(FlexGridTest, HeadingRowIsTheViewsHorizontalHeader)
{
    grid.setCols(3);
    const QStringList headings{"Kode", "Nama Perusahaan", "Alamat"};
    for (int col = 0; col < 3; ++col)
        grid.setTextMatrix(0, col, headings[col]);

    EXPECT_EQ(grid.model()->rowCount(), 0) << "the heading is no data row";
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(grid.TextMatrix(0, col), headings[col]);
        EXPECT_EQ(headingData(col).toString(), headings[col]);
        EXPECT_EQ(grid.horizontalHeader()->model()->headerData(col, Qt::Horizontal).toString(), headings[col]);
    }
}

TEST_F(FlexGridTest, TextMatrixReadsAndWritesTheViewsModel)
{
    grid.setCols(3);
    grid.setRows(4);
    ASSERT_EQ(grid.model()->rowCount(), 3);
    for (int row = 1; row < 4; ++row)
        for (int col = 0; col < 3; ++col)
            grid.setTextMatrix(row, col, QString("r%1c%2").arg(row).arg(col));

    for (int row = 1; row < 4; ++row) {
        for (int col = 0; col < 3; ++col) {
            // The text names its own row and column, "r2c1" for row 2, column 1, so swapped
            // indexes or a row offset that is off by one cannot pass in any of the three ways of
            // reading.
            const QString expected = QString("r%1c%2").arg(row).arg(col);
            EXPECT_EQ(cellData(row, col).toString(), expected);
            EXPECT_EQ(grid.model()->data(grid.cellIndex(row, col)).toString(), expected);
            EXPECT_EQ(grid.TextMatrix(row, col), expected);
        }
    }
    EXPECT_FALSE(grid.cellIndex(0, 1).isValid()) << "the heading has no cell index";
}

TEST_F(FlexGridTest, GrowingRowByRowKeepsTheRowsAlreadyWritten)
{
    // The windows fill a grid by setting the row count to counter + 1 before each row.
    grid.setCols(2);
    for (int row = 1; row <= 6; ++row) {
        // The row has to exist before it is written. setRows(row + 1) makes `row` the last valid
        // row, since the heading takes one: row 1 needs setRows(2), and after row 6 the count is
        // 7.
        grid.setRows(row + 1);
        grid.setTextMatrix(row, 0, QString::number(row));
        grid.setTextMatrix(row, 1, QString("PT %1").arg(row));
    }
    ASSERT_EQ(grid.Rows(), 7);
    for (int row = 1; row <= 6; ++row) {
        EXPECT_EQ(cellData(row, 0).toString(), QString::number(row));
        EXPECT_EQ(cellData(row, 1).toString(), QString("PT %1").arg(row));
    }
}

TEST_F(FlexGridTest, RowsDroppedAndAddedAgainComeBackEmpty)
{
    grid.setCols(2);
    grid.setRows(6);
    for (int row = 1; row < 6; ++row) {
        grid.setTextMatrix(row, 0, "old");
        grid.setCellFontBold(row, 1, true);
        grid.setCellChecked(row, 1, Qt::Checked);
    }
    // Keeps the heading and row 1 and drops rows 2 to 5; the next call brings those four back, and
    // they must be as empty as new ones.
    grid.setRows(2);
    grid.setRows(6);

    EXPECT_EQ(grid.TextMatrix(1, 0), "old") << "a kept row keeps its text";
    for (int row = 2; row < 6; ++row) {
        EXPECT_EQ(cellData(row, 0).toString(), "") << "row " << row;
        EXPECT_FALSE(grid.CellFontBold(row, 1)) << "row " << row;
        EXPECT_FALSE(grid.hasCheckBox(row, 1)) << "row " << row;
        // An invalid QVariant makes the view draw no box. Qt::Unchecked would be a valid value and
        // show an empty box.
        EXPECT_FALSE(cellData(row, 1, Qt::CheckStateRole).isValid()) << "row " << row;
    }
}

// A refill writes column 0 of each of its rows and leaves the other columns blank, as the
// lists do for empty fields; none of the earlier fill's text may show through.
struct Refill {
    std::string how;
    // When null, the test opens a FillScope around the writing instead. `rows` counts data rows
    // without the heading, which is why the functions add 1.
    std::function<void(FlexGrid&, int rows)> start;  // what the window does before writing
    // When false, the row count must be right before the first write: either `start` sets it or
    // the test does so inside its FillScope.
    bool growsRowByRow;                              // the rows are added as they are written
};

const std::vector<Refill>& refills()
{
    static const std::vector<Refill> ways = {
        {"fill scope, row by row", nullptr, true},
        {"heading only, then row by row", [](FlexGrid& g, int) { g.setRows(1); }, true},
        {"resetRows", [](FlexGrid& g, int rows) { g.resetRows(rows + 1); }, false},
        {"Clear, then Rows",
         [](FlexGrid& g, int rows) {
             g.Clear();
             g.setRows(rows + 1);
         },
         false},
        {"fill scope, Rows at once", nullptr, false},
    };
    return ways;
}

TEST_F(FlexGridTest, RefillLeavesNoTextOfTheEarlierFill)
{
    // Pairs of data rows before and after: fewer, more, the same number, starting from none, down
    // to one and down to none. The grid is reused for the whole double loop, so resetRows gives
    // each pair its start.
    const std::vector<std::pair<int, int>> sizes = {{10, 3}, {3, 10}, {5, 5}, {0, 4}, {6, 1}, {6, 0}};
    grid.setCols(3);
    for (const Refill& refill : refills()) {
        for (const auto& [before, after] : sizes) {
            grid.resetRows(before + 1);
            for (int row = 1; row <= before; ++row)
                for (int col = 0; col < 3; ++col)
                    grid.setTextMatrix(row, col, "earlier");

            {
                // Opened only for the ways without a `start`, and destroyed at the end of this
                // block, so the checks see the grid after the scope has closed. For {6, 0} row by
                // row, no setRows call is made at all, yet Rows() must be 1 afterwards: the scope
                // itself has to drop the earlier six rows.
                std::optional<FillScope> fill;
                if (refill.start)
                    refill.start(grid, after);
                else
                    fill.emplace(grid);
                if (!refill.start && !refill.growsRowByRow)
                    grid.setRows(after + 1);
                for (int row = 1; row <= after; ++row) {
                    if (refill.growsRowByRow)
                        grid.setRows(row + 1);
                    grid.setTextMatrix(row, 0, QString::number(row));
                }
            }

            const std::string what = refill.how + ", " + std::to_string(before) + " rows then " + std::to_string(after);
            ASSERT_EQ(grid.Rows(), after + 1) << what;
            ASSERT_EQ(grid.model()->rowCount(), after) << what;
            for (int row = 1; row <= after; ++row) {
                EXPECT_EQ(cellData(row, 0).toString(), QString::number(row)) << what;
                EXPECT_EQ(cellData(row, 1).toString(), "") << what << ", row " << row;
                EXPECT_EQ(cellData(row, 2).toString(), "") << what << ", row " << row;
            }
        }
    }
}

TEST_F(FlexGridTest, RowDataStaysWithItsRowAndIsNeverShown)
{
    grid.setCols(3);
    grid.setRows(3);
    grid.setTextMatrix(1, 0, "1,234");
    grid.setRowData(1, QVariant::fromValue<qint64>(1234));
    grid.setRowData(2, QStringLiteral("26000042"));
    grid.setRowData(0, QStringLiteral("heading"));

    grid.setRows(5);  // growing keeps the rows there
    grid.setCols(4);  // and so does a change of columns
    EXPECT_EQ(grid.RowData(1), QVariant::fromValue<qint64>(1234));
    EXPECT_EQ(grid.RowData(2).toString(), "26000042");
    EXPECT_EQ(grid.RowData(0).toString(), "heading");
    EXPECT_FALSE(grid.RowData(3).isValid()) << "a new row carries nothing";
    EXPECT_EQ(grid.TextMatrix(1, 0), "1,234") << "the value is no text";
    // Row data exposed under a role would reach views, tooltips or delegates, so four common roles
    // are checked in each column of the row.
    for (int role : {Qt::DisplayRole, Qt::EditRole, Qt::ToolTipRole, Qt::UserRole})
        for (int col = 0; col < 4; ++col)
            EXPECT_NE(cellData(1, col, role), QVariant::fromValue<qint64>(1234)) << "role " << role;

    grid.setRows(2);
    grid.setRows(3);
    EXPECT_EQ(grid.RowData(1), QVariant::fromValue<qint64>(1234));
    EXPECT_FALSE(grid.RowData(2).isValid()) << "a dropped row's value never comes back";

    // With Rows() at 3 the valid rows are 0 to 2. Row 0 is accepted because the heading can carry
    // a value too; -1 and 3 lie just past either end.
    for (const auto& [row, ok] : std::vector<std::pair<int, bool>>{{-1, false}, {0, true}, {2, true}, {3, false}}) {
        EXPECT_EQ(errorNumber([&] { (void)grid.RowData(row); }), ok ? 0 : err::InvalidRow) << row;
        EXPECT_EQ(errorNumber([&] { grid.setRowData(row, 1); }), ok ? 0 : err::InvalidRow) << row;
    }
}

TEST_F(FlexGridTest, RefillLeavesNoRowDataOfTheEarlierFill)
{
    grid.setCols(2);
    for (const Refill& refill : refills()) {
        // Rows 0 to 5 start with the values 100 to 105. The refill gives values to rows 1 and 3,
        // so a leftover would show up as 102 in row 2 or 104 in row 4.
        grid.resetRows(6);
        for (int row = 0; row < 6; ++row)
            grid.setRowData(row, QVariant::fromValue<qint64>(100 + row));
        {
            std::optional<FillScope> fill;
            if (refill.start)
                refill.start(grid, 4);
            else
                fill.emplace(grid);
            if (!refill.start && !refill.growsRowByRow)
                grid.setRows(5);
            for (int row = 1; row <= 4; ++row) {
                if (refill.growsRowByRow)
                    grid.setRows(row + 1);
                if (row % 2 == 1)  // only some rows are given a value
                    grid.setRowData(row, QVariant::fromValue<qint64>(row));
            }
        }
        for (int row = 1; row <= 4; ++row) {
            const QVariant expected = row % 2 == 1 ? QVariant::fromValue<qint64>(row) : QVariant();
            EXPECT_EQ(grid.RowData(row), expected) << refill.how << ", row " << row;
        }
    }
}

TEST_F(FlexGridTest, CellsOutsideTheGridThrowError381)
{
    grid.setCols(3);
    grid.setRows(4);
    // Rows 0 to 3 and columns 0 to 2 are valid. The pairs fail by row or by column, on the heading
    // row as well, and a bad column gives the same error number as a bad row.
    const std::vector<std::pair<int, int>> outside = {{-1, 0}, {4, 0}, {9, 1}, {0, -1}, {1, 3}, {1, 7}};
    for (const auto& [row, col] : outside) {
        EXPECT_EQ(errorNumber([&] { (void)grid.TextMatrix(row, col); }), err::InvalidRow) << row << "," << col;
        EXPECT_EQ(errorNumber([&] { grid.setTextMatrix(row, col, "x"); }), err::InvalidRow) << row << "," << col;
        EXPECT_EQ(errorNumber([&] { grid.setCellFontBold(row, col, true); }), err::InvalidRow) << row << "," << col;
        EXPECT_EQ(errorNumber([&] { grid.setCellAlignment(row, col, flexAlignLeftCenter); }), err::InvalidRow);
        EXPECT_EQ(errorNumber([&] { grid.setCellChecked(row, col, Qt::Checked); }), err::InvalidRow);
    }
    EXPECT_EQ(errorNumber([&] { grid.setColWidth(3, 1000); }), err::InvalidRow);
    EXPECT_EQ(errorNumber([&] { grid.setRowHeight(4, 300); }), err::InvalidRow);
    EXPECT_EQ(errorNumber([&] { grid.setColAlignment(-1, flexAlignLeftCenter); }), err::InvalidRow);
}

TEST_F(FlexGridTest, RowAndColumnCountsBelowOneThrowError381)
{
    grid.setRows(3);
    for (const int count : {0, -1}) {
        EXPECT_EQ(errorNumber([&] { grid.setRows(count); }), err::InvalidRow) << count;
        EXPECT_EQ(errorNumber([&] { grid.setCols(count); }), err::InvalidRow) << count;
        EXPECT_EQ(errorNumber([&] { grid.resetRows(count); }), err::InvalidRow) << count;
    }
    EXPECT_EQ(grid.Rows(), 3);
    EXPECT_EQ(grid.Cols(), 2);
}

TEST_F(FlexGridTest, FewerColumnsKeepTheOthersCells)
{
    grid.setCols(4);
    grid.setRows(3);
    for (int col = 0; col < 4; ++col)
        grid.setTextMatrix(2, col, QString::number(col));
    grid.setColWidth(1, 1200);
    // Drops columns 2 and 3; the next call adds a column 2 again, which must not bring back its
    // old text "2".
    grid.setCols(2);
    grid.setCols(3);

    EXPECT_EQ(cellData(2, 0).toString(), "0");
    EXPECT_EQ(cellData(2, 1).toString(), "1");
    EXPECT_EQ(cellData(2, 2).toString(), "") << "a dropped column comes back empty";
    // 1200 twips at 15 twips to the pixel are 80 pixels.
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), 80) << "a kept column keeps its width";
}

TEST_F(FlexGridTest, ColumnWidthInTwipsIsTheViewsWidthInPixels)
{
    struct Width {
        int twips;
        int pixels;  // when shown
        bool hidden;
    };
    // A pixel is 15 twips and the result is rounded to the nearest: 2000 / 15 = 133.3 gives 133,
    // 22 / 15 = 1.47 gives 1, 23 / 15 = 1.53 gives 2. Widths under 15 hide the column instead, so
    // 14 does not round up to 1.
    const std::vector<Width> widths = {
        {1500, 100, false}, {2000, 133, false}, {395, 26, false}, {15, 1, false}, {22, 1, false},
        {23, 2, false},     {14, 0, true},      {1, 0, true},     {0, 0, true},
    };
    grid.setCols(2);
    for (const Width& width : widths) {
        grid.setColWidth(1, width.twips);
        // The twips come back as given, not worked out from the pixels: 395 is shown as 26 pixels,
        // and 26 * 15 would give 390.
        EXPECT_EQ(grid.ColWidth(1), width.twips);
        EXPECT_EQ(grid.isColumnHidden(1), width.hidden) << width.twips << " twips";
        if (!width.hidden) {
            EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), width.pixels) << width.twips << " twips";
        }
        EXPECT_FALSE(grid.isColumnHidden(0)) << "the other column stays";
    }

    // -1 asks for the default width. The loop ended with width 0, so this must also show the
    // hidden column again, and ColWidth then reports the shown width in twips, not -1.
    grid.setColWidth(1, -1);
    EXPECT_FALSE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.horizontalHeader()->sectionSize(1), grid.horizontalHeader()->defaultSectionSize());
    EXPECT_EQ(grid.ColWidth(1), grid.horizontalHeader()->defaultSectionSize() * 15);
    EXPECT_EQ(errorNumber([&] { grid.setColWidth(1, -2); }), 380);
}

// Column widths and the heading's height belong to the grid and outlive a FillScope and resetRows;
// data row heights belong to one fill.
TEST_F(FlexGridTest, SizesSurviveARefill)
{
    grid.setCols(3);
    grid.setColWidth(0, 900);
    grid.setColWidth(1, 0);
    grid.setRowHeight(0, 395);
    {
        FillScope fill(grid);
        grid.setRows(4);
        grid.setRowHeight(2, 600);
    }
    grid.resetRows(4);
    grid.setRowHeight(3, 450);
    {
        FillScope fill(grid);
        grid.setRows(5);
    }

    EXPECT_EQ(grid.horizontalHeader()->sectionSize(0), 60);
    EXPECT_TRUE(grid.isColumnHidden(1));
    EXPECT_EQ(grid.RowHeight(0), 395);
    // The grid is not shown in this test, so the header's size hint is read instead of its height:
    // 395 / 15 = 26.3 gives 26.
    EXPECT_EQ(grid.horizontalHeader()->sizeHint().height(), 26);
    for (int section = 0; section < 4; ++section)
        EXPECT_EQ(grid.verticalHeader()->sectionSize(section), grid.verticalHeader()->defaultSectionSize())
            << "refilled row " << section + 1 << " has the default height, not that of the earlier fill";
}

TEST_F(FlexGridTest, RowHeightInTwipsIsTheViewsHeightInPixels)
{
    grid.setCols(2);
    grid.setRows(4);
    grid.setRowHeight(0, 395);
    grid.setRowHeight(2, 600);
    grid.resize(300, 200);
    // Shown so that the layout gives the horizontal header its real height.
    grid.show();

    EXPECT_EQ(grid.RowHeight(0), 395);
    EXPECT_EQ(grid.horizontalHeader()->height(), 26) << "the heading row";
    EXPECT_EQ(grid.RowHeight(2), 600);
    // Section 1 is grid row 2, since the vertical header counts data rows from 0; 600 / 15 = 40.
    EXPECT_EQ(grid.verticalHeader()->sectionSize(1), 40);
    EXPECT_EQ(grid.RowHeight(1), grid.verticalHeader()->sectionSize(0) * 15) << "an unset row gives its shown height";

    grid.setRowHeight(3, 0);
    EXPECT_TRUE(grid.isRowHidden(2));
    grid.setRowHeight(3, -1);
    EXPECT_FALSE(grid.isRowHidden(2));
    EXPECT_EQ(grid.verticalHeader()->sectionSize(2), grid.verticalHeader()->defaultSectionSize());

    // For the heading, height 0 hides the whole horizontal header, and a positive height shows it
    // again: 250 / 15 = 16.7 gives 17.
    grid.setRowHeight(0, 0);
    EXPECT_TRUE(grid.horizontalHeader()->isHidden());
    grid.setRowHeight(0, 250);
    EXPECT_FALSE(grid.horizontalHeader()->isHidden());
    EXPECT_EQ(grid.horizontalHeader()->height(), 17);
}

TEST_F(FlexGridTest, AlignmentReachesTheViewAsTextAlignment)
{
    struct Case {
        FlexAlignment alignment;
        Qt::Alignment expected;
    };
    const std::vector<Case> cases = {
        {flexAlignLeftTop, Qt::AlignLeft | Qt::AlignTop},
        {flexAlignLeftCenter, Qt::AlignLeft | Qt::AlignVCenter},
        {flexAlignLeftBottom, Qt::AlignLeft | Qt::AlignBottom},
        {flexAlignCenterTop, Qt::AlignHCenter | Qt::AlignTop},
        {flexAlignCenterCenter, Qt::AlignHCenter | Qt::AlignVCenter},
        {flexAlignCenterBottom, Qt::AlignHCenter | Qt::AlignBottom},
        {flexAlignRightTop, Qt::AlignRight | Qt::AlignTop},
        {flexAlignRightCenter, Qt::AlignRight | Qt::AlignVCenter},
        {flexAlignRightBottom, Qt::AlignRight | Qt::AlignBottom},
    };
    grid.setCols(2);
    grid.setRows(3);
    grid.setTextMatrix(1, 0, "B 1234 XY");
    for (const Case& c : cases) {
        grid.setCellAlignment(1, 0, c.alignment);
        EXPECT_EQ(grid.CellAlignment(1, 0), c.alignment);
        EXPECT_EQ(cellData(1, 0, Qt::TextAlignmentRole).toInt(), static_cast<int>(c.expected)) << c.alignment;
        grid.setCellAlignment(0, 0, c.alignment);
        EXPECT_EQ(headingData(0, Qt::TextAlignmentRole).toInt(), static_cast<int>(c.expected)) << c.alignment;
        grid.setColAlignment(1, c.alignment);
        // Row 2 of column 1 has no alignment of its own, so this reads the column's.
        EXPECT_EQ(cellData(2, 1, Qt::TextAlignmentRole).toInt(), static_cast<int>(c.expected)) << c.alignment;
    }
}

TEST_F(FlexGridTest, CellAlignmentOverridesItsColumn)
{
    grid.setCols(2);
    grid.setRows(3);
    grid.setColAlignment(0, flexAlignRightCenter);
    grid.setCellAlignment(2, 0, flexAlignCenterCenter);

    EXPECT_EQ(cellData(1, 0, Qt::TextAlignmentRole).toInt(), static_cast<int>(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(cellData(2, 0, Qt::TextAlignmentRole).toInt(), static_cast<int>(Qt::AlignCenter));
    // CellAlignment gives the alignment in effect: a cell without its own reports its column's.
    EXPECT_EQ(grid.CellAlignment(1, 0), flexAlignRightCenter);
    EXPECT_EQ(grid.ColAlignment(1), flexAlignGeneral) << "the default";
}

TEST_F(FlexGridTest, GeneralAlignmentPutsNumbersRight)
{
    // Under the default alignment the text decides. Digits with a sign, thousands commas, one
    // decimal point or outer spaces go right; empty text, a lone "-", a second point, letters or
    // slashes go left.
    const std::vector<std::pair<QString, Qt::Alignment>> texts = {
        {"12,345", Qt::AlignRight},    {"-12", Qt::AlignRight},      {"1,234.50", Qt::AlignRight},
        {" 7 ", Qt::AlignRight},       {"B 1234 XY", Qt::AlignLeft}, {"12 Kg", Qt::AlignLeft},
        {"1.2.3", Qt::AlignLeft},      {"", Qt::AlignLeft},          {"-", Qt::AlignLeft},
        {"12/05/2024", Qt::AlignLeft},
    };
    grid.setRows(2);
    for (const auto& [text, horizontal] : texts) {
        grid.setTextMatrix(1, 0, text);
        EXPECT_EQ(cellData(1, 0, Qt::TextAlignmentRole).toInt(), static_cast<int>(horizontal | Qt::AlignVCenter))
            << text.toStdString();
    }
}

TEST_F(FlexGridTest, AnAlignmentOutsideTheListThrowsError380)
{
    grid.setRows(2);
    for (const int value : {-1, 10}) {
        EXPECT_EQ(errorNumber([&] { grid.setCellAlignment(1, 0, static_cast<FlexAlignment>(value)); }), 380);
        EXPECT_EQ(errorNumber([&] { grid.setColAlignment(0, static_cast<FlexAlignment>(value)); }), 380);
    }
    EXPECT_EQ(grid.CellAlignment(1, 0), flexAlignGeneral);
}

TEST_F(FlexGridTest, BoldCellsReachTheViewAsABoldFont)
{
    grid.setCols(2);
    grid.setRows(3);
    grid.setFont(QFont("DejaVu Sans", 11));
    grid.setCellFontBold(2, 1, true);
    grid.setCellFontBold(0, 0, true);

    const QFont bold = cellData(2, 1, Qt::FontRole).value<QFont>();
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(bold.family(), grid.font().family()) << "the grid's font, made bold";
    EXPECT_EQ(bold.pointSize(), 11);
    EXPECT_TRUE(grid.CellFontBold(2, 1));
    // A cell that is not bold gives no font, so the view falls back on its own; switching bold off
    // must return to that rather than to a plain font.
    EXPECT_FALSE(cellData(2, 0, Qt::FontRole).isValid()) << "other cells use the view's font";
    EXPECT_FALSE(cellData(1, 1, Qt::FontRole).isValid());
    EXPECT_TRUE(headingData(0, Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(headingData(1, Qt::FontRole).isValid());

    grid.setCellFontBold(2, 1, false);
    EXPECT_FALSE(cellData(2, 1, Qt::FontRole).isValid());
}

TEST_F(FlexGridTest, UsersCanNeitherEditNorSort)
{
    grid.setRows(3);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(grid.model()->flags(grid.cellIndex(1, 0)) & Qt::ItemIsEditable);
    // Edits through the model, as a delegate would make them, are refused; setTextMatrix remains
    // the way to write.
    EXPECT_FALSE(grid.model()->setData(grid.cellIndex(1, 0), "typed", Qt::EditRole));
    EXPECT_EQ(grid.TextMatrix(1, 0), "");
    EXPECT_FALSE(grid.isSortingEnabled());
    EXPECT_FALSE(grid.horizontalHeader()->sectionsClickable());
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::SingleSelection);
}

}  // namespace
}  // namespace platform::forms
