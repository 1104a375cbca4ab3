// Status bar panels: numbered from 1, widths from twips, text and bevel, growth when they spring or
// follow their text, and the error for a panel that does not exist.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QMainWindow>

#include "platform/forms/StatusBar.h"
#include "platform/vb/VbError.h"

namespace platform::forms {
namespace {

// Puts a bar with three panels into a shown window 1000 px wide and checks it through both the
// panel calls and the labels behind them. At 15 twips to the pixel the panels start at 200, 100
// and 80 px, which is where the pixel figures in the tests come from. Positions and widths are
// those of the last layout, so a test changes the bar, calls layOut and then measures. Tests that
// add a panel get number 4.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setStatusBar(bar);
        bar->addPanel(3000, QStringLiteral("Operator: ADMIN"));
        bar->addPanel(1500, QStringLiteral("CAPS"), Bevel::Raised);
        bar->addPanel(1200, {}, Bevel::None);
        window.resize(1000, 400);
        window.show();
    }

    // Lays the bar out now instead of when the event loop gets to it.
    void layOut() { bar->layout()->activate(); }

    QMainWindow window;
    StatusBar* bar = new StatusBar(&window);  // owned by the window
};

TEST_F(StatusBarTest, PanelsAreNumberedFromOneInTheOrderAdded)
{
    EXPECT_EQ(bar->count(), 3);
    EXPECT_EQ(bar->text(1), QStringLiteral("Operator: ADMIN"));
    EXPECT_EQ(bar->text(2), QStringLiteral("CAPS"));
    EXPECT_EQ(bar->text(3), QString());
    EXPECT_EQ(bar->addPanel(900), 4);
    layOut();
    EXPECT_LT(bar->panel(1)->x(), bar->panel(2)->x());
    EXPECT_LT(bar->panel(2)->x(), bar->panel(3)->x());
    EXPECT_LT(bar->panel(3)->x(), bar->panel(4)->x());
}

TEST_F(StatusBarTest, WidthsComeFromTwips)
{
    layOut();
    EXPECT_EQ(bar->panel(1)->width(), 200);
    EXPECT_EQ(bar->panel(2)->width(), 100);
    EXPECT_EQ(bar->panel(3)->width(), 80);

    // 2250 / 15 = 150 px; the width in twips is kept beside the pixel width and reads back
    // unchanged.
    bar->setWidthTwips(2, 2250);
    layOut();
    EXPECT_EQ(bar->widthTwips(2), 2250);
    EXPECT_EQ(bar->panel(2)->width(), 150);
}

TEST_F(StatusBarTest, TextIsShownAsGivenNotAsMarkup)
{
    bar->setText(3, QStringLiteral("<b>12:30</b>"));

    EXPECT_EQ(bar->text(3), QStringLiteral("<b>12:30</b>"));
    // With plain text the label shows the tags as characters instead of turning them into bold
    // type.
    EXPECT_EQ(bar->panel(3)->textFormat(), Qt::PlainText);
}

TEST_F(StatusBarTest, BevelSetsTheFrameOfThePanel)
{
    struct Row {
        Bevel bevel;
        QFrame::Shape shape;
        QFrame::Shadow shadow;
    };
    const Row rows[] = {
        {Bevel::Inset, QFrame::Panel, QFrame::Sunken},
        {Bevel::Raised, QFrame::Panel, QFrame::Raised},
        {Bevel::None, QFrame::NoFrame, QFrame::Plain},
    };
    for (const Row& row : rows) {
        bar->setBevel(1, row.bevel);
        EXPECT_EQ(bar->bevel(1), row.bevel);
        EXPECT_EQ(bar->panel(1)->frameShape(), row.shape);
        EXPECT_EQ(bar->panel(1)->frameShadow(), row.shadow);
    }
    // Panel 2 still has the raised bevel from SetUp: changing panel 1 must not touch its
    // neighbours.
    EXPECT_EQ(bar->bevel(2), Bevel::Raised);
    EXPECT_EQ(bar->panel(2)->frameShadow(), QFrame::Raised);
}

