// Test support for the per-company and per-material report screens.
#include "NameReportScreenChecks.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/reportrt/ReportViewer.h"
#include "vurno/reports/ReportScreen.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QCoreApplication>
#include <QPushButton>

namespace vurno::testing {

using namespace platform::forms;

// Drives a report screen through its own controls and reads back what it shows. A test adds its
// rows, picks a name, sets the period and presses Filter, then prints; printing passes control to
// the viewer and back to the screen. The viewer is found through the form registry and has to be
// read before it is closed.
void NameReportFixture::addNamesInsideNames()
{
    addStandardRows();
    addCompany(4, QStringLiteral("P04"), QStringLiteral("PT Sumber Makmur Abadi"));
    addWeighing({QStringLiteral("00000006"), QDateTime(QDate(2024, 3, 2), QTime(10, 0, 0)), 7000, 2000, 4, 2});
}

QStringList listRows(const DataCombo& combo)
{
    QStringList rows;
    for (int row = 0; row < combo.rowCount(); ++row)
        rows << combo.name(row) + u'|' + combo.code(row);
    return rows;
}

void choose(DataCombo& combo, const QString& name)
{
    for (int row = 0; row < combo.rowCount(); ++row) {
        // The whole name must match, so "PT Sumber Makmur" does not pick "PT Sumber Makmur Abadi".
        // The first match wins, and without one the selection stays as it was.
        if (combo.name(row) == name) {
            combo.setCurrentIndex(row);
            return;
        }
    }
    ADD_FAILURE() << "no row named " << name.toStdString();
}

void filterPeriod(ReportScreen& screen, QDate from, QDate to)
{
    screen.dtPickerFrom->setValue(from);
    screen.dtPickerTo->setValue(to);
    // Goes through the button, so a disabled Filter button does nothing here, just as for the
    // user.
    screen.cmdCust.at(ReportScreen::BtnFilter)->click();
}

Printed printAndClose(ReportScreen& screen)
{
    Printed printed;
    screen.cmdCust.at(ReportScreen::BtnCetak)->click();
    QPointer<frmMiscl_Report> viewer = FormRegistry::instance<frmMiscl_Report>();
    if (viewer.isNull() || !viewer->isLoaded()) {
        ADD_FAILURE() << "no viewer opened";
        // The result is empty here, so a caller comparing records fails as well instead of
        // crashing on a missing viewer.
        return printed;
    }
    EXPECT_EQ(viewer->caller(), &screen);
    EXPECT_FALSE(screen.isVisible()) << "the screen hides while the viewer shows its report";
    // Request and records are copied out now, because the viewer may be gone after its button is
    // clicked.
    printed.request = viewer->request();
    printed.records = columnTexts(viewer->QXViewer91->pageModel(), QStringLiteral("No. Record"));
    viewer->cmdCust->click();
    // No event loop runs between the test's steps, so pending deletions are carried out here,
    // before the screen's state is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isLoaded());
    EXPECT_TRUE(screen.isVisible()) << "the screen is back once the viewer closes";
    EXPECT_TRUE(screen.isEnabled());
    return printed;
}

}  // namespace vurno::testing
