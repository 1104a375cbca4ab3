// Where the keyboard is when the master data windows open and close inside the main window: the
// entry and edit windows start on the code, Tab walks their fields to "Simpan" and "Tutup", and a
// list that waited on a window it opened has the keys again as soon as that window is gone.
#include "MasterDataTestSupport.h"
#include "ProgramFixture.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/ListWindow.h"
#include "vurno/core/PendingScreen.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmMstBarang_Edit.h"
#include "vurno/core/frmMstBarang_Entry.h"
#include "vurno/core/frmMstBarang_View.h"
#include "vurno/core/frmMstPerusahaan_Edit.h"
#include "vurno/core/frmMstPerusahaan_Entry.h"
#include "vurno/core/frmMstPerusahaan_View.h"
#include "vurno/core/frmUtama.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace vurno;
using namespace vurno::testing;
using namespace platform::forms;

namespace {

// Carries what the typed tests below need for one kind of master data: the three window types, the
// table to store into and the expected field order. A test reaches the windows through these names
// alone, so the same body runs for companies and for materials.
struct Companies {
    using View = frmMstPerusahaan_View;
    using Entry = frmMstPerusahaan_Entry;
    using Edit = frmMstPerusahaan_Edit;
    static const MasterTable& table() { return companyTable(); }
    // Tab and Enter order of the fields, as the operator walks them.
    template <class Editor>
    static std::vector<QWidget*> fields(Editor& e)
    {
        // The order of this list is the expectation itself: it is compared element by element with
        // the controls Tab really reached, so fields swapped here or in the window fail the walk.
        return {e.txtKode, e.txtSopir, e.txtAlamat1, e.txtAlamat2, e.txtKota, e.txtTelp, e.txtFax};
    }
};

struct Materials {
    using View = frmMstBarang_View;
    using Entry = frmMstBarang_Entry;
    using Edit = frmMstBarang_Edit;
    static const MasterTable& table() { return materialTable(); }
    // A template, so that one list serves the entry and the edit window, which are separate
    // classes with the same field names.
    template <class Editor>
    static std::vector<QWidget*> fields(Editor& e)
    {
        return {e.txtKode, e.txtNama, e.TxtKet};
    }
};

template <class Kind>
class MasterDataFocusTest : public ProgramFixture {
protected:
    void SetUp() override
    {
        // A fatal assertion returns only from the function it stands in. The wrapper ends this
        // function too, so nothing is stored when the base set-up or the login failed.
        ASSERT_NO_FATAL_FAILURE(ProgramFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(logIn(QStringLiteral("ADMIN"), QStringLiteral("admin")));
        activate(mainWindow());
        // Key 1 is Beta and key 2 is Alfa, against the order of the names. The list sorts by name,
        // so its row 1 is Alfa with key 2.
        storeMaster(*mdlGlbVar::Conn, Kind::table(), 1, QStringLiteral("B01"), QStringLiteral("Beta"));
        storeMaster(*mdlGlbVar::Conn, Kind::table(), 2, QStringLiteral("A01"), QStringLiteral("Alfa"));
    }

    typename Kind::View& openList()
    {
        auto& view = FormRegistry::show<typename Kind::View>();
        // Showing a window posts events for activation and focus; they must be delivered before a
        // test asks where the focus is.
        QCoreApplication::processEvents();
        return view;
    }

    // The controls Tab reaches from the one with the focus, until it comes round again.
    static std::vector<QWidget*> tabWalk(QWidget* window)
    {
        std::vector<QWidget*> walked;
        QWidget* start = QApplication::focusWidget();
        // The limit of 20 ends a walk that circles without coming back to its start, and a null
        // focus ends it as well. A full round is 9 controls for companies (7 fields, 2 buttons)
        // and 5 for materials.
        for (QWidget* at = start; at != nullptr && walked.size() < 20;) {
            walked.push_back(at);
            typeKey(window, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            at = QApplication::focusWidget();
            // Coming back to the start ends the round without recording it twice, and leaves the
            // focus where the walk began.
            if (at == start)
                break;
        }
        return walked;
    }

    template <class Editor>
    void expectStartsOnTheCode(Editor& editor, const char* which)
    {
        QWidget* focus = QApplication::focusWidget();
        // Needed before the walk: tabWalk records from whatever has the focus, and the expected
        // list begins with the code.
        ASSERT_EQ(focus, editor.txtKode) << which << " opens with the focus on the code, not on "
                                         << (focus ? focus->metaObject()->className() : "nothing") << " "
                                         << (focus && qobject_cast<QPushButton*>(focus)
                                                 ? qobject_cast<QPushButton*>(focus)->text().toStdString()
                                                 : std::string());
        // The K stays in the field afterwards, so a caller that goes on to save has to clear the
        // code first. Only the end of the text is checked, because the edit window already has a
        // code there: both "A01K" and a replaced "K" pass.
        typeKey(&editor, Qt::Key_K, Qt::NoModifier, QStringLiteral("K"));
        EXPECT_TRUE(editor.txtKode->text().endsWith(u'K')) << which << ": typing goes into the code";

        std::vector<QWidget*> expected = Kind::fields(editor);
        expected.push_back(editor.cmdEntry[0]);
        expected.push_back(editor.cmdEntry[1]);
        EXPECT_EQ(tabWalk(&editor), expected) << which << ": Tab walks the fields, then Simpan and Tutup";
    }
};

using Kinds = ::testing::Types<Companies, Materials>;
TYPED_TEST_SUITE(MasterDataFocusTest, Kinds);

TYPED_TEST(MasterDataFocusTest, EntryWindowOpensOnTheCodeAndEnterThereDoesNotSaveAnEmptyCode)
{
    auto& view = this->openList();
    view.cmdCust.at(ListNew)->click();
    auto entry = FormRegistry::instance<typename TypeParam::Entry>();
    ASSERT_TRUE(entry);
    QCoreApplication::processEvents();

    this->expectStartsOnTheCode(*entry, "the entry window");

    // Typed from the start, Enter by Enter, the row is stored without a word about an empty code.
    entry->txtKode->clear();
    // Removes the K typed by the check above and starts again from the first field.
    entry->txtKode->setFocus();
    // Characters go in one by one as key events, and Return after each text moves on: "C01" lands
    // in the code, "Citra" in the name.
    for (const char* text : {"C01", "Citra"}) {
        for (QChar c : QString::fromUtf8(text))
            typeKey(entry, 0, Qt::NoModifier, QString(c));
        typeKey(entry, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    }
    // Passes the remaining fields empty: five for companies, one for materials. Stopping on either
    // button means that reaching "Tutup" first fails the next assertion instead of closing the
    // window.
    while (QApplication::focusWidget() != entry->cmdEntry[0] && QApplication::focusWidget() != entry->cmdEntry[1])
        typeKey(entry, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    ASSERT_EQ(QApplication::focusWidget(), entry->cmdEntry[0]);
    typeKey(entry, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_TRUE(this->boxes->shown().empty());
    // The two rows from SetUp and the one just typed.
    EXPECT_EQ(countRows(*mdlGlbVar::Conn, TypeParam::table()), 3);
    EXPECT_EQ(QApplication::focusWidget(), entry->txtKode) << "ready for the next one";
}

TYPED_TEST(MasterDataFocusTest, EditWindowOpensOnTheCode)
{
    auto& view = this->openList();
    // Row 1 is Alfa by name order, which is why the code expected below is A01 although that row
    // was stored second.
    view.Flex->setRow(1);
    view.cmdCust.at(ListEdit)->click();
    auto edit = FormRegistry::instance<typename TypeParam::Edit>();
    ASSERT_TRUE(edit);
    QCoreApplication::processEvents();
    ASSERT_EQ(edit->txtKode->text(), "A01");

    this->expectStartsOnTheCode(*edit, "the edit window");
}

TYPED_TEST(MasterDataFocusTest, ListHasTheKeysBackWhenTheWindowItWaitedOnCloses)
{
    const struct {
        const char* name;
        int button;
    } openings[] = {{"viewer", ListPrint}, {"entry", ListNew}, {"edit", ListEdit}};
    for (const auto& opening : openings) {
        // Three windows, closed in two ways, give six rounds. A round opens the list, lets it
        // wait, closes the window and then tries the list's keys.
        for (bool byEsc : {false, true}) {
            auto& view = this->openList();
            view.Flex->setFocus();
            view.Flex->setRow(1);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), view.Flex) << opening.name;

            if (opening.button == ListPrint)
                typeKey(&view, Qt::Key_P, Qt::ControlModifier);
            else
                view.cmdCust.at(opening.button)->click();
            QCoreApplication::processEvents();
            ASSERT_FALSE(view.isEnabled()) << opening.name;
            // This is the control with the focus inside the opened window, not the window itself,
            // so Esc is sent to where an operator's key press would arrive.
            QWidget* opened = QApplication::focusWidget();
            ASSERT_NE(opened, nullptr) << opening.name;
            ASSERT_FALSE(view.isAncestorOf(opened)) << opening.name << ": the opened window has the keys";

            if (byEsc) {
                typeKey(opened, Qt::Key_Escape);
            } else {
                // One loop covers whichever window this round opened; the null check skips those
                // that do not exist. The casts give the list a single element type.
                for (Form* form :
                     {static_cast<Form*>(FormRegistry::instance<PendingScreen<Screen::ReportViewer>>().data()),
                      static_cast<Form*>(FormRegistry::instance<typename TypeParam::Entry>().data()),
                      static_cast<Form*>(FormRegistry::instance<typename TypeParam::Edit>().data())}) {
                    if (form != nullptr)
                        form->close();  // the close box
                }
            }
            this->flush();
            // Closing can post further focus and activation events, so the state is checked after
            // they have been handled.
            QCoreApplication::processEvents();

            ASSERT_TRUE(view.isEnabled()) << opening.name;
            QWidget* back = QApplication::focusWidget();
            EXPECT_EQ(back, view.Flex) << opening.name << (byEsc ? " closed by Esc" : " closed by its close box")
                                       << ": the keys are on " << (back ? back->metaObject()->className() : "nothing");
            // The keys reach the list at once: Ctrl+B opens the entry window.
            typeKey(&view, Qt::Key_B, Qt::ControlModifier);
            auto entry = FormRegistry::instance<typename TypeParam::Entry>();
            EXPECT_TRUE(entry && entry->isLoaded()) << opening.name << ": the list takes keys again";
            // The entry window goes before the list that waits on it, and the next round opens the
            // list anew.
            if (entry)
                entry->unload();
            view.unload();
            this->flush();
        }
    }
}

}  // namespace
