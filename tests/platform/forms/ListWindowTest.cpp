// The list windows' shared pattern: the grid's layout, the button array, the keys a list takes
// before its controls, and the fill behind the progress bar.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <optional>
#include <stdexcept>

#include "FormTestSupport.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/ListFill.h"
#include "platform/forms/ListWindow.h"
#include "platform/forms/Twips.h"
#include "platform/vb/VbError.h"

namespace platform::forms {
namespace {

TEST(ListWindowTest, GridIsLaidOutFromItsColumnsWithTheHeadingAlone)
{
    FlexGrid grid;
    // The grid starts with rows and text of its own, so the single row checked below shows that
    // the layout clears old rows and does not just set up columns.
    grid.setRows(5);
    grid.setTextMatrix(4, 0, "old");
    // The third column gives no alignment, and the expected table below has it left-aligned: that
    // is the default.
    initListGrid(grid, {{"Kode", 1500, flexAlignCenterCenter}, {"Nama", 4000, flexAlignLeftCenter}, {"Key", 2}});

    EXPECT_EQ(grid.Rows(), 1);
    ASSERT_EQ(grid.Cols(), 3);
    EXPECT_EQ(grid.RowHeight(0), ListHeadingTwips);
    const struct {
        QString heading;
        int width;
        FlexAlignment data;
    } expected[] = {
        {"Kode", 1500, flexAlignCenterCenter}, {"Nama", 4000, flexAlignLeftCenter}, {"Key", 2, flexAlignLeftCenter}};
    for (int col = 0; col < 3; ++col) {
        EXPECT_EQ(grid.TextMatrix(0, col), expected[col].heading);
        EXPECT_EQ(grid.ColWidth(col), expected[col].width);
        // The heading cell is centred in each column, while the alignment of the data is kept per
        // column and checked separately.
        EXPECT_EQ(grid.CellAlignment(0, col), flexAlignCenterCenter) << "headings are centred";
        EXPECT_EQ(grid.ColAlignment(col), expected[col].data);
    }
    // With 15 twips to a pixel, 2 twips is less than one pixel, and the grid treats such a column
    // as hidden.
    EXPECT_TRUE(grid.isColumnHidden(2)) << "a 2-twip column carries the key unseen";
    grid.setRows(2);
    EXPECT_EQ(grid.TextMatrix(1, 0), "") << "no text of the rows before comes back";
}

TEST(ListWindowTest, SizedGridWidensColumnsToTheirTextOnly)
{
    FlexGrid grid;
    const QFontMetrics metrics = grid.fontMetrics();
    const QString longText = QStringLiteral("WWWWWWWWWWWWWWWWWWWW");
    // The expected width is measured in the grid's own font, so the test holds on a machine with
    // other fonts.
    const int longTwips = pixelsToTwips(metrics.horizontalAdvance(longText));
    // Each column is one case. The first is under a pixel and must not be widened by its long
    // text; the second is widened by its sample text; the third has no sample, so its heading
    // decides; the fourth is designed at three times the long text and stays as it is.
    initSizedGrid(grid, {
                            {{"Key", 10}, longText},
                            {{"No", 300}, longText},
                            {{"Nama Perusahaan Yang Panjang Sekali", 300}, {}},
                            {{"Kode", longTwips * 3}, "0"},
                        });

    ASSERT_EQ(grid.Cols(), 4);
    EXPECT_EQ(grid.ColWidth(0), 10) << "a column under a pixel stays unseen, whatever it holds";
    // The comparison is strict: the width has to leave some room beyond the bare text.
    EXPECT_GT(grid.ColWidth(1), longTwips) << "never narrower than its widest text";
    EXPECT_GT(grid.ColWidth(2), pixelsToTwips(metrics.horizontalAdvance("Nama Perusahaan Yang Panjang Sekali")))
        << "never narrower than its heading";
    EXPECT_EQ(grid.ColWidth(3), longTwips * 3) << "a wide enough column keeps its design width";
    EXPECT_EQ(grid.TextMatrix(0, 2), "Nama Perusahaan Yang Panjang Sekali");
    EXPECT_EQ(grid.RowHeight(0), ListHeadingTwips);
}

TEST(ListWindowTest, ButtonArrayHasOneButtonPerCaptionUnderItsIndex)
{
    QWidget parent;
    // ListSearch has no caption here, so the result can be checked for a button that must not
    // exist.
    const std::map<int, QString> captions = {{ListNew, "New"}, {ListEdit, "Edit"}, {ListClose, "Close"}};
    const ListButtons buttons = makeListButtons(&parent, captions);

    ASSERT_EQ(buttons.size(), captions.size());
    EXPECT_EQ(buttons.count(ListSearch), 0u) << "no button without a caption";
    for (const auto& [index, caption] : captions) {
        // The count is asserted first because at() throws for a missing index, which would end the
        // test without naming the button.
        ASSERT_EQ(buttons.count(index), 1u) << index;
        EXPECT_EQ(buttons.at(index)->text(), caption);
        // The buttons belong to the parent widget; the returned map only points to them and must
        // not outlive it.
        EXPECT_EQ(buttons.at(index)->parent(), &parent);
        EXPECT_TRUE(buttons.at(index)->autoDefault()) << "Enter on a focused button presses it";
    }
}

TEST(ListWindowTest, KeysPressTheButtonsTheirCaptionsName)
{
    // Ctrl+B and Ctrl+P count only with Ctrl alone, so adding Shift or Alt gives no button. Enter
    // and Delete count whatever modifiers are held, for example Ctrl+Shift+Delete still means
    // ListDelete. An empty optional means the list leaves the key alone.
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        std::optional<int> button;
    } cases[] = {
        {Qt::Key_B, Qt::ControlModifier, ListNew},
        {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_B, Qt::ControlModifier | Qt::AltModifier, std::nullopt},
        {Qt::Key_B, Qt::NoModifier, std::nullopt},
        {Qt::Key_B, Qt::AltModifier, std::nullopt},
        {Qt::Key_P, Qt::ControlModifier, ListPrint},
        {Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier, std::nullopt},
        {Qt::Key_P, Qt::NoModifier, std::nullopt},
        {Qt::Key_Return, Qt::NoModifier, ListEdit},
        {Qt::Key_Return, Qt::ShiftModifier, ListEdit},
        {Qt::Key_Return, Qt::ControlModifier | Qt::AltModifier, ListEdit},
        {Qt::Key_Enter, Qt::KeypadModifier, ListEdit},
        {Qt::Key_Delete, Qt::NoModifier, ListDelete},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, ListDelete},
        {Qt::Key_Escape, Qt::NoModifier, std::nullopt},  // the "[Esc]" button's binding, not the list's keys
        {Qt::Key_Insert, Qt::NoModifier, std::nullopt},
        {Qt::Key_F, Qt::ControlModifier, std::nullopt},
    };
    for (const auto& c : cases) {
        // The event is built and given directly to the lookup, without a window or focus, so this
        // covers only the choice of button and not the click.
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);
        EXPECT_EQ(listButtonForKey(event), c.button) << "key " << c.key << " modifiers " << c.modifiers.toInt();
    }
}

