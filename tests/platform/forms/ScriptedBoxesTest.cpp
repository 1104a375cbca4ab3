// The scripted presenter tests of every folder rely on: answers in order, safe defaults and an
// unexpected count for boxes nobody planned, and its record of shown boxes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/forms/ScriptedBoxes.h"

namespace platform::forms {
namespace {

// Plays message and input boxes against a queue of scripted answers and checks what each call
// returns. Answers are queued first with answer, type and cancel; message and input then draw on
// that one queue, and each box they show is recorded. Three readings tell a planned run from an
// unplanned one: the boxes shown, the count of unexpected ones, and the answers still pending. The
// two helpers build boxes with just enough filled in for these checks.
Box messageBox(int style, const QString& prompt = QStringLiteral("Pesan"))
{
    Box box;
    box.prompt = prompt;
    box.title = QStringLiteral("Vurno");
    box.style = style;
    return box;
}

Box inputBox(const QString& prompt = QStringLiteral("Isi"))
{
    Box box;
    box.kind = Box::Kind::Input;
    box.prompt = prompt;
    return box;
}

TEST(ScriptedBoxesTest, AnswersMessagesAndInputsInTheOrderScripted)
{
    ScriptedBoxes boxes;
    // The scripted cancel gives an input box the same nullopt as no script at all; the difference
    // is that the unexpected count stays 0.
    boxes.answer(vbNo).type("10.500").answer(vbIgnore).cancel();

    EXPECT_EQ(boxes.message(messageBox(vbYesNoCancel)), vbNo);
    EXPECT_EQ(boxes.input(inputBox()), QString("10.500"));
    EXPECT_EQ(boxes.message(messageBox(vbAbortRetryIgnore)), vbIgnore);
    EXPECT_EQ(boxes.input(inputBox()), std::nullopt);

    EXPECT_EQ(boxes.shown().size(), 4u);
    EXPECT_EQ(boxes.unexpected(), 0);
    EXPECT_EQ(boxes.pending(), 0);
}

TEST(ScriptedBoxesTest, UnscriptedMessageGetsTheSafeAnswerAndIsCounted)
{
    // The expected answer follows from the buttons, not from the default button: Cancel where
    // there is one, No for Yes/No even when Yes is the default, Abort for Abort/Retry/Ignore, and
    // OK when it is the sole button.
    const struct {
        int style;
        int expected;
    } cases[] = {
        {vbOKOnly | vbInformation, vbOK},   {vbOKCancel, vbCancel},
        {vbYesNoCancel, vbCancel},          {vbRetryCancel, vbCancel},
        {vbYesNo | vbDefaultButton1, vbNo}, {vbYesNo | vbDefaultButton2, vbNo},
        {vbAbortRetryIgnore, vbAbort},
    };
    // One object serves all cases, so the unexpected count has to grow by exactly one per box.
    ScriptedBoxes boxes;
    int count = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(boxes.message(messageBox(c.style)), c.expected) << "style " << c.style;
        EXPECT_EQ(boxes.unexpected(), ++count) << "style " << c.style;
    }
    EXPECT_EQ(boxes.shown().size(), std::size(cases));
}

TEST(ScriptedBoxesTest, UnscriptedInputIsCancelledAndCounted)
{
    ScriptedBoxes boxes;
    EXPECT_EQ(boxes.input(inputBox()), std::nullopt);
    EXPECT_EQ(boxes.unexpected(), 1);
    EXPECT_EQ(boxes.shown().size(), 1u);
}

TEST(ScriptedBoxesTest, AnswerOfTheWrongKindStaysForTheBoxItWasMeantFor)
{
    ScriptedBoxes boxes;
    // A typed text cannot answer a message box, so that box gets its safe answer and the text
    // waits for the next input box.
    boxes.type("Budi");
    EXPECT_EQ(boxes.message(messageBox(vbOKCancel)), vbCancel);
    EXPECT_EQ(boxes.unexpected(), 1);
    EXPECT_EQ(boxes.input(inputBox()), QString("Budi"));

    boxes.answer(vbYes);
    EXPECT_EQ(boxes.input(inputBox()), std::nullopt);
    EXPECT_EQ(boxes.unexpected(), 2);
    EXPECT_EQ(boxes.message(messageBox(vbYesNo)), vbYes);
    EXPECT_EQ(boxes.unexpected(), 2);
}

TEST(ScriptedBoxesTest, AnswerThatIsNoButtonOfTheBoxIsUsedUpAndCounted)
{
    ScriptedBoxes boxes;
    // Unlike an answer of the wrong kind, a button the box lacks is dropped: vbYes is lost on the
    // first box, so the second one gets vbOK and nothing is left pending.
    boxes.answer(vbYes).answer(vbOK);
    // The code asked OK/Cancel where the test planned a Yes/No question.
    EXPECT_EQ(boxes.message(messageBox(vbOKCancel)), vbCancel);
    EXPECT_EQ(boxes.unexpected(), 1);
    EXPECT_EQ(boxes.message(messageBox(vbOKCancel)), vbOK);
    EXPECT_EQ(boxes.pending(), 0);
}

TEST(ScriptedBoxesTest, PendingCountsAnswersNobodyAskedFor)
{
    ScriptedBoxes boxes;
    boxes.answer(vbOK).cancel();
    EXPECT_EQ(boxes.pending(), 2);
    boxes.message(messageBox(vbOKOnly));
    EXPECT_EQ(boxes.pending(), 1);
}

TEST(ScriptedBoxesTest, LastAndClear)
{
    ScriptedBoxes boxes;
    EXPECT_THROW(boxes.last(), std::logic_error);

    boxes.answer(vbOK);
    boxes.message(messageBox(vbOKOnly, "Pertama"));
    // A box without an answer is recorded like the others, so it becomes the last one.
    boxes.message(messageBox(vbOKOnly, "Kedua"));  // unscripted
    EXPECT_EQ(boxes.last().prompt, "Kedua");
    EXPECT_EQ(boxes.unexpected(), 1);

    boxes.answer(vbCancel);
    boxes.clear();
    EXPECT_TRUE(boxes.shown().empty());
    EXPECT_EQ(boxes.unexpected(), 0);
    EXPECT_EQ(boxes.pending(), 1) << "clear keeps the scripted answers";
    EXPECT_EQ(boxes.message(messageBox(vbOKCancel)), vbCancel);
}

}  // namespace
}  // namespace platform::forms
