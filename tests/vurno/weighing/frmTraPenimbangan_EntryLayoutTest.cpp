// The weighing screen as the operator meets it: nothing on it moves while the indicator link goes
// down, blinks and comes back; it fits the main window of the station's screens; it opens with
// the focus in the plate's first segment; the plate boxes show every character they can hold.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "Printers.h"
#include "WaitFor.h"
#include "WeighingScreenFixture.h"
#include "platform/comm/TcpClientControl.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/MsgBox.h"
#include "vurno/core/Program.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmUtama.h"
#include "vurno/weighing/IndicatorLink.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTcpSocket>
#include <map>
#include <sstream>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::activate;
using testing::waitFor;
using WeighScreen = frmTraPenimbangan_Entry;

std::string text(const QRect& rect)
{
    std::ostringstream out;
    out << rect.x() << ',' << rect.y() << ' ' << rect.width() << 'x' << rect.height();
    return out.str();
}

// Where every control of the screen sits, in the screen's own coordinates, hidden ones included.
using Geometry = std::map<const QWidget*, QRect>;

Geometry geometryOf(const QWidget& form)
{
    Geometry places;
    for (const QWidget* child : form.findChildren<QWidget*>())
        places[child] = QRect(child->mapTo(&form, QPoint(0, 0)), child->size());
    return places;
}

// The controls that moved or changed size, named so that a failure says which.
std::string moved(const Geometry& before, const Geometry& after)
{
    std::ostringstream out;
    for (const auto& [widget, rect] : before) {
        const auto now = after.find(widget);
        if (now == after.end() || now->second == rect)
            continue;
        out << widget->metaObject()->className() << " '" << widget->objectName().toStdString() << "' "
            << (qobject_cast<const QLabel*>(widget) ? qobject_cast<const QLabel*>(widget)->text().toStdString()
                                                    : std::string())
            << ": " << text(rect) << " -> " << text(now->second) << '\n';
    }
    if (before.size() != after.size())
        out << "controls: " << before.size() << " -> " << after.size() << '\n';
    return out.str();
}

// Lets the layouts act on what changed, as the event loop would before painting.
void settle(QWidget& window)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (QLayout* layout = window.layout())
        layout->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Whether the box shows its whole text: with the cursor at the end (so the end is in view), the
// first character is still at the box's left edge.
bool showsWholeText(QLineEdit& box)
{
    box.setCursorPosition(static_cast<int>(box.text().size()));
    const QRect inside = box.contentsRect();
    const QRect end = box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return inside.contains(end.topRight()) && box.cursorPositionAt(QPoint(inside.left() + 3, inside.center().y())) == 0;
}

class WeighingScreenLayoutTest : public testing::WeighingScreenFixture {
protected:
    // The server's end of the screen's indicator link.
    QTcpSocket* accept(WeighScreen& form)
    {
        if (!waitFor([&] { return indicator.hasPendingConnections(); }))
            return nullptr;
        QTcpSocket* socket = indicator.nextPendingConnection();
        waitFor([&] { return form.link().tcpClient->state() == platform::comm::TcpClientControl::State::Connected; });
        return socket;
    }

    static void send(QTcpSocket* socket, const QByteArray& bytes)
    {
        socket->write(bytes);
        socket->flush();
    }
};

TEST_F(WeighingScreenLayoutTest, NothingMovesWhenTheLinkGoesDownBlinksOrComesBack)
{
    WeighScreen& form = open();
    QPointer<QTcpSocket> scale = accept(form);
    ASSERT_TRUE(scale);
    send(scale, "ST,GS,+ 000012340kg\r\n");
    ASSERT_TRUE(waitFor([&] { return form.link().reading().connected; }));
    settle(form);
    ASSERT_TRUE(form.fraComError->isHidden());
    const Geometry up = geometryOf(form);
    const QRect weighButton = up.at(form.cmdEntry[WeighScreen::WeighButton]);

    scale->disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return !form.link().reading().connected; }));
    settle(form);
    ASSERT_TRUE(form.fraComError->isVisible());
    ASSERT_EQ(form.lblBeratTim->text(), QStringLiteral("- - - - -"));
    EXPECT_EQ(moved(up, geometryOf(form)), "") << "link down";

    ASSERT_TRUE(form.link().tmrComError->running());
    for (int phase = 1; phase <= 2; ++phase) {
        SCOPED_TRACE(phase);
        const bool wasShown = form.lblComError->isVisible();
        form.link().tmrComError->tick();
        settle(form);
        ASSERT_NE(form.lblComError->isVisible(), wasShown) << "the label blinks";
        EXPECT_EQ(moved(up, geometryOf(form)), "") << "blink";
    }

    form.link().tmrReconnect->tick();
    QPointer<QTcpSocket> again = accept(form);
    ASSERT_TRUE(again);
    // The widest weight the indicator can send, unstable.
    send(again, "US,GS,+ 999999999kg\r\n");
    ASSERT_TRUE(waitFor([&] { return form.link().reading().connected; }));
    settle(form);
    ASSERT_TRUE(form.fraComError->isHidden());
    ASSERT_EQ(form.lblBeratTim->text(), QStringLiteral("999,999,999"));
    EXPECT_EQ(moved(up, geometryOf(form)), "") << "link back";

    // A click where "Timbang" was still lands on it.
    EXPECT_EQ(form.childAt(weighButton.center()), form.cmdEntry[WeighScreen::WeighButton]);
}