TEST_F(StatusBarTest, SpringPanelTakesTheRoomLeftButKeepsItsPlace)
{
    bar->setAutoSize(1, AutoSize::Spring);
    layOut();

    EXPECT_EQ(bar->autoSize(1), AutoSize::Spring);
    // The other two take 100 + 80 = 180 px, which leaves about 820; the limit of 600 allows for
    // margins and spacing that depend on the style.
    EXPECT_GT(bar->panel(1)->width(), 600) << "the bar is 1000 px wide, the fixed panels take 180";
    EXPECT_EQ(bar->panel(2)->width(), 100);
    EXPECT_LT(bar->panel(1)->x(), bar->panel(2)->x());
    EXPECT_EQ(bar->text(1), QStringLiteral("Operator: ADMIN"));
    EXPECT_TRUE(bar->panel(1)->isVisible());

    // Springing does not overwrite the width that was set, so the panel returns to 3000 twips, 200
    // px.
    bar->setAutoSize(1, AutoSize::None);
    layOut();
    EXPECT_EQ(bar->panel(1)->width(), 200);
}

TEST_F(StatusBarTest, SpringPanelGivesWayDownToItsMinimumWidthOnANarrowWindow)
{
    bar->addPanel(9000, QStringLiteral("Login As : ADMIN - ADMINISTRATOR"));  // 600 px
    bar->setAutoSize(4, AutoSize::Spring);
    EXPECT_EQ(bar->minWidthTwips(4), 9000) << "until it is set, the least width is the width";
    // The fixed panels need 200 + 100 + 80 = 380 px, and the spring panel holds its full 600 until
    // a smaller minimum is set.
    EXPECT_GE(window.minimumSizeHint().width(), 600 + 380);

    // Now 300 + 380 = 680 px are enough, so 800 fits. The order below matters: the bar is laid out
    // first, then the window, because a resize is held to the least size the window's layout knows
    // at that moment.
    bar->setMinWidthTwips(4, 4500);  // 300 px
    EXPECT_EQ(bar->minWidthTwips(4), 4500);
    layOut();
    window.layout()->activate();  // the window learns its new least size
    window.resize(800, 400);
    layOut();

    EXPECT_EQ(window.width(), 800) << "the window may now be narrower than all widths together";
    EXPECT_GE(bar->panel(4)->width(), 300);
    EXPECT_LE(bar->panel(4)->x() + bar->panel(4)->width(), bar->width());
    EXPECT_EQ(bar->panel(1)->width(), 200) << "the fixed panels keep their widths";
    // The minimum is a separate value; lowering it leaves the panel's own width at 9000 twips.
    EXPECT_EQ(bar->widthTwips(4), 9000);

    window.resize(1400, 400);
    layOut();
    EXPECT_GE(bar->panel(4)->width(), 600) << "with room, the spring panel takes it again";
}

TEST_F(StatusBarTest, ContentsPanelWidensForLongTextButNeverNarrowsBelowItsWidth)
{
    bar->setAutoSize(3, AutoSize::Contents);
    layOut();
    // Panel 3 has no text yet, so its set width of 1200 twips, 80 px, is the floor that shows.
    EXPECT_EQ(bar->panel(3)->width(), 80);

    bar->setText(3, QStringLiteral("Koneksi ke indikator timbangan terputus, periksa kabel serial"));
    layOut();
    EXPECT_GT(bar->panel(3)->width(), 200);
}

TEST_F(StatusBarTest, PanelOutsideTheRangeIsAnError)
{
    // Numbers start at 1 and SetUp adds three panels, so 0 and 4 are the nearest numbers outside
    // the range.
    for (int index : {0, -1, 4}) {
        try {
            bar->setText(index, QStringLiteral("x"));
            // ADD_FAILURE notes the failure and lets the loop go on to the remaining numbers,
            // where FAIL would leave the test.
            ADD_FAILURE() << "no error for panel " << index;
        } catch (const VbError& error) {
            EXPECT_EQ(error.number(), 35600);
        }
    }
    EXPECT_THROW(bar->text(4), VbError);
    EXPECT_THROW(bar->panel(0), VbError);
}

}  // namespace
}  // namespace platform::forms