// The grid and the bar share one window, and the tests watch them trade places. A ListFill object
// takes the grid off the screen when it is created with rows to expect, and brings it back when it
// goes out of scope.
class ListFillTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        layout->addWidget(progress);
        // The bar starts hidden, as it is between fills, and is shown by the fill itself.
        progress->hide();
        grid->setCols(2);
        // The grid gets the focus so that a test can check whether it has it again after having
        // been hidden.
        test::showAndFocus(&window, grid);
    }

    void TearDown() override { test::flushDeletes(); }

    // Fills `rows` rows, checking the screen after each; throws after `failAfter` rows if given.
    void fillRows(int expected, int rows, std::optional<int> failAfter = std::nullopt)
    {
        // The fill lives as long as this function, so the grid comes back both on a normal return
        // and when the throw below unwinds the stack.
        ListFill fill(*grid, *progress, expected);
        for (int row = 1; row <= rows; ++row) {
            fill.step(row);
            // The snapshot is taken right after step() and before the row is written, so it shows
            // the screen as it is while the fill is running.
            duringFill.push_back({grid->isHidden(), progress->isHidden(), progress->value()});
            // Row 0 is the heading, so data row `row` needs row + 1 rows in the grid.
            grid->setRows(row + 1);
            grid->setTextMatrix(row, 0, QString("row %1").arg(row));
            // The failure comes after the row is written, so the failing row counts among the rows
            // that were read.
            if (failAfter && row == *failAfter)
                throw VbError(3001, "disk I/O error");
        }
    }

    struct Seen {
        bool gridHidden;
        bool progressHidden;
        int value;
    };
    std::vector<Seen> duringFill;
    // The window must be declared before the two pointers, because their initialisers use it as
    // the parent. It also deletes both widgets.
    QWidget window;
    FlexGrid* grid = new FlexGrid(&window);
    QProgressBar* progress = new QProgressBar(&window);
};

