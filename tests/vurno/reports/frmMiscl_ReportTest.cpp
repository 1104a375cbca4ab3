// The report viewer screen: the master lists' print buttons and the report screens open it, it
// shows the report their request names, and the screen that asked comes back (enabled and shown)
// however the viewer closes, when a second request replaces the first, and when the report
// cannot be shown at all.
#include "ReportsFixture.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/reportrt/ReportViewer.h"
#include "vurno/core/ScreenRegistry.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/reports/ReportCaller.h"
#include "vurno/reports/ReportFolder.h"
#include "vurno/reports/frmMiscl_Report.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <functional>

namespace vurno::testing {
namespace {

using namespace platform::forms;
using platform::reportrt::PageModel;

// A report screen as those of the report menu behave: it hands the viewer its pickers and combo
// boxes, and hides itself when it prints. Two kinds, so that two can be open at once.
template <int N>
class ReportScreen : public Form, public ReportCaller {
public:
    // The period is 1 to 6 March 2024 and the combo boxes are empty unless a test sets them. A
    // test changes this before print(), since the viewer asks for it while opening.
    ReportRequestInput input{QDate(2024, 3, 1), QDate(2024, 3, 6)};

    ReportRequestInput reportRequestInput() const override { return input; }

    void print(const QString& reportName)
    {
        // The name is set before the viewer opens, because the viewer takes the report to show
        // from this global as it loads.
        mdlGlbVar::ReportName = reportName;
        hide();
        // Passing this makes the screen the viewer's caller: the viewer reads its input through
        // reportRequestInput() and brings it back on closing.
        openScreen(Screen::ReportViewer, this);
    }
};

// The fixture opens screens straight through the registry without starting the program, and the
// helpers below look up the viewer and judge its state.
class frmMiscl_ReportTest : public ReportsFixture {
protected:
    void SetUp() override
    {
        ReportsFixture::SetUp();
        addStandardRows();
    }

    // The pointer turns null when the viewer is deleted, so a test can keep it past the closing
    // and still ask isOpen() about it.
    static QPointer<frmMiscl_Report> viewer() { return FormRegistry::instance<frmMiscl_Report>(); }
    // A closed viewer may still exist until its deferred deletion or may already be gone; both
    // count as not open, and the null test has to come first.
    static bool isOpen(const QPointer<frmMiscl_Report>& v) { return !v.isNull() && v->isLoaded(); }
    // The reference points into the viewer's own control, so it is good only while that viewer
    // lives; check isOpen() before calling this.
    static const PageModel& shown(const QPointer<frmMiscl_Report>& v) { return v->QXViewer91->pageModel(); }
    // Delivers pending deleteLater() deletions, which a test body outside an event loop wouldn't
    // otherwise get.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    template <int N>
    ReportScreen<N>& openScreen()
    {
        // The registry finds a screen by its type, so each N stands for a screen of its own. The
        // result refers to the registered screen, which the test may still unload.
        auto& screen = FormRegistry::show<ReportScreen<N>>();
        activate(&screen);
        return screen;
    }