TEST_F(WeighingScreenLayoutTest, NothingMovesWhenAPlateIsLookedUpOrCleared)
{
    WeighScreen& form = open();
    settle(form);
    const Geometry ready = geometryOf(form);

    form.TxtNopol[1]->setText(QStringLiteral("BK"));
    form.TxtNopol[2]->setText(QStringLiteral("1234"));
    form.TxtNopol[3]->setText(QStringLiteral("XYZ"));
    form.TxtNopol[3]->setFocus();
    expectNoBox([&] { testing::typeKey(&form, Qt::Key_Return); });
    settle(form);
    ASSERT_TRUE(form.TxtNopol[0]->isVisible());
    ASSERT_EQ(form.lblSequence->text(), QStringLiteral("Penimbangan Pertama"));
    EXPECT_EQ(moved(ready, geometryOf(form)), "") << "after the lookup";

    form.lblTglJam.at(1)->setText(QStringLiteral("28/12/2026 23:59:59"));
    form.lblBerat1->setText(QStringLiteral("999,999,999"));
    form.lblNoRec->setText(QStringLiteral("26999999"));
    settle(form);
    EXPECT_EQ(moved(ready, geometryOf(form)), "") << "with the widest values";

    form.cmdEntry[WeighScreen::CancelButton]->click();
    settle(form);
    ASSERT_TRUE(form.TxtNopol[0]->isHidden());
    EXPECT_EQ(moved(ready, geometryOf(form)), "") << "after clearing";
}

TEST_F(WeighingScreenLayoutTest, OpensWithTheFocusInTheFirstPlateSegment)
{
    WeighScreen& form = open();
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[1]);
    EXPECT_EQ(form.TxtNopol[1]->palette().color(QPalette::Base), FocusTextColour) << "and shows it";
    testing::typeKey(&form, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(form.TxtNopol[1]->text(), QStringLiteral("B")) << "the operator types the plate at once";
}

