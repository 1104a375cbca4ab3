// The box entry points: what reaches the presenter (prompt, title, style, default text),
// the program title as the default title, and the presenter's answers coming back.
#include <gtest/gtest.h>

#include "platform/forms/MsgBox.h"
#include "platform/forms/ScriptedBoxes.h"

namespace platform::forms {
namespace {

// The MsgBoxTest cases run against a scripted presenter instead of real dialogs: they queue
// answers, call an entry point and then inspect the boxes that were recorded. Answers are queued
// before the call because the call takes its result from them. The fixture puts back the program
// title and the presenter, both global, so one case does not leak into the next. The PresenterTest
// cases install presenters by hand and assert at the start that none is in place.
class MsgBoxTest : public ::testing::Test {
protected:
    // The destructor body runs before the members are destroyed, so the title is restored even
    // when an assertion ended the test early.
    ~MsgBoxTest() override { setProgramTitle(savedTitle_); }

    // Read while the fixture is constructed, before a test body can change the title.
    QString savedTitle_ = programTitle();
    ScriptedBoxes::Guard boxes_ = ScriptedBoxes::install();
};

TEST_F(MsgBoxTest, ProgramTitleIsVurnoUntilChanged)
{
    EXPECT_EQ(programTitle(), "Vurno");
    setProgramTitle("Jembatan Timbang");
    EXPECT_EQ(programTitle(), "Jembatan Timbang");
}

TEST_F(MsgBoxTest, MessageBoxReachesThePresenterAsAsked)
{
    boxes_->answer(vbYes);
    const int style = vbYesNo | vbQuestion | vbDefaultButton2;
    EXPECT_EQ(MsgBox("Hapus data timbangan?", style, "Konfirmasi"), vbYes);

    // ASSERT rather than EXPECT, because last() below needs a recorded box.
    ASSERT_EQ(boxes_->shown().size(), 1u);
    const Box& box = boxes_->last();
    EXPECT_EQ(box.kind, Box::Kind::Message);
    EXPECT_EQ(box.prompt, "Hapus data timbangan?");
    EXPECT_EQ(box.title, "Konfirmasi");
    // The whole combined value is compared, so the button, icon and default-button flags must
    // arrive undivided.
    EXPECT_EQ(box.style, style);
    EXPECT_EQ(boxes_->unexpected(), 0);
}

TEST_F(MsgBoxTest, EmptyTitleBecomesTheProgramTitleAtTheTimeOfAsking)
{
    boxes_->answer(vbOK).answer(vbOK).type("x");
    MsgBox("Satu");
    // The title changes between two boxes to show that it is looked up per call: "Satu" keeps
    // "Vurno", the later two get "Stasiun 2".
    setProgramTitle("Stasiun 2");
    MsgBox("Dua", vbOKOnly, QString());
    InputBox("Tiga");

    ASSERT_EQ(boxes_->shown().size(), 3u);
    EXPECT_EQ(boxes_->shown()[0].title, "Vurno");
    EXPECT_EQ(boxes_->shown()[1].title, "Stasiun 2");
    EXPECT_EQ(boxes_->shown()[2].title, "Stasiun 2");
}

TEST_F(MsgBoxTest, InputBoxesCarryKindAndDefaultTextAndGiveTheTypedText)
{
    boxes_->type("B 1234 XY").type("rahasia");
    EXPECT_EQ(InputBox("No. polisi:", "Truk", "B "), "B 1234 XY");
    EXPECT_EQ(PasswordInputBox("Kata sandi:"), "rahasia");

    ASSERT_EQ(boxes_->shown().size(), 2u);
    const Box& input = boxes_->shown()[0];
    EXPECT_EQ(input.kind, Box::Kind::Input);
    EXPECT_EQ(input.prompt, "No. polisi:");
    EXPECT_EQ(input.title, "Truk");
    EXPECT_EQ(input.defaultText, "B ");
    const Box& password = boxes_->shown()[1];
    EXPECT_EQ(password.kind, Box::Kind::Password);
    EXPECT_EQ(password.title, "Vurno");
    EXPECT_TRUE(password.defaultText.isEmpty());
}

TEST_F(MsgBoxTest, CancelledInputGivesEmptyText)
{
    boxes_->cancel().cancel();
    // The default text "Budi" must not come back on cancel.
    EXPECT_EQ(InputBox("Nama:", {}, "Budi"), "");
    EXPECT_EQ(PasswordInputBox("Kata sandi:"), "");
    EXPECT_EQ(boxes_->unexpected(), 0);
}

TEST(PresenterTest, SetPresenterReplacesAndNullptrRestoresTheRealDialogs)
{
    ASSERT_EQ(currentPresenter(), nullptr) << "another test left its presenter installed";
    auto scripted = std::make_shared<ScriptedBoxes>();
    scripted->answer(vbRetry);
    setPresenter(scripted);
    EXPECT_EQ(currentPresenter(), scripted);
    EXPECT_EQ(MsgBox("Gagal membaca timbangan.", vbRetryCancel), vbRetry);
    EXPECT_EQ(scripted->shown().size(), 1u);

    // Besides being checked, this leaves no presenter behind for tests that need the real dialogs.
    setPresenter(nullptr);
    EXPECT_EQ(currentPresenter(), nullptr);
}

TEST(PresenterTest, GuardsRestoreThePreviousPresenterInNestedOrder)
{
    ASSERT_EQ(currentPresenter(), nullptr);
    {
        auto outer = ScriptedBoxes::install();
        outer->answer(vbOK);
        {
            // Takes over until the end of this block; its destruction hands the boxes back to the
            // outer presenter, which therefore records "Luar" only.
            auto inner = ScriptedBoxes::install();
            inner->answer(vbCancel);
            EXPECT_EQ(MsgBox("Dalam", vbOKCancel), vbCancel);
            EXPECT_EQ(inner->shown().size(), 1u);
        }
        EXPECT_EQ(MsgBox("Luar", vbOKCancel), vbOK);
        EXPECT_EQ(outer->shown().size(), 1u);
        EXPECT_EQ(outer->last().prompt, "Luar");
    }
    EXPECT_EQ(currentPresenter(), nullptr);
}

}  // namespace
}  // namespace platform::forms
