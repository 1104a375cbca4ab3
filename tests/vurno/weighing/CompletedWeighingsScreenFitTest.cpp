// The completed-weighings browser and its editor fit the common office screens inside the main
// window: every control in sight and no caption cut.
#include "ProgramFixture.h"
#include "ScreenFit.h"
#include "WeighingRows.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmUtama.h"
#include "vurno/weighing/frmTra_Edit.h"
#include "vurno/weighing/frmTra_View.h"

#include <QMdiSubWindow>

using namespace vurno;
using namespace vurno::testing;
using platform::forms::FormRegistry;

namespace {

// Opens the browser and then the editor at each common screen size and lists the controls that
// fall outside the main window. The test logs in through the real program and stores one completed
// weighing with long texts and six-digit weights, so that the fields are well filled. The editor
// is opened from the browser's own button, so the browser has to show the row first.
class CompletedWeighingsScreenFitTest : public ProgramFixture {};

TEST_F(CompletedWeighingsScreenFitTest, TheBrowserAndTheEditorFitInsideTheMainWindow)
{
    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    storeCompany(*mdlGlbVar::Conn, 1, QStringLiteral("P01"), QStringLiteral("PT Sumber Makmur Sentosa Abadi Jaya"));
    storeMaterial(*mdlGlbVar::Conn, 1, QStringLiteral("M01"), QStringLiteral("Batu Split 1-2"));
    // The real time is used here, not a fixed clock, so the weighing has left just now.
    const QDateTime now = QDateTime::currentDateTime();
    storeCompleted(*mdlGlbVar::Conn,
                   CompletedRow(QStringLiteral("26000123"), now.addSecs(-3600), now, QStringLiteral("BK-1234-XYZ"))
                       .masters(1, 1)
                       .weights(123456, 23456)
                       .details(QStringLiteral("SJ-2026-000123"), QStringLiteral("ADMIN"), QStringLiteral("ADMIN")));
    frmUtama& main = *mainWindow();
    for (const ScreenSize& screen : kCommonScreens) {
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(placeWindow(main, maximisedClientArea(screen.size)));
        frmTra_View& view = FormRegistry::show<frmTra_View>();
        ASSERT_TRUE(view.subWindow());
        // One heading row plus the one stored weighing; the editor step below relies on row 1
        // being that weighing.
        ASSERT_EQ(view.Flex->Rows(), 2);
        QStringList outside = controlsOutside(main);
        EXPECT_TRUE(outside.isEmpty()) << "browser:\n  " << outside.join(QStringLiteral("\n  ")).toStdString();

        view.Flex->setRow(1);
        view.cmdCust_Click(frmTra_View::BtnEdit);
        QPointer<frmTra_Edit> editor = FormRegistry::instance<frmTra_Edit>();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->subWindow());
        outside = controlsOutside(main);
        EXPECT_TRUE(outside.isEmpty()) << "editor:\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        // The editor closes before the browser that opened it, and both are gone before the next
        // size is placed.
        editor->unload();
        view.unload();
        flush();
    }
}

}  // namespace
