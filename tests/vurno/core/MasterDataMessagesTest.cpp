// What the list windows say: the master lists' button captions, the box for a refused right and
// the boxes for a trapped failure.
#include "vurno/core/MasterDataMessages.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QWidget>

#include "platform/forms/FlexGrid.h"
#include "platform/forms/ListWindow.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/ScriptedBoxes.h"
#include "platform/vb/VbError.h"

namespace vurno {
namespace {

using namespace platform::forms;
using platform::VbError;

// Six expected entries, the equal size and the lookup of each expected index together pin the
// exact set, so an extra button fails the test as surely as a missing one.
TEST(MasterDataMessagesTest, ButtonArrayHasTheMasterCaptionsAndNoIndexFive)
{
    QWidget parent;
    const ListButtons buttons = makeListButtons(&parent, masterListCaptions());

    const std::map<int, QString> expected = {{0, "Baru [^B]"},   {1, "Cari"},       {2, "View/Edit [Enter]"},
                                             {3, "Hapus [Del]"}, {4, "Cetak [^P]"}, {6, "Tutup [Esc]"}};
    ASSERT_EQ(buttons.size(), expected.size());
    EXPECT_EQ(buttons.count(5), 0u);
    for (const auto& [index, caption] : expected) {
        // This has to stop the test at an absent index, because the next check reads the entry
        // through at().
        ASSERT_EQ(buttons.count(index), 1u) << index;
        EXPECT_EQ(buttons.at(index)->text(), caption);
    }
}

TEST(MasterDataMessagesTest, RefusedRightIsOneLineTitledPesanWithTheCriticalIcon)
{
    // The scripted boxes go in before the call, so the refusal is recorded in shown() and can be
    // read back.
    auto boxes = ScriptedBoxes::install();
    refuseRight();
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().prompt, "Anda tidak memiliki hak untuk proses ini ! Hubungi Administrator anda.");
    EXPECT_EQ(boxes->last().title, "Pesan");
    EXPECT_EQ(boxes->last().style, vbCritical);
    // The two refusals differ only between "untuk" and the exclamation mark: "proses ini" above,
    // the transaction wording here.
    EXPECT_EQ(rightsRefusalText(kRefusalTransactionEnding),
              "Anda tidak memiliki hak untuk Melakukan input transaksi ! Hubungi Administrator anda.");
}

TEST(MasterDataMessagesTest, ErrorBoxesInEitherStyle)
{
    auto boxes = ScriptedBoxes::install();
    // One failure goes through both styles: Support puts 3001 in the prompt and in the title,
    // while Plain puts it in the prompt only and takes the title from programTitle().
    const VbError failure(3001, "disk I/O error");

    showListError(failure, ListErrorStyle::Support);
    EXPECT_EQ(boxes->last().prompt, "Harap hubungi Divisi IT atau PT Koradun\r\ndisk I/O error Err number : 3001");
    EXPECT_EQ(boxes->last().title, "Pesan Kesalahan no :3001");
    EXPECT_EQ(boxes->last().style, vbCritical);

    showListError(failure, ListErrorStyle::Plain);
    EXPECT_EQ(boxes->last().prompt, "disk I/O error : 3001");
    EXPECT_EQ(boxes->last().title, programTitle());
    EXPECT_EQ(boxes->last().style, vbOKOnly);
}

TEST(MasterDataMessagesTest, ButtonActionEndsSilentlyOnAnInvalidRowAndReportsAnyOtherFailure)
{
    auto boxes = ScriptedBoxes::install();
    FlexGrid grid;
    bool after = false;

    // Setting row 7 on a new grid raises an error inside the action, so the assignment after it is
    // not reached and the trap returns without a box.
    trapListButton([&] {
        grid.setRow(7);  // a remembered row the grid no longer has
        after = true;
    });
    EXPECT_FALSE(after) << "the failure ends the action";
    EXPECT_TRUE(boxes->shown().empty());

    trapListButton([] { throw VbError(3200, "FOREIGN KEY constraint failed"); });
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->last().title, "Pesan Kesalahan no :3200");

    // shown() keeps earlier boxes, so a size still at 1 means that the successful action added
    // none.
    trapListButton([&] { after = true; });
    EXPECT_TRUE(after);
    EXPECT_EQ(boxes->shown().size(), 1u);
}

}  // namespace
}  // namespace vurno