    // The caller is back: loaded, enabled and on screen.
    static void expectBack(const Form& caller, const char* how)
    {
        // All three are checked because the viewer disables its caller, while a report screen also
        // hides itself; a caller that is enabled but still hidden would be lost to the user.
        EXPECT_TRUE(caller.isLoaded()) << how;
        EXPECT_TRUE(caller.isEnabled()) << how;
        EXPECT_TRUE(caller.isVisible()) << how;
    }
};

// The base stays the same for both kinds, but the typed tests are templates, which is why they
// reach the fixture's members through this->.
template <class Kind>
class MasterListPrintTest : public frmMiscl_ReportTest {
};

// The kind holds what differs between the two lists: the view's type, the expected report name and
// caption, a search text and the codes. The test itself is written once.
struct CompaniesKind {
    using View = frmMstPerusahaan_View;
    static QString reportName() { return QStringLiteral("Laporan Perusahaan"); }
    static QString caption() { return QStringLiteral("::  Laporan Data Perusahaan :: "); }
    // The search text matches a single company, so the filtered grid differs clearly from the
    // report's four rows.
    static QString filter() { return QStringLiteral("Tani"); }
    // Every company of addStandardRows() and one without a name, by the codes the report shows.
    static QStringList codes() { return {"P09", "P02", "P03", "P01"}; }
};

// The same set of facts for the materials list, whose report has three rows.
struct MaterialsKind {
    using View = frmMstBarang_View;
    static QString reportName() { return QStringLiteral("Laporan Barang"); }
    static QString caption() { return QStringLiteral("::  Laporan Data Material :: "); }
    static QString filter() { return QStringLiteral("Jag"); }
    // M09 is the nameless material that the test adds; it stands first, before the two standard
    // ones.
    static QStringList codes() { return {"M09", "M01", "M02"}; }
};

using Kinds = ::testing::Types<CompaniesKind, MaterialsKind>;
TYPED_TEST_SUITE(MasterListPrintTest, Kinds);

TYPED_TEST(MasterListPrintTest, PrintShowsEveryRowAndGivesTheListBackHoweverTheViewerCloses)
{
    // The nameless rows are added before the list opens. A report that dropped rows without a name
    // would miss P09 or M09 in the codes compared below.
    this->addCompany(9, "P09", QString());
    this->addMaterial(9, "M09", QString());
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton ? "closed by its button" : "closed by its close box");
        auto& list = FormRegistry::show<typename TypeParam::View>();
        activate(&list);
        // The filter is typed and searched before printing, so that the list shows less than the
        // report must show.
        list.cbocust->setEditText(TypeParam::filter());
        list.cmdCust.at(ListSearch)->click();
        // Rows() counts the heading row too, so 2 means one row of data. If the filter hadn't
        // worked, the later check that the report ignores it would prove nothing.
        ASSERT_EQ(list.Flex->Rows(), 2) << "the list shows one row";

        list.cmdCust.at(ListPrint)->click();

        auto v = this->viewer();
        ASSERT_TRUE(this->isOpen(v));
        EXPECT_EQ(v->caption(), TypeParam::caption());
        EXPECT_EQ(v->request().reportName, TypeParam::reportName());
        // The viewer must know this very list as its caller, since that is the form it enables
        // again on closing.
        EXPECT_EQ(v->caller(), &list);
        EXPECT_EQ(columnTexts(this->shown(v), "Kode"), TypeParam::codes())
            << "every row, the one without a name too, whatever the list shows";
        // A list stays visible behind the viewer and is merely disabled, unlike a report screen,
        // which hides itself.
        EXPECT_FALSE(list.isEnabled());
        EXPECT_TRUE(list.isVisible());

        if (byButton)
            v->cmdCust->click();
        else
            v->close();
        // No flush is needed here: isOpen() is already false once the viewer is unloaded, even if
        // its deletion is still pending.
        EXPECT_FALSE(this->isOpen(v));
        this->expectBack(list, "after the viewer");
        // Still 2 rows and the same search text: the list that comes back is as the user left it,
        // not loaded again with every row.
        EXPECT_EQ(list.Flex->Rows(), 2) << "the list is not refilled";
        EXPECT_EQ(list.cbocust->currentText(), TypeParam::filter());
        list.unload();
        // The old list and viewer are deleted before the second pass, so it doesn't meet leftovers
        // of the first.
        this->flush();
    }
    EXPECT_TRUE(this->boxes->shown().empty());
}

