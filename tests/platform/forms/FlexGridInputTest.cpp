// The flex grid's current cell and events: moves by code and by the user (real mouse and key
// events sent to the shown grid), keys a window consumes, check boxes and scrolling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/FlexGrid.h"
#include "platform/vb/VbError.h"

namespace platform::forms {
namespace {

// A window holding the grid; it records the keys that reach it past the grid.
class Window : public QWidget {
public:
    // Key codes in order of arrival; an empty list means the grid let nothing through.
    std::vector<int> keys;

protected:
    // Qt passes a key event that a widget ignores on to its parent, which is how keys get here.
    // Accepting it ends the journey.
    void keyPressEvent(QKeyEvent* event) override
    {
        keys.push_back(event->key());
        event->accept();
    }
};

// Drives a shown grid with a heading and five data rows of three columns. Mouse and key events are
// sent straight to the widgets and handled before the helper returns, so a test can compare the
// recorded events right after a click or key.
class FlexGridInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid = new FlexGrid(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(grid);
        grid->setCols(3);
        // The count of 6 includes the heading, so the data rows are 1 to 5, with texts such as
        // "4.2" for row 4, column 2.
        grid->setRows(6);
        for (int row = 1; row < 6; ++row)
            for (int col = 0; col < 3; ++col)
                grid->setTextMatrix(row, col, QString("%1.%2").arg(row).arg(col));
        window.resize(400, 300);
        window.show();
        // Lays the cells out at once instead of waiting for the event loop, so that centre() gets
        // real positions to click on.
        grid->doItemsLayout();

        // The recorders are connected last, so the setup calls above leave no events. All of them
        // write to one list, which lets a test compare the order across different signals.
        QObject::connect(grid, &FlexGrid::LeaveCell, [this] { events.push_back("LeaveCell"); });
        QObject::connect(grid, &FlexGrid::RowColChange, [this] {
            events.push_back("RowColChange " + std::to_string(grid->Row()) + "," + std::to_string(grid->Col()));
        });
        QObject::connect(grid, &FlexGrid::EnterCell, [this] { events.push_back("EnterCell"); });
        QObject::connect(grid, &FlexGrid::Click, [this] { events.push_back("Click"); });
        QObject::connect(grid, &FlexGrid::DblClick, [this] { events.push_back("DblClick"); });
        QObject::connect(grid, &FlexGrid::CellChecked, [this](int row, int col) {
            events.push_back("CellChecked " + std::to_string(row) + "," + std::to_string(col));
        });
    }

    // The point is in viewport coordinates, as mouse() expects. The cell must be scrolled into
    // view, or the click would land outside the viewport.
    QPoint centre(int row, int col) const { return grid->visualRect(grid->cellIndex(row, col)).center(); }

    void mouse(QEvent::Type type, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Qt reports the buttons still held after the event, so a release of the left button
        // carries none, while a press or double click carries the left one.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        // Item views get their mouse events through the viewport, not through the outer frame
        // widget.
        QWidget* viewport = grid->viewport();
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, modifiers);
        QCoreApplication::sendEvent(viewport, &event);
    }
    void click(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, centre(row, col), modifiers);
        mouse(QEvent::MouseButtonRelease, centre(row, col), modifiers);
    }
    // Follows Qt's order for a real double click: press, release, then a double-click event in
    // place of the second press, then a release.
    void doubleClick(int row, int col)
    {
        click(row, col);
        mouse(QEvent::MouseButtonDblClick, centre(row, col));
        mouse(QEvent::MouseButtonRelease, centre(row, col));
    }
    // Gives whether the key event came back accepted.
    bool key(int code, const QString& text = {})
    {
        QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, text);
        QCoreApplication::sendEvent(grid, &event);
        // The same event object travels on to the window when the grid ignores it, and the window
        // accepts it. A true result therefore does not prove that the grid used the key; check
        // window.keys as well.
        return event.isAccepted();
    }
    // Gives the selected row in grid numbering, one above the model's because of the heading. It
    // is -1 both when no row is selected and when several are.
    int selectedRow() const
    {
        const QModelIndexList rows = grid->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() + 1 : -1;
    }

    Window window;
    FlexGrid* grid = nullptr;  // owned by the window
    std::vector<std::string> events;
};