// A long list moves the bar in a few hundred visible steps, not once a row, and still ends full.
TEST_F(ListFillTest, ALongFillMovesTheBarInVisibleStepsAndEndsFull)
{
    int moves = 0;
    // valueChanged is emitted only when the value really changes, so the count is of visible moves
    // and not of calls to step().
    QObject::connect(progress, &QProgressBar::valueChanged, [&moves] { ++moves; });
    {
        ListFill fill(*grid, *progress, 100000);
        // The bar's maximum is the count + 3, so 100003 steps go exactly to its end. A bar that
        // moves only now and then must still reach that last value.
        for (int row = 1; row <= 100003; ++row)
            fill.step(row);
        EXPECT_EQ(progress->value(), progress->maximum());
    }
    // Both bounds matter: too few moves would make the bar jump, while one move per row would
    // repaint about 100000 times.
    EXPECT_GT(moves, 200);
    EXPECT_LE(moves, 260);
}

TEST_F(ListFillTest, ProgressBarStandsInForTheGridWhileRowsArrive)
{
    fillRows(3, 3);

    ASSERT_EQ(duringFill.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(duringFill[i].gridHidden);
        EXPECT_FALSE(duringFill[i].progressHidden);
        // The value equals the row number, so after 3 counted rows the bar stands at 3 of 6 and is
        // not yet full.
        EXPECT_EQ(duringFill[i].value, i + 1);
    }
    EXPECT_EQ(progress->minimum(), 1);
    EXPECT_EQ(progress->maximum(), 6) << "the count + 3";
    EXPECT_FALSE(grid->isHidden());
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(grid->Rows(), 4);
    // Hiding a widget that has the focus makes Qt take the focus away, so the fill has to remember
    // it and give it back.
    EXPECT_TRUE(grid->hasFocus()) << "the grid gets back the focus it had";
}

TEST_F(ListFillTest, GridHiddenDuringAFailingFillIsShownAgain)
{
    grid->setRows(6);
    grid->setTextMatrix(5, 0, "from the last fill");

    // Of four expected rows, two are written before the throw, so the heading and 2 rows make 3.
    // The old row 5 must be gone although the fill did not finish.
    EXPECT_THROW(fillRows(4, 4, 2), VbError);

    EXPECT_FALSE(grid->isHidden());
    EXPECT_TRUE(progress->isHidden());
    EXPECT_EQ(grid->Rows(), 3) << "the rows read before the failure, none of the fill before";
    EXPECT_EQ(grid->TextMatrix(2, 0), "row 2");
    // The model's filling state has to end on the failure path too.
    EXPECT_FALSE(grid->gridModel().filling());
}

TEST_F(ListFillTest, MoreRowsThanCountedKeepTheBarFull)
{
    // One row is expected, so the maximum is 1 + 3 = 4. Rows 5 and 6 are past it and leave the
    // value at 4, while the grid still takes all six rows and has 7 with the heading.
    fillRows(1, 6);  // rows added by another station between the count and the read

    EXPECT_EQ(progress->maximum(), 4);
    EXPECT_EQ(duringFill.back().value, 4);
    EXPECT_EQ(grid->Rows(), 7);
}

