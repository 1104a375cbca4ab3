// Filling the flex grid: what the view hears during and after a fill, a fill that fails half
// way, and a fill of 100,000 rows.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/FlexGrid.h"
#include "platform/vb/VbError.h"

namespace platform::forms {
namespace {

// Counts what the grid's model tells its views, while it exists.
struct ModelSignals {
    // The counters start at zero here, so a test builds this after its setup calls and just before
    // the changes it wants to count.
    explicit ModelSignals(const QAbstractItemModel* model)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context, [this] { ++dataChanged; });
        QObject::connect(model, &QAbstractItemModel::headerDataChanged, &context, [this] { ++headerDataChanged; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context, [this] { ++rowsInserted; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context, [this] { ++rowsRemoved; });
        QObject::connect(model, &QAbstractItemModel::modelReset, &context, [this] { ++modelReset; });
    }
    QObject context;  // ends the connections with the counters
    int dataChanged = 0;
    int headerDataChanged = 0;
    int rowsInserted = 0;
    int rowsRemoved = 0;
    int modelReset = 0;
};

// Gives a text that names its own cell, such as "50/2", so a value stored in the wrong row or
// column is noticed.
QString cellText(int row, int col)
{
    return QString("%1/%2").arg(row).arg(col);
}

// The two ways the windows fill: the row count raised before each row, or set once.
struct FillWay {
    std::string name;
    bool rowByRow;
};
const std::vector<FillWay> fillWays = {{"row by row", true}, {"rows at once", false}};

// Row counts include the heading, so 20 data rows need setRows(21). The scope ends when the
// function returns, so on return the view has already been told and callers can check the model at
// once.
void fill(FlexGrid& grid, const FillWay& way, int rows, int cols)
{
    FillScope scope(grid);
    if (!way.rowByRow)
        grid.setRows(rows + 1);
    for (int row = 1; row <= rows; ++row) {
        if (way.rowByRow) {
            grid.setRows(row + 1);
            // Must follow setRows: a row has to exist before it can be made current, and row 1
            // exists only from a count of 2.
            grid.setRow(row);
        }
        for (int col = 0; col < cols; ++col)
            grid.setTextMatrix(row, col, cellText(row, col));
    }
}

class FlexGridFillTest : public ::testing::Test {
protected:
    FlexGrid grid;
};

TEST_F(FlexGridFillTest, AFillTellsTheViewOnceWhenItEnds)
{
    grid.setCols(3);
    // Gives the grid rows before the first fill, so the fill replaces contents instead of starting
    // from an empty grid.
    grid.resetRows(8);
    for (const FillWay& way : fillWays) {
        ModelSignals heard(grid.model());
        // Starts at -1, a value no count can have, so the later comparison with 0 passes only if
        // the count was really taken.
        int resetsDuringFill = -1;
        {
            FillScope scope(grid);
            if (!way.rowByRow)
                grid.setRows(51);
            for (int row = 1; row <= 50; ++row) {
                if (way.rowByRow)
                    grid.setRows(row + 1);
                for (int col = 0; col < 3; ++col)
                    grid.setTextMatrix(row, col, cellText(row, col));
                grid.setCellAlignment(row, 0, flexAlignCenterCenter);
            }
            // Has to be read inside the scope, because the closing brace is what sends the reset:
            // 0 here, 1 just after it.
            resetsDuringFill = heard.modelReset;
        }
        EXPECT_EQ(resetsDuringFill, 0) << way.name;
        EXPECT_EQ(heard.modelReset, 1) << way.name;
        EXPECT_EQ(heard.dataChanged, 0) << way.name;
        EXPECT_EQ(heard.rowsInserted + heard.rowsRemoved, 0) << way.name;
        EXPECT_EQ(grid.model()->rowCount(), 50) << way.name;
        // The model leaves the heading out, so grid row 50 is model row 49.
        EXPECT_EQ(grid.model()->data(grid.model()->index(49, 2)).toString(), cellText(50, 2)) << way.name;
    }
}

TEST_F(FlexGridFillTest, OutsideAFillEachChangeReachesTheView)
{
    grid.setCols(3);
    grid.setRows(3);
    ModelSignals heard(grid.model());
    QModelIndex changed;
    QObject::connect(grid.model(), &QAbstractItemModel::dataChanged,
                     [&](const QModelIndex& topLeft, const QModelIndex&) { changed = topLeft; });

    grid.setTextMatrix(2, 1, "x");
    EXPECT_EQ(heard.dataChanged, 1);
    EXPECT_EQ(changed, grid.cellIndex(2, 1));
    // Row 0 is the heading, which the model offers as header data, so this change is heard as
    // headerDataChanged and dataChanged stays at 1.
    grid.setTextMatrix(0, 1, "Heading");
    EXPECT_EQ(heard.headerDataChanged, 1);
    grid.setRows(5);
    // Going from 3 to 5 adds two rows but sends one signal for the whole range; the step down to 2
    // likewise removes three rows in one signal.
    EXPECT_EQ(heard.rowsInserted, 1);
    grid.setRows(2);
    EXPECT_EQ(heard.rowsRemoved, 1);
    EXPECT_EQ(heard.modelReset, 0);
}

TEST_F(FlexGridFillTest, TheCurrentRowOfAFillReachesTheViewWhenItEnds)
{
    grid.setCols(2);
    grid.resetRows(4);
    // A current data row is needed here, so that opening the fill has to move it to the heading
    // and the first recorded row is 0.
    grid.setRow(3);
    std::vector<int> rowsSeen;
    QObject::connect(&grid, &FlexGrid::RowColChange, [&] { rowsSeen.push_back(grid.Row()); });

    // Uses the row by row way because only that one calls setRow as it goes.
    fill(grid, fillWays[0], 20, 2);

    EXPECT_EQ(rowsSeen.front(), 0) << "opening the fill drops the rows, the heading is current";
    EXPECT_EQ(rowsSeen.back(), 20);
    // One change to the heading when the fill opens, then one for each of the 20 rows.
    EXPECT_EQ(rowsSeen.size(), 21u);
    EXPECT_EQ(grid.Row(), 20);
    EXPECT_EQ(grid.currentIndex(), grid.cellIndex(20, 0));
    ASSERT_EQ(grid.selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(grid.selectionModel()->selectedRows().front().row(), 19);
}

TEST_F(FlexGridFillTest, AFillThatFailsHalfWayStillReachesTheView)
{
    grid.setCols(2);
    // The exception leaves through the scope, whose destructor ends the fill during unwinding;
    // without that the grid would stay in filling mode and the view would hear nothing more.
    try {
        FillScope scope(grid);
        for (int row = 1; row <= 5; ++row) {
            grid.setRows(row + 1);
            grid.setTextMatrix(row, 0, cellText(row, 0));
        }
        // The last setRows(6) made rows 0 to 5 valid, so row 6 is the first one out of range.
        grid.setTextMatrix(6, 0, "past the last row");
        ADD_FAILURE() << "row 6 was accepted";
    } catch (const VbError& error) {
        EXPECT_EQ(error.number(), err::InvalidRow);
    }
    EXPECT_FALSE(grid.gridModel().filling());
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.model()->data(grid.cellIndex(5, 0)).toString(), cellText(5, 0));

    ModelSignals heard(grid.model());
    grid.setTextMatrix(1, 1, "after");
    EXPECT_EQ(heard.dataChanged, 1) << "the view hears changes again";
}

TEST_F(FlexGridFillTest, NestedFillsTellTheViewWhenTheOuterOneEnds)
{
    grid.setCols(2);
    ModelSignals heard(grid.model());
    {
        FillScope outer(grid);
        grid.setRows(3);
        {
            FillScope inner(grid);
            grid.setRows(4);
            grid.setTextMatrix(3, 1, "inner");
        }
        // The inner scope has ended but the outer one is open, so the reset must still be held
        // back.
        EXPECT_EQ(heard.modelReset, 0);
        EXPECT_TRUE(grid.gridModel().filling());
    }
    EXPECT_EQ(heard.modelReset, 1);
    // setRows(4) counts the heading, which leaves three data rows.
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(grid.model()->data(grid.cellIndex(3, 1)).toString(), "inner");
}

TEST_F(FlexGridFillTest, HundredThousandRowsOfEightColumns)
{
    constexpr int rows = 100'000;
    constexpr int cols = 8;
    grid.setCols(cols);
    // The second way runs on the 100,000 rows the first one left, so it also covers replacing a
    // large fill.
    for (const FillWay& way : fillWays) {
        fill(grid, way, rows, cols);

        EXPECT_EQ(grid.Rows(), rows + 1) << way.name;
        EXPECT_EQ(grid.model()->rowCount(), rows) << way.name;
        EXPECT_EQ(grid.model()->columnCount(), cols) << way.name;
        const QAbstractItemModel* model = grid.model();
        for (int row = 1; row <= rows; row += 1000) {
            const int col = row % cols;
            EXPECT_EQ(model->data(model->index(row - 1, col)).toString(), cellText(row, col)) << way.name;
        }
        // The samples end at row 99,001, so the very last cell gets a check of its own.
        EXPECT_EQ(model->data(model->index(rows - 1, cols - 1)).toString(), cellText(rows, cols - 1)) << way.name;
    }
}

}  // namespace
}  // namespace platform::forms