TEST_F(FlexGridInputTest, RowOutsideTheGridThrowsError381AndStays)
{
    grid->setRow(2);
    // With six rows this tries -1, 6 and 11: below the range, the first row past the end, and far
    // past it.
    for (const int row : {-1, grid->Rows(), grid->Rows() + 5}) {
        try {
            grid->setRow(row);
            ADD_FAILURE() << "row " << row << " was accepted";
        } catch (const VbError& error) {
            EXPECT_EQ(error.number(), err::InvalidRow) << row;
            EXPECT_EQ(error.description(), "Subscript out of range");
        }
        EXPECT_EQ(grid->Row(), 2) << row;
    }
    for (const int col : {-1, grid->Cols()})
        EXPECT_THROW(grid->setCol(col), VbError) << col;
    EXPECT_EQ(grid->Col(), 0);
    EXPECT_EQ(selectedRow(), 2);
}

TEST_F(FlexGridInputTest, CodeMayMakeTheHeadingCurrent)
{
    grid->setRow(3);
    grid->setRow(0);
    EXPECT_EQ(grid->Row(), 0);
    // The heading is not a row of the model, so no valid index can stand for it and the view has
    // no current index.
    EXPECT_FALSE(grid->currentIndex().isValid());
    EXPECT_EQ(selectedRow(), -1) << "nothing picked";
}

TEST_F(FlexGridInputTest, CurrentRowFollowsTheRowCount)
{
    EXPECT_EQ(grid->Row(), 0) << "adding rows picks nothing";
    grid->setRow(5);
    grid->setCol(2);
    // Rows 0 to 2 remain, so the current row 5 falls back to 2 while column 2 is kept; the later
    // setCols(2) moves the column back to 1 in the same way.
    grid->setRows(3);
    EXPECT_EQ(grid->Row(), 2) << "the last row left";
    EXPECT_EQ(grid->currentIndex(), grid->cellIndex(2, 2));
    grid->setCols(2);
    EXPECT_EQ(grid->Col(), 1);
    EXPECT_EQ(grid->currentIndex(), grid->cellIndex(2, 1));
    grid->setRows(1);
    EXPECT_EQ(grid->Row(), 0) << "no data rows";
    EXPECT_FALSE(grid->currentIndex().isValid());
    // New rows do not bring back an earlier position: the heading stays current until a row is set
    // or picked.
    grid->setRows(4);
    EXPECT_EQ(grid->Row(), 0);
}

TEST_F(FlexGridInputTest, CodeMovesFireRowColChangeOncePerChange)
{
    grid->setRow(2);
    // Repeating the current row is no change, so the three calls give two groups of three events.
    grid->setRow(2);
    grid->setCol(1);
    EXPECT_EQ(events, (std::vector<std::string>{"LeaveCell", "RowColChange 2,0", "EnterCell", "LeaveCell",
                                                "RowColChange 2,1", "EnterCell"}));
    EXPECT_EQ(grid->currentIndex(), grid->cellIndex(2, 1));
    EXPECT_EQ(selectedRow(), 2);
}

TEST_F(FlexGridInputTest, ClickMakesTheCellCurrentAndSelectsItsRow)
{
    // From cell (1,0) the click changes row and column together, yet it must give one
    // RowColChange, where setRow and setCol would give one each.
    grid->setRow(1);
    events.clear();
    click(4, 2);

    EXPECT_EQ(grid->Row(), 4);
    EXPECT_EQ(grid->Col(), 2);
    EXPECT_EQ(selectedRow(), 4);
    EXPECT_EQ(events, (std::vector<std::string>{"LeaveCell", "RowColChange 4,2", "EnterCell", "Click"}));

    events.clear();
    click(4, 2);
    EXPECT_EQ(events, std::vector<std::string>{"Click"}) << "the same cell again is no change";
}

