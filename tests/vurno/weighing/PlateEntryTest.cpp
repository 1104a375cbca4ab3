// The weighing screen's plate boxes: what they take when typed or pasted, the segment moves,
// Enter's checks, and the lookup that decides between a first and a second weighing.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "Printers.h"
#include "WeighingRoadFixture.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

namespace vurno {
namespace {

using namespace platform::forms;
using testing::kNow;
using testing::OpenRow;
using testing::storeOpen;
using testing::typeKey;
using WeighScreen = frmTraPenimbangan_Entry;

// Both the paste test and the typing test compare the box against this one text, so the two
// refusals must read exactly alike. The 6 in it is the limit that the cases below are built
// around.
const QString kTooLong = QStringLiteral(
    "Teks terlalu panjang: satu segmen no polisi paling banyak 6 karakter. Teks tidak dimasukkan, isi segmen "
    "tetap seperti semula. Isi tiap segmen sendiri-sendiri (pindah segmen dengan tombol spasi atau tanda -).");

class PlateEntryTest : public testing::WeighingRoadFixture {
protected:
    // Sends one key press per character through the form, with the key code taken from the
    // upper-cased character but the text left as given. Upper case seen in a box is therefore the
    // box's own work. For plain letters, digits and signs such as "-", Qt's key codes equal these
    // character codes.
    void type(const QString& text)
    {
        for (const QChar c : text)
            typeKey(&screen(), c.toUpper().unicode(), Qt::NoModifier, QString(c));
    }
};

TEST_F(PlateEntryTest, SegmentsTakePlateCharactersOnlyUpperCasedTypedOrPasted)
{
    WeighScreen& form = open();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        QLineEdit* box = form.TxtNopol[i];
        box->setFocus();
        type(QStringLiteral("a/b.c*"));
        EXPECT_EQ(box->text(), QStringLiteral("ABC"));
        box->clear();
        // The clipboard is shared by the whole application, so each round sets its own text
        // instead of relying on what an earlier paste left there.
        QApplication::clipboard()->setText(QStringLiteral("x.1/y*z"));
        box->paste();
        EXPECT_EQ(box->text(), QStringLiteral("X1YZ"));
        box->clear();
        // insert() brings no key press, so the dash and the blank stay in the text as plate
        // characters. Typed on the keyboard, the same two would move to the next segment.
        box->insert(QStringLiteral("d-e f"));
        EXPECT_EQ(box->text(), QStringLiteral("D-E F"));
        box->clear();
        // Six characters a segment, counted after the dropped ones: three segments fit the
        // stored plate's 20 characters with their dashes.
        box->insert(QStringLiteral("1.2.3.4.5.6"));
        // Eleven characters went in and five dots dropped out, so the six left just meet the
        // limit.
        EXPECT_EQ(box->text(), QStringLiteral("123456"));
        box->clear();
    }
}

TEST_F(PlateEntryTest, PasteTooLongForASegmentIsRefusedWholeWithAMessage)
{
    WeighScreen& form = open();
    const QString& tooLong = kTooLong;
    // Each pair would leave more than six kept characters. "1234" and "567" make 4 + 3 = 7, and "B
    // 1234 XY" makes 9 because its two blanks count.
    const struct {
        const char* before;
        const char* pasted;
    } cases[] = {
        {"", "B 1234 XY"},  // a whole plate into one segment
        {"", "1234567"},
        {"B", "1.2.3.4.5.6"},  // 1 + 6 kept
        {"1234", "567"},
    };
    for (int i = 1; i <= 3; ++i) {
        QLineEdit* box = form.TxtNopol[i];
        for (const auto& c : cases) {
            SCOPED_TRACE(QStringLiteral("%1: %2 + %3").arg(i).arg(c.before, c.pasted).toStdString());
            box->setText(c.before);
            box->setFocus();
            // Puts the cursor behind the existing text with nothing selected, so the paste adds to
            // the segment and does not replace part of it.
            box->end(false);
            QApplication::clipboard()->setText(c.pasted);
            expectBox(vbOK, tooLong, QStringLiteral("Pesan"), vbCritical, [&] {
                typeKey(&form, Qt::Key_V, Qt::ControlModifier);
                // Delivers whatever the key press posted while expectBox is still watching; a
                // message opened from a queued event would otherwise appear after the check.
                QCoreApplication::sendPostedEvents();
            });
            EXPECT_EQ(box->text(), QString::fromLatin1(c.before)) << "nothing cut, nothing lost";
            // The refused text stays on the clipboard, so the operator can still paste it
            // elsewhere.
            EXPECT_EQ(QApplication::clipboard()->text(), QString::fromLatin1(c.pasted));
            EXPECT_EQ(QApplication::focusWidget(), box);
        }

        // What fits is taken as it is, replacing a selection too.
        box->setText(QStringLiteral("B"));
        box->end(false);
        // Nine characters, of which five digits are kept: 1 + 5 = 6 fits behind the "B".
        QApplication::clipboard()->setText(QStringLiteral("1.2.3.4.5"));
        expectNoBox([&] {
            typeKey(&form, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents();
        });
        EXPECT_EQ(box->text(), QStringLiteral("B12345"));
        // The box is full, but all six characters are selected and give way to the six pasted, so
        // the count is 6 - 6 + 6 = 6.
        box->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("abcdef"));
        expectNoBox([&] {
            typeKey(&form, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents();
        });
        EXPECT_EQ(box->text(), QStringLiteral("ABCDEF"));
        box->clear();
    }
}

TEST_F(PlateEntryTest, TypingPastAFullSegmentIsRefusedWithTheMessageNeverCut)
{
    WeighScreen& form = open();
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        QLineEdit* box = form.TxtNopol[i];
        box->setFocus();
        expectNoBox([&] {
            // Filling the segment to exactly six must stay silent; only the seventh character is
            // one too many.
            type(QStringLiteral("abcdef"));
            QCoreApplication::sendPostedEvents();
        });
        EXPECT_EQ(box->text(), QStringLiteral("ABCDEF"));
        expectBox(vbOK, kTooLong, QStringLiteral("Pesan"), vbCritical, [&] {
            type(QStringLiteral("g"));
            QCoreApplication::sendPostedEvents();
        });
        EXPECT_EQ(box->text(), QStringLiteral("ABCDEF")) << "nothing added, nothing cut";
        EXPECT_EQ(QApplication::focusWidget(), box);
        // A character the box drops anyway, and a selected one replaced, say nothing.
        expectNoBox([&] {
            type(QStringLiteral("/"));
            // Selects the sixth character, "F". The "z" takes its place, so the full segment still
            // holds six and becomes "ABCDEZ".
            box->setSelection(5, 1);
            type(QStringLiteral("z"));
            QCoreApplication::sendPostedEvents();
        });
        EXPECT_EQ(box->text(), QStringLiteral("ABCDEZ"));
    }
}

TEST_F(PlateEntryTest, DashTypedMovesToTheNextSegmentAsTheBlankDoes)
{
    WeighScreen& form = open();
    form.TxtNopol[1]->setFocus();
    expectNoBox([&] {
        // Focus is set once, before the first key, so every later character has to land in the
        // segment the dashes have moved to. Neither dash ends up in a box.
        type(QStringLiteral("b-1234-xy"));
        QCoreApplication::sendPostedEvents();
    });
    EXPECT_EQ(form.TxtNopol[1]->text(), QStringLiteral("B"));
    EXPECT_EQ(form.TxtNopol[2]->text(), QStringLiteral("1234"));
    EXPECT_EQ(form.TxtNopol[3]->text(), QStringLiteral("XY"));
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[3]);
    typeKey(&form, Qt::Key_Return);
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-1234-XY"));
    // This test stores no open weighing, so the lookup for the joined plate ends in a first
    // weighing.
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 1"));
}