TEST_F(ListFillTest, NoRowsExpectedLeavesTheGridOnScreenAndEmpty)
{
    grid->setRows(3);
    grid->setTextMatrix(2, 1, "stale");
    {
        // With nothing to wait for, the grid and the bar do not trade places, but the stale rows
        // are still removed, down to the heading.
        ListFill fill(*grid, *progress, 0);
        EXPECT_FALSE(grid->isHidden());
        EXPECT_TRUE(progress->isHidden());
    }
    EXPECT_EQ(grid->Rows(), 1);
}

// The one fill every list runs: sized from the count, grown past it, trimmed to what came, and a
// failure half-way keeps the rows filled before it, whichever callback fails.
TEST_F(ListFillTest, FillListEndsWithExactlyTheRowsFilled)
{
    // A failure keeps only the rows completed before it: when the read fails at row 3, rows 1 and
    // 2 stay, and when filling row 4 fails, rows 1 to 3 stay and the begun row 4 is dropped.
    const struct {
        const char* what;
        std::int64_t expected;
        int available;
        std::optional<int> nextFailsAt;  // nextRow throws when asked for this row
        std::optional<int> fillFailsAt;  // fillRow throws on this row
        int rowsKept;
    } cases[] = {
        {"as counted", 5, 5, {}, {}, 5},
        {"fewer than counted", 5, 2, {}, {}, 2},
        {"more than counted", 2, 6, {}, {}, 6},
        {"none", 3, 0, {}, {}, 0},
        {"the read fails at row 3", 5, 5, 3, {}, 2},
        {"a row's fill fails at row 4", 5, 5, {}, 4, 3},
    };
    for (const auto& c : cases) {
        // Every case starts from nine rows with text in the last. No case keeps more than six
        // rows, so a grid that was not trimmed would fail the row count.
        grid->setRows(9);
        grid->setTextMatrix(8, 0, "from the last fill");
        int asked = 0;
        const auto nextRow = [&] {
            // The counter goes up before anything else, so it equals the number of the row being
            // asked for, starting at 1.
            ++asked;
            if (c.nextFailsAt && asked == *c.nextFailsAt)
                throw VbError(3001, "disk I/O error");
            // The first false ends the fill: with 2 rows available, the third request returns
            // false and two rows are kept.
            return asked <= c.available;
        };
        const auto fillRow = [&](int row) {
            if (c.fillFailsAt && row == *c.fillFailsAt)
                throw VbError(3001, "disk I/O error");
            grid->setTextMatrix(row, 0, QString("row %1").arg(row));
        };
        const bool fails = c.nextFailsAt || c.fillFailsAt;
        // A fill that throws returns no count, so for those cases the rows kept can only be read
        // from the grid below.
        if (fails) {
            EXPECT_THROW(fillList(*grid, *progress, c.expected, nextRow, fillRow), VbError) << c.what;
        } else {
            EXPECT_EQ(fillList(*grid, *progress, c.expected, nextRow, fillRow), c.rowsKept) << c.what;
        }
        EXPECT_EQ(grid->Rows(), c.rowsKept + 1) << c.what;
        // With no rows kept, the last row is the heading, which has no "row N" text to compare.
        if (c.rowsKept > 0) {
            EXPECT_EQ(grid->TextMatrix(c.rowsKept, 0), QString("row %1").arg(c.rowsKept)) << c.what;
        }
        EXPECT_FALSE(grid->isHidden()) << c.what;
        EXPECT_TRUE(progress->isHidden()) << c.what;
        EXPECT_FALSE(grid->gridModel().filling()) << c.what;
    }
}

TEST_F(ListFillTest, RowTextsLeaveTheEmptyOnesAlone)
{
    grid->setCols(4);
    grid->setRows(2);
    const QString texts[] = {"a", "", "c"};
    // Row 1 is filled from column 1 on, so column 0 is not touched. The empty text still takes up
    // its place: "a" goes to column 1, column 2 is skipped and "c" goes to column 3.
    setRowTexts(*grid, 1, 1, texts);
    EXPECT_EQ(grid->TextMatrix(1, 0), "");
    EXPECT_EQ(grid->TextMatrix(1, 1), "a");
    EXPECT_EQ(grid->TextMatrix(1, 2), "");
    EXPECT_EQ(grid->TextMatrix(1, 3), "c");
}

}  // namespace
}  // namespace platform::forms