TEST_F(FlexGridInputTest, CtrlClickAndCtrlSpaceLeaveTheCurrentRowSelected)
{
    click(3, 1);
    // In Qt's item views Ctrl with a click or Space can take a selected row out of the selection,
    // which would leave a current row that is not shown as selected.
    click(3, 1, Qt::ControlModifier);
    EXPECT_EQ(selectedRow(), 3);

    // Built by hand because key() sends no modifiers.
    QKeyEvent ctrlSpace(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
    QCoreApplication::sendEvent(grid, &ctrlSpace);
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(grid->Row(), 3);
}

TEST_F(FlexGridInputTest, ClickFromTheHeadingPicksTheRow)
{
    ASSERT_EQ(grid->Row(), 0);
    click(3, 0);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"LeaveCell", "RowColChange 3,0", "EnterCell", "Click"}));
}

TEST_F(FlexGridInputTest, DoubleClickGivesOneClickAndOneDblClick)
{
    doubleClick(2, 1);
    // The second release adds no Click of its own, and the row change comes from the first press,
    // so DblClick stands alone at the end.
    EXPECT_EQ(events, (std::vector<std::string>{"LeaveCell", "RowColChange 2,1", "EnterCell", "Click", "DblClick"}));
    EXPECT_TRUE(grid->findChildren<QLineEdit*>().isEmpty()) << "a double click opens no editor";
    EXPECT_EQ(grid->TextMatrix(2, 1), "2.1");
}

TEST_F(FlexGridInputTest, KeyDownSeesTheKeysAndUnhandledOnesReachTheWindow)
{
    std::vector<int> seen;
    QObject::connect(grid, &FlexGrid::KeyDown, [&](QKeyEvent* event) {
        // A new QKeyEvent starts out accepted, so the flag has to be cleared before KeyDown is
        // emitted; only then does accept() in a handler mean that the key was consumed.
        EXPECT_FALSE(event->isAccepted()) << "a key arrives not yet handled";
        seen.push_back(event->key());
    });
    std::vector<int> typed;
    QObject::connect(grid, &FlexGrid::KeyPress, [&](QKeyEvent* event) { typed.push_back(event->key()); });
    grid->setRow(2);

    // Sent without text, so it shows up in KeyDown but not in KeyPress.
    key(Qt::Key_Delete);
    key(Qt::Key_Return, "\r");
    key(Qt::Key_4, "4");

    EXPECT_EQ(seen, (std::vector<int>{Qt::Key_Delete, Qt::Key_Return, Qt::Key_4}));
    EXPECT_EQ(typed, (std::vector<int>{Qt::Key_Return, Qt::Key_4})) << "KeyPress for keys that type";
    EXPECT_EQ(window.keys, (std::vector<int>{Qt::Key_Delete, Qt::Key_Return, Qt::Key_4}));
    // An item view's keyboard search would jump to row 4 here, whose first cell reads "4.0".
    EXPECT_EQ(grid->Row(), 2) << "typing \"4\" does not jump to the row that starts with it";
}

TEST_F(FlexGridInputTest, AConsumedKeyDoesNotMoveTheCurrentRow)
{
    // Captured by reference, so the one handler first takes the keys and later lets them pass.
    bool consume = true;
    QObject::connect(grid, &FlexGrid::KeyDown, [&](QKeyEvent* event) {
        if (consume)
            event->accept();
    });
    grid->setRow(2);
    events.clear();

    EXPECT_TRUE(key(Qt::Key_Down));
    EXPECT_TRUE(key(Qt::Key_Delete));
    EXPECT_EQ(grid->Row(), 2);
    EXPECT_TRUE(events.empty());
    // This is the check that tells consumed from merely passed on, since key() gives true in both
    // cases.
    EXPECT_TRUE(window.keys.empty()) << "a consumed key goes no further";

    consume = false;
    key(Qt::Key_Down);
    EXPECT_EQ(grid->Row(), 3);
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(events, (std::vector<std::string>{"LeaveCell", "RowColChange 3,0", "EnterCell"}));
}

TEST_F(FlexGridInputTest, AKeyConsumedInKeyPressIsNotActedOn)
{
    grid->setCellChecked(2, 0, Qt::Unchecked);
    // The current column is still 0, so the current cell is the one with the box and Space would
    // toggle it if the handler did not accept the key.
    grid->setRow(2);
    QObject::connect(grid, &FlexGrid::KeyPress, [](QKeyEvent* event) { event->accept(); });

    key(Qt::Key_Space, " ");
    EXPECT_EQ(grid->cellChecked(2, 0), Qt::Unchecked);
}

