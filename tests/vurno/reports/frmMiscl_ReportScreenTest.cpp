// The report viewer inside the main window on the common office screens: opened from a master
// list's print, it lies wholly on the screen with its page controls and its close button in reach,
// and once it closes the list has the keys again, on the control that had them.
#include "ProgramFixture.h"
#include "ReportsFixture.h"
#include "ScreenFit.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "platform/reportrt/ReportViewer.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/frmUtama.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <functional>

namespace vurno::testing {
namespace {

using namespace platform::forms;

// The fixture runs the whole program, logged in with its main window active, so each test opens
// lists and viewer as a user would, inside that window.
class frmMiscl_ReportScreenTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        // The rows are stored before the program starts, so lists and reports have data from the
        // first screen on.
        ReportsFixture::SetUp();
        addStandardRows();
        startProgram();
        ASSERT_TRUE(mainWindow());
        // An assertion that fails inside logIn leaves only logIn; this wrapper makes SetUp stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
        activate(mainWindow());
    }

    void TearDown() override
    {
        // The program ends before the base fixture is torn down, the reverse of SetUp, so its
        // windows don't outlive what that fixture set up.
        endProgram();
        ReportsFixture::TearDown();
    }

    // Objects given to deleteLater() go when an event loop delivers their DeferredDelete event. A
    // test body runs outside such a loop, so the events are delivered by hand here.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    static void pressCtrlP(QWidget* window)
    {
        // The keys go to the focused widget, as from a keyboard; the window gets them only when
        // nothing has the focus.
        QWidget* focus = QApplication::focusWidget();
        QWidget* receiver = focus != nullptr ? focus : window;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_P, Qt::ControlModifier);
        QCoreApplication::sendEvent(receiver, &press);
        QCoreApplication::sendEvent(receiver, &release);
    }

    // Whether a control can be reached: shown and wholly inside the main window (page buttons are
    // disabled where there is no page to go to, and still in reach).
    static bool reachable(const QWidget* control)
    {
        // mapTo() needs the main window to be an ancestor of the control, which holds for the
        // viewer because it is shown inside that window.
        const QWidget& main = *mainWindow();
        const QRect rect(control->mapTo(&main, QPoint(0, 0)), control->size());
        return control->isVisible() && main.rect().contains(rect);
    }
};

TEST_F(frmMiscl_ReportScreenTest, ViewerOpenedFromAListFitsTheScreenWithItsButtonsInReach)
{
    for (const ScreenSize& screen : kCommonScreens) {
        // Without the right window size every position checked below would mean nothing, so a
        // failure here ends the test.
        ASSERT_TRUE(placeWindow(*mainWindow(), maximisedClientArea(screen.size))) << screen.name;
        for (bool companies : {true, false}) {
            Form& list = companies ? static_cast<Form&>(FormRegistry::show<frmMstPerusahaan_View>())
                                   : static_cast<Form&>(FormRegistry::show<frmMstBarang_View>());
            // The two lists share no type that has cmdCust, so the buttons come from the concrete
            // instance, while enabling and unloading go through Form.
            auto& buttons = companies ? FormRegistry::instance<frmMstPerusahaan_View>()->cmdCust
                                      : FormRegistry::instance<frmMstBarang_View>()->cmdCust;
            buttons.at(ListPrint)->click();
            QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
            ASSERT_TRUE(viewer && viewer->isLoaded()) << screen.name;
            ASSERT_GE(viewer->QXViewer91->pageCount(), 1);

            // The controls that stick out are listed by name, so a failure tells which ones to
            // move.
            const QStringList outside = controlsOutside(*mainWindow());
            EXPECT_TRUE(outside.isEmpty())
                << "the viewer at " << screen.name << ":\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
            platform::reportrt::ReportViewer& control = *viewer->QXViewer91;
            for (QWidget* button : std::initializer_list<QWidget*>{
                     viewer->cmdCust, control.cmdFirst, control.cmdPrevious, control.cmdNext, control.cmdLast,
                     control.cboZoom, control.cmdPrint, control.cmdExport})
                EXPECT_TRUE(reachable(button)) << button->metaObject()->className() << " at " << screen.name;
            EXPECT_TRUE(reachable(control.lblPage));
            // The four page buttons are left out: on a report of one page they have nowhere to go
            // and may be disabled.
            for (QWidget* usable :
                 std::initializer_list<QWidget*>{viewer->cmdCust, control.cboZoom, control.cmdPrint, control.cmdExport})
                EXPECT_TRUE(usable->isEnabled()) << usable->metaObject()->className() << " at " << screen.name;

            viewer->cmdCust->click();
            flush();
            EXPECT_TRUE(list.isEnabled());
            // The list is unloaded and its deletion flushed, so the next pass starts from a newly
            // opened list at its own size.
            list.unload();
            flush();
        }
    }
}

TEST_F(frmMiscl_ReportScreenTest, TheListHasTheKeysBackWhenTheViewerCloses)
{
    // Each way closes the same viewer by another route: the button, the key sent to the main
    // window, and the frame around the form.
    const struct {
        const char* name;
        std::function<void(frmMiscl_Report&)> close;
    } ways[] = {
        {"Tutup [Esc]", [](frmMiscl_Report& v) { v.cmdCust->click(); }},
        {"Esc", [](frmMiscl_Report&) { typeKey(mainWindow(), Qt::Key_Escape); }},
        {"close box", [](frmMiscl_Report& v) { v.subWindow()->close(); }},
    };
    for (const auto& way : ways) {
        auto& list = FormRegistry::show<frmMstPerusahaan_View>();
        // Pending show and activation events are handled first; handled later, they could move the
        // focus away from the grid.
        QCoreApplication::processEvents();
        list.Flex->setFocus();
        // Row 1 is the start for the last check: one Down must give row 2.
        list.Flex->setRow(1);
        ASSERT_EQ(QApplication::focusWidget(), list.Flex) << way.name;

        pressCtrlP(mainWindow());
        QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
        ASSERT_TRUE(viewer && viewer->isLoaded()) << way.name;
        EXPECT_FALSE(list.isEnabled());
        EXPECT_TRUE(viewer->isAncestorOf(QApplication::focusWidget())) << way.name << ": the viewer has the keys";

        way.close(*viewer);
        // The deletion is delivered first, which makes the QPointer null, and then the focus and
        // activation events that the closing left behind.
        flush();
        QCoreApplication::processEvents();

        EXPECT_TRUE(viewer.isNull()) << way.name;
        EXPECT_TRUE(list.isEnabled()) << way.name;
        EXPECT_EQ(QApplication::focusWidget(), list.Flex) << way.name << ": the grid has the keys again";
        // A key goes to the list at once: Down moves the grid's row.
        typeKey(mainWindow(), Qt::Key_Down);
        EXPECT_EQ(list.Flex->Row(), 2) << way.name;
        list.unload();
        flush();
    }
}

}  // namespace
}  // namespace vurno::testing
