// The weighing screen tests' fixture.
#include "WeighingScreenFixture.h"

#include "ProgramFixture.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/MsgBox.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/mdlFunction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

namespace vurno::testing {

using namespace platform::forms;

// Starts the program on a fresh database under a fixed clock and drives its weighing screen
// through the real widgets. A local TCP server stands for the indicator, and the settings written
// here lead the screen's link to it, so they must be in place before open() shows the screen.
// Message boxes are scripted through the shared boxes object: a test queues the answers, acts,
// then checks what was shown.
void WeighingScreenFixture::SetUp()
{
    CoreFixture::SetUp();
    openFreshDatabase();
    clock = std::make_unique<platform::vb::ScopedClock>(std::make_shared<platform::vb::FixedClock>(kNow));
    // Port 0 lets the system pick a free port, so serverPort() has a number to store only after
    // this succeeds.
    ASSERT_TRUE(indicator.listen(QHostAddress::LocalHost, 0));
    writeSetting(QStringLiteral("Protokol"), QStringLiteral("TCP"));
    writeSetting(QStringLiteral("IPAddress"), QStringLiteral("127.0.0.1"));
    writeSetting(QStringLiteral("IPPort"), QString::number(indicator.serverPort()));
    mdlGlbVar::HA_TransI = true;
}

void WeighingScreenFixture::TearDown()
{
    // A test that opened the screen from the program's menu, or stopped half-way, still closes
    // the program it started.
    registerScreen(Screen::WeighingEntry, {});
    endProgram();
    CoreFixture::TearDown();
    // The fixed clock goes last, so the program still closes under kNow.
    clock.reset();
}

platform::db::Connection WeighingScreenFixture::otherStation()
{
    return platform::db::Connection::open(mdlGlbVar::DBPath);
}

void WeighingScreenFixture::writeSetting(const QString& key, const QString& value)
{
    // A failed ASSERT ends only this function; the caller runs on.
    ASSERT_TRUE(WriteINI(QStringLiteral("Vurno"), key, value, mdlGlbVar::IniFile)) << key.toStdString();
}

frmTraPenimbangan_Entry& WeighingScreenFixture::open()
{
    boxes->clear();
    boxes->answer(vbOK);
    auto& form = FormRegistry::show<frmTraPenimbangan_Entry>();
    EXPECT_EQ(boxes->shown().size(), 1u) << "the camera notice alone";
    if (!boxes->shown().empty()) {
        EXPECT_EQ(boxes->last().prompt, QStringLiteral("Initializing Image handle failed."));
        EXPECT_EQ(boxes->last().style, vbOKOnly);
        EXPECT_EQ(boxes->last().title, programTitle());
    }
    // Drops the notice, so a test counts only the boxes its own action shows.
    boxes->clear();
    activate(&form);
    return form;
}

frmTraPenimbangan_Entry& WeighingScreenFixture::screen()
{
    QPointer<frmTraPenimbangan_Entry> form = FormRegistry::instance<frmTraPenimbangan_Entry>();
    EXPECT_TRUE(form);
    return *form;
}

void WeighingScreenFixture::closeScreen()
{
    screen().cmdEntry[frmTraPenimbangan_Entry::CloseButton]->click();
    flush();
}

void WeighingScreenFixture::expectBox(int answer, const QString& prompt, const QString& title, int style,
                                      const std::function<void()>& act)
{
    boxes->clear();
    boxes->answer(answer);
    act();
    ASSERT_EQ(boxes->shown().size(), 1u) << prompt.toStdString();
    EXPECT_EQ(boxes->last().prompt, prompt);
    EXPECT_EQ(boxes->last().title, title);
    EXPECT_EQ(boxes->last().style, style);
}

void WeighingScreenFixture::expectNoBox(const std::function<void()>& act)
{
    boxes->clear();
    act();
    // The streamed text is evaluated only when the check fails, so last() is not called on an
    // empty list.
    EXPECT_TRUE(boxes->shown().empty()) << boxes->last().prompt.toStdString();
}

void WeighingScreenFixture::flush()
{
    // processEvents() leaves deferred deletes pending outside an event loop; sending them by type
    // destroys closed windows now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QStringList gridRow(const FlexGrid& grid, int row)
{
    QStringList texts;
    for (int col = 0; col < grid.Cols(); ++col)
        texts << grid.TextMatrix(row, col);
    return texts;
}

void doubleClickRow(FlexGrid& grid, int row)
{
    const QModelIndex index = grid.cellIndex(row, 0);
    // Scrolling comes first, because visualRect() of a row outside the viewport would give a point
    // the click cannot hit.
    grid.scrollTo(index);
    const QPoint at = grid.visualRect(index).center();
    const QPoint global = grid.viewport()->mapToGlobal(at);
    const auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, global, Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(grid.viewport(), &event);
    };
    // The order Qt itself delivers for a double click. The second argument is the button state
    // after the event, hence NoButton on each release.
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
}

}  // namespace vurno::testing