TEST_F(frmMiscl_ReportTest, AReportScreenHidesWhileItsReportIsShownAndComesBackAfter)
{
    auto& screen = openScreen<1>();
    // Set before print(), because the viewer reads the input while it opens; a later change
    // wouldn't reach the report.
    screen.input.cboBrg = QStringLiteral("Jagung");
    screen.print(kLaporanHarianMaterial);

    auto v = viewer();
    ASSERT_TRUE(isOpen(v));
    EXPECT_FALSE(screen.isVisible());
    // Hiding is the screen's own doing in print(); the disabling comes from the viewer, so both
    // have to be undone when it closes.
    EXPECT_FALSE(screen.isEnabled());
    EXPECT_EQ(v->caption(), "::  Laporan Transaksi Per Material :: ");
    EXPECT_TRUE(v->isVisible());
    const PageModel& model = shown(v);
    // The material narrows the weighings of 1 to 6 March to two, and the order in which they are
    // printed is checked as well.
    EXPECT_EQ(columnTexts(model, "No. Record"), (QStringList{"00000003", "00000001"}));
    EXPECT_NE(findText(model, "Laporan Penimbangan Material : Jagung"), nullptr);
    // The dates of the input, 2024-03-01 and 2024-03-06, appear in words with Indonesian month
    // names and two-digit days.
    EXPECT_NE(findText(model, "Periode : 01 Maret 2024 Sampai Dengan 06 Maret 2024"), nullptr);
    EXPECT_NE(findText(model, kCompanyName), nullptr);
    EXPECT_EQ(mdlGlbVar::ReportDoc, nullptr) << "the run time's slots are released after loading";
    EXPECT_EQ(mdlGlbVar::OrvexApp, nullptr);
    EXPECT_NE(v->QXViewer91->report(), nullptr) << "the viewer control keeps the report";

    v->close();
    expectBack(screen, "after the close box");
    // The material is still chosen, so the screen that comes back is the same one with its input,
    // not a fresh one.
    EXPECT_EQ(screen.input.cboBrg, "Jagung");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmMiscl_ReportTest, EscClosesTheViewer)
{
    auto& screen = openScreen<1>();
    screen.print(kLaporanHarian);
    auto v = viewer();
    ASSERT_TRUE(isOpen(v));
    EXPECT_EQ(v->cmdCust->text(), "Tutup [Esc]");
    // The viewer is made the active window first, so that the key meets the state it would have
    // under a user's hands.
    activate(v);
    typeKey(v, Qt::Key_Escape);
    EXPECT_FALSE(isOpen(v));
    expectBack(screen, "after Esc");
}

