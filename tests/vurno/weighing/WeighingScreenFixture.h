// Test support for the weighing screen: a fresh database with masters, a fixed clock, an
// indicator link set to a local TCP port, and the screen opened (its camera notice answered).
#pragma once

#include "CoreFixture.h"
#include "WeighingRows.h"
#include "platform/vb/Clock.h"
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include <QDateTime>
#include "WidgetInput.h"

#include <QStringList>
#include <QTcpServer>
#include <memory>

class QWidget;

namespace platform::forms {
class FlexGrid;
}

namespace vurno::testing {

// The fixed "now" of the screen tests.
inline const QDateTime kNow(QDate(2026, 3, 15), QTime(10, 30, 0));

class WeighingScreenFixture : public CoreFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::db::Connection& conn() { return *mdlGlbVar::Conn; }
    // Another station's connection to the same file.
    platform::db::Connection otherStation();
    // Keys of section [Vurno] of the settings file.
    void writeSetting(const QString& key, const QString& value);

    // Opens the screen (answering its camera notice) and makes it the active window.
    frmTraPenimbangan_Entry& open();
    frmTraPenimbangan_Entry& screen();
    // Closes the screen with its "Tutup" button and lets Qt destroy it.
    void closeScreen();

    // A box planned for: answered, then checked to be the only one shown.
    void expectBox(int answer, const QString& prompt, const QString& title, int style,
                   const std::function<void()>& act);
    void expectNoBox(const std::function<void()>& act);

    static void flush();

    std::unique_ptr<platform::vb::ScopedClock> clock;
    QTcpServer indicator;  // accepts the link's connection and says nothing
};

// Row `row` of the grid, every column.
QStringList gridRow(const platform::forms::FlexGrid& grid, int row);
// A double click with the left button on the grid's data row.
void doubleClickRow(platform::forms::FlexGrid& grid, int row);

}  // namespace vurno::testing
