// Test support for the per-company and per-material report screens: the standard rows with a
// company whose name lies inside another's, what a screen lists, and a print read back from the
// viewer that the screen hands itself over to.
#pragma once

#include "ReportsFixture.h"
#include "platform/vb/Clock.h"
#include "vurno/reports/ReportRequest.h"

#include <QDate>
#include <QStringList>

namespace platform::forms {
class DataCombo;
class FlexGrid;
}  // namespace platform::forms

namespace vurno {
class ReportScreen;
}

namespace vurno::testing {

// Today is 6 March 2024, so a screen opens on 5 February to 6 March 2024.
class NameReportFixture : public ReportsFixture {
protected:
    // The standard rows, and "PT Sumber Makmur Abadi" (P04), whose name holds that of
    // "PT Sumber Makmur", with weighing 00000006 of 2 March 2024 (7,000 - 2,000 kg, "Kedelai").
    void addNamesInsideNames();

    platform::vb::ScopedClock clock{
        std::make_shared<platform::vb::FixedClock>(QDateTime(QDate(2024, 3, 6), QTime(12, 0, 0)))};
};

// Every row of a name list as "name|code".
QStringList listRows(const platform::forms::DataCombo& combo);

// Chooses the row of that name, as the user does from the drop-down list; fails the test when
// there is none.
void choose(platform::forms::DataCombo& combo, const QString& name);

// Sets the period and presses "Filter".
void filterPeriod(ReportScreen& screen, QDate from, QDate to);

// What one print gave: the viewer's request and the record numbers of the printed report.
struct Printed {
    ReportRequest request;
    QStringList records;
};

// Presses "Cetak [^P]", reads the viewer, closes it and checks that the screen is back, shown and
// enabled. A test failure when no viewer opened.
Printed printAndClose(ReportScreen& screen);

}  // namespace vurno::testing