TEST_F(frmMiscl_ReportTest, ASecondRequestShowsItsReportAndGivesTheFirstCallerBack)
{
    auto& list = FormRegistry::show<frmMstBarang_View>();
    activate(&list);
    list.cmdCust.at(ListPrint)->click();
    // This keeps hold of the first viewer, because viewer() will return the second one after the
    // next request.
    const QPointer<frmMiscl_Report> first = viewer();
    ASSERT_TRUE(isOpen(first));
    EXPECT_FALSE(list.isEnabled());

    // Another report screen, opened from the menu meanwhile, prints.
    auto& screen = openScreen<1>();
    // The second request comes while the first viewer is still open, so the first one has to close
    // and release the list before the new caller is taken on.
    screen.print(kLaporanHarian);

    auto second = viewer();
    ASSERT_TRUE(isOpen(second));
    // With the second open and the first not, the two can't be the same object: the first viewer
    // was closed, not filled again with another report.
    EXPECT_FALSE(isOpen(first));
    expectBack(list, "the first caller, once the second asked");
    // The caller must have changed with the report; otherwise closing would bring back the list
    // and leave this screen hidden.
    EXPECT_EQ(second->caller(), &screen);
    EXPECT_EQ(second->caption(), "::  Laporan Transaksi Harian :: ");
    EXPECT_NE(findText(shown(second), "Laporan Harian"), nullptr);
    // The new caller is disabled in its turn, although the replacement has just enabled the list.
    EXPECT_FALSE(screen.isEnabled());

    // And a third, from a screen that is still waiting on nothing.
    auto& other = openScreen<2>();
    // Kind 2 is a separate entry in the registry, so this screen can print while the screen of
    // kind 1 still waits for its viewer.
    other.print(kLaporanKoreksi);
    auto third = viewer();
    ASSERT_TRUE(isOpen(third));
    expectBack(screen, "the second caller, once the third asked");
    EXPECT_EQ(third->caption(), "::  Laporan Koreksi Transaksi :: ");

    // Closing the last viewer concerns its own caller; the two earlier callers were given back at
    // the replacements and must stay as they are.
    third->cmdCust->click();
    expectBack(other, "the third caller");
    expectBack(screen, "the second caller stays back");
    expectBack(list, "the first caller stays back");

    // The list waits on its own windows as before: nothing of the viewer's turn is left on it.
    list.cmdCust.at(ListPrint)->click();
    ASSERT_TRUE(isOpen(viewer()));
    viewer()->cmdCust->click();
    expectBack(list, "after printing again");
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(frmMiscl_ReportTest, AReportThatCannotBeShownIsReportedAndTheCallerComesBack)
{
    // The folder is removed with this object at the end of the test, so it has to be declared here
    // and not inside a case.
    QTemporaryDir elsewhere;
    const QString elsewhereDir = elsewhere.path();
    // Opening for writing cuts the file to nothing, so each case replaces the report of the case
    // before. A failed assertion leaves just this lambda, not the test.
    const auto writeDaily = [&](const QByteArray& text) {
        QFile file(elsewhereDir + "/rpt_harian.rpt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    // Each case prepares its failure in arrange, names the report to print and gives a piece of
    // text that the message must contain.
    const struct {
        const char* what;
        std::function<void()> arrange;
        QString reportName;
        QString inMessage;
    } cases[] = {
        {"a missing report file", [&] { setReportFolderForTests(elsewhereDir + "/nothing-here"); }, kLaporanHarian,
         "rpt_harian.rpt"},
        {"a file that is no report",
         [&] {
             // The second line is neither a section nor a known setting, so reading stops there
             // and the message speaks of a line.
             writeDaily("[report]\nthis is = not a report\n");
             setReportFolderForTests(elsewhereDir);
         },
         kLaporanHarian, "line"},
        {"a selection on a field the file lacks",
         [&] {
             // This file can be read, but it has a single column, NoRecord. The daily report
             // selects by date out, so the failure comes later, at the selection, and the message
             // names the missing field TglKeluar.
             writeDaily(
                 "[report]\nparameters = 1-6\n[query]\nSELECT NoRecord AS \"TblTrans_Penimbangan2.NoRecord\" "
                 "FROM TblTrans_Penimbangan2\n[columns]\ncolumn = TblTrans_Penimbangan2.NoRecord; width=20\n");
             setReportFolderForTests(elsewhereDir);
         },
         kLaporanHarian, "TglKeluar"},
        {"a name that is no report", [] {}, QStringLiteral("Laporan Bulanan"), "Laporan Bulanan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is changed before the screen prints, since the report file is looked for
        // during print().
        c.arrange();
        // Boxes of earlier cases are forgotten, so the count of one below belongs to this case
        // alone. The answer is queued beforehand because the box appears inside print().
        boxes->clear();
        boxes->answer(vbOK);
        auto& screen = openScreen<1>();
        screen.print(c.reportName);

        // Exactly one box: the failure is neither silent nor reported a second time on the way
        // back to the caller.
        ASSERT_EQ(boxes->shown().size(), 1u);
        EXPECT_EQ(boxes->last().title, "Pesan");
        EXPECT_EQ(boxes->last().style, vbCritical);
        EXPECT_TRUE(boxes->last().prompt.contains(c.inMessage)) << boxes->last().prompt.toStdString();
        EXPECT_FALSE(isOpen(viewer()));
        // The screen hid itself before the viewer failed, so the failing path has to show and
        // enable it just as a normal closing does.
        expectBack(screen, c.what);
        EXPECT_EQ(mdlGlbVar::ReportDoc, nullptr);
        EXPECT_EQ(mdlGlbVar::OrvexApp, nullptr);
        // The screen is unloaded so the next case opens a new one instead of finding this one.
        screen.unload();
        flush();
        // The real folder is put back after each case. The last case relies on this: it arranges
        // nothing, so its failure comes from the unknown name alone.
        setReportFolderForTests(QStringLiteral(VURNO_REPORT_DIR));
    }

    // The list that asked is never left disabled either.
    setReportFolderForTests(elsewhereDir + "/nothing-here");
    boxes->answer(vbOK);
    auto& list = FormRegistry::show<frmMstPerusahaan_View>();
    activate(&list);
    list.cmdCust.at(ListPrint)->click();
    EXPECT_EQ(boxes->last().title, "Pesan");
    EXPECT_FALSE(isOpen(viewer()));
    expectBack(list, "the list");
}

TEST_F(frmMiscl_ReportTest, ASelectionOfNoRowsIsShownWithItsHeadingsAndZeroTotals)
{
    auto& screen = openScreen<1>();
    // January 2023 holds no weighing of this company, so the selection is valid but empty.
    screen.input = {QDate(2023, 1, 1), QDate(2023, 1, 31), QStringLiteral("PT Sumber Makmur")};
    screen.print(kLaporanHarianPerusahaan);

    auto v = viewer();
    ASSERT_TRUE(isOpen(v));
    EXPECT_TRUE(boxes->shown().empty()) << "no rows is no failure";
    const PageModel& model = shown(v);
    // An empty result still makes a page model, marked by noRows, with headings, a total of 0 and
    // the request's text.
    EXPECT_TRUE(model.noRows);
    EXPECT_NE(findText(model, "No. Record"), nullptr);
    EXPECT_NE(findText(model, "Netto"), nullptr);
    EXPECT_NE(findText(model, "Total Penimbangan : 0"), nullptr);
    EXPECT_NE(findText(model, "Laporan Penimbangan Per Perusahaan : PT Sumber Makmur"), nullptr);
    // Zero rows still give one page, so the viewer has something to show.
    EXPECT_EQ(v->QXViewer91->pageCount(), 1);
}

TEST_F(frmMiscl_ReportTest, TheViewerFillsTheWindowAboveTheCloseButton)
{
    auto& screen = openScreen<1>();
    screen.print(kLaporanBelumTimbang2);
    auto v = viewer();
    ASSERT_TRUE(isOpen(v));
    // Two sizes show that the layout follows the window. At 640 by 400 the viewer must be 640 wide
    // and the button's right edge at 620 or beyond.
    for (const QSize size : {QSize(900, 600), QSize(640, 400)}) {
        v->resize(size);
        const QRect viewerArea = v->QXViewer91->geometry();
        EXPECT_EQ(viewerArea.topLeft(), QPoint(0, 0));
        EXPECT_EQ(viewerArea.width(), size.width());
        // The viewer must end at or above the button's top edge, or it would cover the button.
        EXPECT_LE(viewerArea.bottom(), v->cmdCust->geometry().top());
        EXPECT_LE(v->cmdCust->geometry().bottom(), size.height());
        EXPECT_GE(v->cmdCust->geometry().right(), size.width() - 20) << "the button stands on the right";
    }
}

TEST_F(frmMiscl_ReportTest, InTheMainWindowTheViewerTakesTheWholeWorkArea)
{
    QMdiArea area;
    area.resize(1000, 700);
    area.show();
    // The area is registered before any form is shown, so that the forms get sub-windows in it. It
    // is taken back by a guard declared after the area and so destroyed before it, even when an
    // assertion leaves the test early; the registry thus keeps no pointer to a dead area.
    FormRegistry::setMdiArea(&area);
    struct Unset {
        ~Unset() { FormRegistry::setMdiArea(nullptr); }
    } unset;

    auto& list = FormRegistry::show<frmMstBarang_View>();
    list.cmdCust.at(ListPrint)->click();
    auto v = viewer();
    ASSERT_TRUE(isOpen(v));
    QMdiSubWindow* sub = v->subWindow();
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->windowTitle(), "::  Laporan Data Material :: ");
    // The frame must cover the visible part of the area, which is its viewport, from corner to
    // corner.
    EXPECT_EQ(sub->geometry(), QRect(QPoint(0, 0), area.viewport()->size()));
    EXPECT_EQ(area.activeSubWindow(), sub);

    sub->close();  // the frame's close box
    EXPECT_FALSE(isOpen(v));
    expectBack(list, "in the main window");
    // The list must also be the active sub-window again, since being enabled wouldn't yet bring it
    // to the front.
    EXPECT_EQ(area.activeSubWindow(), list.subWindow());
}

TEST_F(frmMiscl_ReportTest, AViewerShownWithoutACallerTakesThePeriodFromReportPeriod)
{
    // With no caller to ask, the viewer has just these globals to go by, so they are filled before
    // it is shown.
    mdlGlbVar::ReportName = kLaporanHarian;
    mdlGlbVar::ReportPeriod.fromYear = 2024, mdlGlbVar::ReportPeriod.fromMonth = 3, mdlGlbVar::ReportPeriod.fromDay = 6;
    mdlGlbVar::ReportPeriod.toYear = 2024, mdlGlbVar::ReportPeriod.toMonth = 3, mdlGlbVar::ReportPeriod.toDay = 6;
    auto& v = FormRegistry::show<frmMiscl_Report>();
    EXPECT_EQ(v.caller(), nullptr);
    // The period starts and ends on 6 March, so the last day counts in full, and of the standard
    // weighings it leaves 00000003.
    EXPECT_EQ(columnTexts(v.QXViewer91->pageModel(), "No. Record"), QStringList{"00000003"});
    EXPECT_NE(findText(v.QXViewer91->pageModel(), "Periode : 06 Maret 2024 Sampai Dengan 06 Maret 2024"), nullptr);
    v.cmdCust->click();
    EXPECT_FALSE(isOpen(viewer()));
}

}  // namespace
}  // namespace vurno::testing