TEST_F(WeighingScreenLayoutTest, PlateBoxesShowEveryCharacterTheyCanHold)
{
    WeighScreen& form = open();
    settle(form);
    // Realistic plates and the widest the segments allow.
    const struct {
        const char* first;
        const char* second;
        const char* third;
        const char* plate;
    } cases[] = {
        {"B", "1234", "XY", "B-1234-XY"},
        {"BK", "8888", "WWW", "BK-8888-WWW"},
        {"WWWWWW", "MMMMMM", "WWWWWW", "WWWWWW-MMMMMM-WWWWWW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plate);
        form.cmdEntry[WeighScreen::CancelButton]->click();
        form.TxtNopol[1]->setText(c.first);
        form.TxtNopol[2]->setText(c.second);
        form.TxtNopol[3]->setText(c.third);
        form.TxtNopol[3]->setFocus();
        expectNoBox([&] { testing::typeKey(&form, Qt::Key_Return); });
        settle(form);
        ASSERT_EQ(form.TxtNopol[0]->text(), QString::fromLatin1(c.plate));
        EXPECT_TRUE(form.TxtNopol[0]->isVisible());
        EXPECT_TRUE(showsWholeText(*form.TxtNopol[0])) << "width " << form.TxtNopol[0]->width();
        for (int i = 1; i <= 3; ++i)
            EXPECT_TRUE(showsWholeText(*form.TxtNopol[i])) << i;
    }

    // Every character a plate may hold, six to a segment and twenty to the whole plate.
    const QString allowed = QStringLiteral("0123456789- ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (const QChar c : allowed) {
        SCOPED_TRACE(QString(c).toStdString());
        form.TxtNopol[0]->setText(QString(20, c));
        EXPECT_TRUE(showsWholeText(*form.TxtNopol[0]));
        form.TxtNopol[1]->setText(QString(6, c));
        EXPECT_TRUE(showsWholeText(*form.TxtNopol[1]));
    }
}

// ---- inside the main window ----

// The station's screens, less what the desktop takes around the maximised main window: a panel or
// task bar and the main window's title bar. The main window's own menu bar and status bar (and
// whatever else it shows around its MDI area) are measured on the real window. A desktop may
// also set a larger font than the usual 9 points.
struct StationScreen {
    QSize size;
    double fontPoints;
};
constexpr int kDesktopPanel = 48;
constexpr int kTitleBar = 32;

// The program started as the operator starts it, the weighing screen opened from its menu.
class InTheMainWindowTest : public testing::WeighingScreenFixture {
protected:
    frmUtama& startMainWindow()
    {
        startProgram();
        EXPECT_TRUE(mainWindow());
        return *mainWindow();
    }

    QPointer<WeighScreen> openFromTheMenu(frmUtama& main)
    {
        mdlGlbVar::HA_TransI = true;
        registerScreen(Screen::WeighingEntry, showScreen<frmTraPenimbangan_Entry>);
        boxes->answer(vbOK);  // the camera notice
        main.mnuTransPenimbangan_Click();
        return FormRegistry::instance<WeighScreen>();
    }
};

TEST_F(InTheMainWindowTest, OpensWithTheFocusInTheFirstPlateSegment)
{
    frmUtama& main = startMainWindow();
    activate(&main);
    QPointer<WeighScreen> form = openFromTheMenu(main);
    ASSERT_TRUE(form);
    EXPECT_EQ(QApplication::focusWidget(), form->TxtNopol[1]);
    EXPECT_EQ(form->TxtNopol[1]->palette().color(QPalette::Base), FocusTextColour) << "and shows it";
    testing::typeKey(form, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(form->TxtNopol[1]->text(), QStringLiteral("B"));
}

class WeighingScreenFitTest : public InTheMainWindowTest, public ::testing::WithParamInterface<StationScreen> {
protected:
    void SetUp() override
    {
        InTheMainWindowTest::SetUp();
        QFont font = usualFont;
        font.setPointSizeF(GetParam().fontPoints);
        QApplication::setFont(font);
    }

    void TearDown() override
    {
        InTheMainWindowTest::TearDown();
        QApplication::setFont(usualFont);
    }

    const QFont usualFont = QApplication::font();
};

TEST_P(WeighingScreenFitTest, FitsTheMainWindowAndEveryControlIsInView)
{
    const StationScreen& station = GetParam();
    frmUtama& main = startMainWindow();
    main.showNormal();
    const QSize client(station.size.width(), station.size.height() - kDesktopPanel - kTitleBar);
    main.resize(client);
    settle(main);

    // What of the MDI area is on the screen (a main window wider or taller than the screen would be
    // cut by the screen's edge).
    QWidget* viewport = main.mdiArea()->viewport();
    const QRect area = QRect(viewport->mapTo(&main, QPoint(0, 0)), viewport->size()) & QRect(QPoint(0, 0), client);
    ASSERT_GT(area.height(), 400) << "the main window leaves room for screens";

    QPointer<WeighScreen> form = openFromTheMenu(main);
    ASSERT_TRUE(form);
    QMdiSubWindow* sub = form->subWindow();
    ASSERT_TRUE(sub);
    settle(*sub);

    const QRect frame(sub->mapTo(&main, QPoint(0, 0)), sub->size());
    EXPECT_TRUE(area.contains(frame)) << "area " << text(area) << ", window " << text(frame);
    EXPECT_GE(form->width(), form->minimumSizeHint().width());
    EXPECT_GE(form->height(), form->minimumSizeHint().height());

    int checked = 0;
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (!control->isVisibleTo(form) || control->isWindow())
            continue;
        const QRect place(control->mapTo(&main, QPoint(0, 0)), control->size());
        EXPECT_TRUE(area.contains(place)) << control->metaObject()->className() << " at " << text(place);
        ++checked;
    }
    EXPECT_GT(checked, 40);
    for (QPushButton* button : form->cmdEntry) {
        const QRect place(button->mapTo(&main, QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(place)) << button->text().toStdString() << " at " << text(place);
    }
}

INSTANTIATE_TEST_SUITE_P(StationScreens, WeighingScreenFitTest,
                         ::testing::Values(StationScreen{QSize(1280, 800), 9}, StationScreen{QSize(1366, 768), 9},
                                           StationScreen{QSize(1280, 800), 10}, StationScreen{QSize(1366, 768), 10}),
                         [](const ::testing::TestParamInfo<StationScreen>& info) {
                             const StationScreen& screen = info.param;
                             return QStringLiteral("Screen%1x%2Font%3pt")
                                 .arg(screen.size.width())
                                 .arg(screen.size.height())
                                 .arg(screen.fontPoints)
                                 .toStdString();
                         });

}  // namespace
}  // namespace vurno