TEST_F(PlateEntryTest, SpaceAndBackspaceMoveBetweenSegments)
{
    WeighScreen& form = open();
    form.TxtNopol[1]->setFocus();
    type(QStringLiteral("b"));
    typeKey(&form, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[2]);
    EXPECT_EQ(form.TxtNopol[1]->text(), QStringLiteral("B")) << "the blank moves on, it is not typed";
    type(QStringLiteral("12"));
    typeKey(&form, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[3]);

    // Backspace in the empty third segment goes back without deleting anything there.
    typeKey(&form, Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[2]);
    EXPECT_EQ(form.TxtNopol[2]->text(), QStringLiteral("12"));
    // A segment with text deletes as usual; empty, it goes back again.
    typeKey(&form, Qt::Key_Backspace);
    // The two presses remove "2" and then "1". The one that empties the segment does not also move
    // back; that takes a further press on the empty box.
    typeKey(&form, Qt::Key_Backspace);
    EXPECT_EQ(form.TxtNopol[2]->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[2]);
    typeKey(&form, Qt::Key_Backspace);
    EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[1]);
    EXPECT_EQ(form.TxtNopol[1]->text(), QStringLiteral("B"));
}

TEST_F(PlateEntryTest, EnterRefusesMissingSegments)
{
    WeighScreen& form = open();
    const struct {
        const char* first;
        const char* second;
        const char* third;
        const char* message;
        int focus;
    } cases[] = {
        {"", "123", "XY", "Segmen pertama dari no polisi harus diisi", 1},
        {"B", "", "XY", "Bila bagian ketiga no polisi tidak kosong, maka Segmen Kedua dari no polisi harus diisi", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        form.TxtNopol[1]->setText(c.first);
        form.TxtNopol[2]->setText(c.second);
        form.TxtNopol[3]->setText(c.third);
        // Starting in the third segment makes the focus check below meaningful: the refusal itself
        // must move the focus to the segment to fill.
        form.TxtNopol[3]->setFocus();
        expectBox(vbOK, c.message, QStringLiteral("Pesan"), vbCritical, [&] { typeKey(&form, Qt::Key_Return); });
        EXPECT_EQ(QApplication::focusWidget(), form.TxtNopol[c.focus]);
        EXPECT_TRUE(form.TxtNopol[0]->isHidden());
        EXPECT_FALSE(form.TxtNopol[1]->isReadOnly()) << "still in plate entry";
        // The refusal comes before the lookup, so the sequence label has not changed to a first or
        // second weighing.
        EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Ready"));
    }
}

TEST_F(PlateEntryTest, LookupDecidesFirstOrSecondWeighing)
{
    storeOpen(conn(), OpenRow(4, "B-123", kNow).masters(3, 2).weight(15000).details("DO-1", "Udin", "ANI"));
    // This row belongs to another plate and must not be loaded. Its code 9 is the highest open
    // one, which makes the next new weighing 10 further down.
    storeOpen(conn(), OpenRow(9, "D-1", kNow));
    WeighScreen& form = open();

    // Lower-case "b" with an empty third segment must still find the stored "B-123".
    expectNoBox([&] { typePlate("b", "123", ""); });
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B-123"));
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 2"));
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Penimbangan Kedua"));
    EXPECT_EQ(form.lblNoRec->text(), QStringLiteral("26000001"));
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("4"));
    EXPECT_EQ(form.lblBerat1->text(), QStringLiteral("15,000"));
    EXPECT_EQ(form.cboPeru->selectedKey(), 3);
    EXPECT_EQ(form.cboBrg->selectedKey(), 2);
    EXPECT_TRUE(form.TxtNopol[1]->isReadOnly());
    EXPECT_EQ(QApplication::focusWidget(), form.cboPeru);

    // Returns the screen to plate entry, since the lookup has locked the segments. What the second
    // weighing loaded must not show up in the next one.
    form.KosongTxt();
    // "B" alone is a complete plate. The open "B-123" only begins with it, so it must not match.
    expectNoBox([&] { typePlate("b", "", ""); });
    EXPECT_EQ(form.TxtNopol[0]->text(), QStringLiteral("B"));
    EXPECT_EQ(form.TransMode, QStringLiteral("Trans 1"));
    EXPECT_EQ(form.lblSequence->text(), QStringLiteral("Penimbangan Pertama"));
    EXPECT_EQ(form.txtKode->text(), QStringLiteral("10"));
    EXPECT_EQ(form.loadedWeighing(), std::nullopt);
    for (QLabel* weight : {form.lblBerat1, form.lblBerat2, form.lblNetto})
        EXPECT_EQ(weight->text(), QStringLiteral("0"));
    EXPECT_TRUE(form.cboPeru->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), form.cboPeru);
}

}  // namespace
}  // namespace vurno
