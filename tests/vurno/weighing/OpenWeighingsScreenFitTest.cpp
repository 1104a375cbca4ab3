// The open-weighings browser and its editor fit the common office screens inside the main window:
// every control in sight and no caption cut.
#include "ProgramFixture.h"
#include "ScreenFit.h"
#include "WeighingRows.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmUtama.h"
#include "vurno/weighing/frmTraBelumTimbang2_View.h"
#include "vurno/weighing/frmTraBelumtimbang2_edit.h"

#include <QMdiSubWindow>

using namespace vurno;
using namespace vurno::testing;
using platform::forms::Form;
using platform::forms::FormRegistry;

namespace {

// Opens the open-weighings browser and then its editor in the main window at each common screen
// size, and lists the controls that fall outside. The stored company, material and open weighing
// give both forms real text to show. Within a round the order matters: the window is sized first,
// the browser is measured before the editor covers it, and both are unloaded before the next size.
class OpenWeighingsScreenFitTest : public ProgramFixture {};

TEST_F(OpenWeighingsScreenFitTest, TheBrowserAndTheEditorFitInsideTheMainWindow)
{
    logIn(QStringLiteral("ADMIN"), QStringLiteral("admin"));
    storeCompany(*mdlGlbVar::Conn, 1, QStringLiteral("P01"), QStringLiteral("PT Sumber Makmur Sentosa Abadi Jaya"));
    storeMaterial(*mdlGlbVar::Conn, 1, QStringLiteral("M01"), QStringLiteral("Batu Split 1-2"));
    storeOpen(*mdlGlbVar::Conn, OpenRow(1, QStringLiteral("BK-1234-XYZ"), QDateTime(QDate(2026, 12, 12), QTime(8, 5)))
                                    .weight(123456)
                                    .details(QStringLiteral("SJ-2026-000123"), QStringLiteral("Budi Santoso Wibowo"),
                                             QStringLiteral("ADMIN")));
    // One main window serves the whole loop and is resized in each round, so what one round leaves
    // open would be measured in the next.
    frmUtama& main = *mainWindow();
    for (const ScreenSize& screen : kCommonScreens) {
        SCOPED_TRACE(screen.name);
        ASSERT_TRUE(placeWindow(main, maximisedClientArea(screen.size)));
        frmTraBelumTimbang2_View& view = FormRegistry::show<frmTraBelumTimbang2_View>();
        ASSERT_TRUE(view.subWindow());
        // The names are kept in a list, so a failure prints which controls do not fit.
        QStringList outside = controlsOutside(main);
        EXPECT_TRUE(outside.isEmpty()) << "browser:\n  " << outside.join(QStringLiteral("\n  ")).toStdString();

        // Row 1 is made current before the edit command, which is to open the editor on the stored
        // weighing.
        view.Flex->setRow(1);
        view.cmdCust_Click(platform::forms::ListEdit);
        // A QPointer turns null when its form is destroyed, so it never dangles after the unload
        // below.
        QPointer<frmTraBelumtimbang2_edit> editor = FormRegistry::instance<frmTraBelumtimbang2_edit>();
        ASSERT_TRUE(editor);
        ASSERT_TRUE(editor->subWindow());
        outside = controlsOutside(main);
        EXPECT_TRUE(outside.isEmpty()) << "editor:\n  " << outside.join(QStringLiteral("\n  ")).toStdString();
        editor->unload();
        view.unload();
        flush();
    }
}

}  // namespace