TEST_F(FlexGridInputTest, FocusKeepsTheHeadingCurrent)
{
    ASSERT_EQ(grid->Row(), 0);
    // On gaining focus with no current index, QAbstractItemView picks a first cell by itself; here
    // the heading has to stay current and no event may fire.
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(grid, &focus);

    EXPECT_EQ(grid->Row(), 0);
    EXPECT_FALSE(grid->currentIndex().isValid());
    EXPECT_TRUE(events.empty());
}

TEST_F(FlexGridInputTest, CheckBoxTogglesByClickAndSpace)
{
    grid->setCellChecked(3, 1, Qt::Unchecked);
    grid->setCellChecked(4, 1, Qt::PartiallyChecked);
    // Asks the model for what the view draws, not the grid's own getter; a cell without a box
    // gives an invalid value, which differs from unchecked.
    const auto shown = [&](int row) { return grid->model()->data(grid->cellIndex(row, 1), Qt::CheckStateRole); };
    EXPECT_EQ(shown(3).toInt(), Qt::Unchecked);
    EXPECT_FALSE(shown(2).isValid()) << "no box where none was set";

    click(3, 1);
    EXPECT_EQ(grid->cellChecked(3, 1), Qt::Checked);
    EXPECT_EQ(shown(3).toInt(), Qt::Checked);
    EXPECT_EQ(events.back(), "Click");
    // The click also moves the current cell, so the list begins with the move events; the toggle
    // comes just before the final Click.
    EXPECT_EQ(events.at(events.size() - 2), "CellChecked 3,1");

    events.clear();
    // The click above made (3,1) current, so Space acts on that box. No Click is recorded, as the
    // mouse took no part.
    EXPECT_TRUE(key(Qt::Key_Space, " "));
    EXPECT_EQ(grid->cellChecked(3, 1), Qt::Unchecked);
    EXPECT_EQ(events, std::vector<std::string>{"CellChecked 3,1"});

    click(4, 1);
    EXPECT_EQ(grid->cellChecked(4, 1), Qt::Checked) << "a part-checked box becomes checked";

    events.clear();
    // Makes (3,0) current, in the same row as the box but another column, so neither the click nor
    // Space may reach it.
    click(3, 0);
    key(Qt::Key_Space, " ");
    EXPECT_EQ(grid->cellChecked(3, 1), Qt::Unchecked) << "only the box's own cell toggles it";
    // Counts by prefix because the list is not empty: the click has recorded its move and its
    // Click.
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.starts_with("CellChecked"); }),
        0);
}

TEST_F(FlexGridInputTest, CheckStateSetByCodeFiresNothing)
{
    grid->setCellChecked(2, 2, Qt::Checked);
    EXPECT_TRUE(grid->hasCheckBox(2, 2));
    EXPECT_EQ(grid->cellChecked(2, 2), Qt::Checked);
    EXPECT_TRUE(events.empty());
    grid->removeCheckBox(2, 2);
    EXPECT_FALSE(grid->hasCheckBox(2, 2));
    EXPECT_FALSE(grid->model()->data(grid->cellIndex(2, 2), Qt::CheckStateRole).isValid());
}

TEST_F(FlexGridInputTest, TopRowScrollsAndCurrentRowCanBeBroughtIntoView)
{
    grid->setRows(201);
    // The scroll range must cover the new rows before setTopRow(50) can reach its place.
    grid->doItemsLayout();
    EXPECT_EQ(grid->TopRow(), 1);

    grid->setTopRow(50);
    EXPECT_EQ(grid->TopRow(), 50);

    grid->setRow(150);
    // Comes after setRow so that any scrolling done by that call is undone; the next check makes
    // sure row 150 is really out of sight before ensureVisible() is tried.
    grid->setTopRow(1);
    ASSERT_FALSE(grid->viewport()->rect().intersects(grid->visualRect(grid->cellIndex(150, 0))));
    grid->ensureVisible();
    EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualRect(grid->cellIndex(150, 0))));

    // Data rows run from 1 to 200, so the heading and the first row past the end are the nearest
    // values that must be refused.
    for (const int row : {0, 201})
        EXPECT_THROW(grid->setTopRow(row), VbError) << row;
}

}  // namespace
}  // namespace platform::forms
