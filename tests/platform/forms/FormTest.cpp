// One window on its own: caption and design size, key preview ahead of its controls, and the keys
// the form sees when it has the focus itself.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <vector>

#include "FormTestSupport.h"
#include "platform/forms/Form.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/Twips.h"

namespace platform::forms {
namespace {

using test::flushDeletes;
using test::sendKey;
using test::showAndFocus;

// A data-entry window that handles the function keys itself, as the weighing windows do.
class EntryForm : public Form {
public:
    // The form is the Qt parent of txtNama, but txtNama is a member, so it is destroyed before the
    // Form base. It leaves the parent's child list in time, and the base never tries to delete it.
    EntryForm() : txtNama(this)
    {
        txtNama.move(10, 10);
        // At 15 twips to a pixel this is 4800 / 15 = 320 by 3600 / 15 = 240, the size the first
        // test expects.
        setClientSizeTwips(4800, 3600);
    }

    QLineEdit txtNama;
    int activations = 0;
    std::vector<int> keysDown;
    std::vector<QString> keysPressed;
    bool consumeKeyDown = false;
    bool consumeKeyPress = false;

protected:
    void Form_Activate() override { ++activations; }
    void Form_KeyDown(QKeyEvent* event) override
    {
        // The key is recorded before the handler decides on it, so a key that is consumed still
        // appears in keysDown.
        keysDown.push_back(event->key());
        // F2 is accepted whatever the flags say, which gives the preview test one key the form
        // takes and one, F5, it lets through.
        if (consumeKeyDown || event->key() == Qt::Key_F2)
            event->accept();
    }
    void Form_KeyPress(QKeyEvent* event) override
    {
        keysPressed.push_back(event->text());
        if (consumeKeyPress)
            event->accept();
    }
};

class FormTest : public ::testing::Test {
protected:
    // Runs after the test body has returned and its local forms are gone, so deletes still queued
    // do not run in the middle of the next test.
    void TearDown() override { flushDeletes(); }
};

TEST_F(FormTest, DesignSizeInTwipsFixesTheClientArea)
{
    EntryForm form;

    EXPECT_EQ(form.size(), QSize(320, 240));
    // Equal minimum and maximum sizes are what stop a user or a layout from resizing the window.
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
}

TEST_F(FormTest, CaptionAndSizeCarryOverToTheMdiSubwindow)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // The area has to be registered before the form is shown, because the test needs the form to
    // have a subwindow.
    FormRegistry::setMdiArea(&area);
    EntryForm& form = FormRegistry::show<EntryForm>();

    form.setCaption(QStringLiteral("Timbang Masuk"));
    form.setClientSizeTwips(6000, 4500);

    EXPECT_EQ(form.caption(), QStringLiteral("Timbang Masuk"));
    EXPECT_EQ(form.subWindow()->windowTitle(), QStringLiteral("Timbang Masuk"));
    EXPECT_EQ(form.size(), QSize(400, 300));
    // Only a lower bound is checked for the subwindow: its frame and title bar add to the 400 by
    // 300 of the form, by an amount that depends on the style.
    EXPECT_GE(form.subWindow()->width(), 400);
    EXPECT_GE(form.subWindow()->height(), 300);

    // The order matters: the forms are unloaded, their queued deletes run, and the registry lets
    // go of the area last. The area is a local, so the registry must not keep its address past the
    // end of this test.
    FormRegistry::unloadAll();
    flushDeletes();
    FormRegistry::setMdiArea(nullptr);
}

TEST_F(FormTest, KeyPreviewSeesFunctionKeysBeforeTheFocusedControlAndOnlyOnce)
{
    EntryForm form;
    form.setKeyPreview(true);
    showAndFocus(&form, &form.txtNama);
    ASSERT_EQ(form.focusWidget(), &form.txtNama);

    // A line edit ignores F5, so Qt offers it to the form too; the form must see it once.
    sendKey(&form.txtNama, Qt::Key_F5);
    // F5 goes on to the line edit and could come back to the form through its parent chain, while
    // F2 is accepted in the handler and stops there. One entry for each shows that both paths
    // report a key once.
    sendKey(&form.txtNama, Qt::Key_F2);

    EXPECT_EQ(form.keysDown, (std::vector<int>{Qt::Key_F5, Qt::Key_F2}));
    EXPECT_TRUE(form.keysPressed.empty()) << "function keys give no text";
}

TEST_F(FormTest, KeyPreviewHandlerThatAcceptsKeepsTheKeyFromTheControl)
{
    EntryForm form;
    form.setKeyPreview(true);
    showAndFocus(&form, &form.txtNama);

    // Three keys take three paths: "a" passes both handlers and is typed, "b" stops in KeyDown,
    // and "c" gets through KeyDown but stops in KeyPress. That leaves the text "a", three keys
    // down and the presses "a" and "c".
    sendKey(&form.txtNama, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    form.consumeKeyDown = true;
    sendKey(&form.txtNama, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    form.consumeKeyDown = false;
    form.consumeKeyPress = true;
    sendKey(&form.txtNama, Qt::Key_C, Qt::NoModifier, QStringLiteral("c"));

    EXPECT_EQ(form.txtNama.text(), QStringLiteral("a"));
    EXPECT_EQ(form.keysDown, (std::vector<int>{Qt::Key_A, Qt::Key_B, Qt::Key_C}));
    EXPECT_EQ(form.keysPressed, (std::vector<QString>{"a", "c"})) << "a key consumed in KeyDown gives no KeyPress";
}

TEST_F(FormTest, WithoutKeyPreviewKeysTypedIntoAControlStayWithIt)
{
    EntryForm form;
    showAndFocus(&form, &form.txtNama);

    // Qt passes a key the line edit ignores up to its parent, so F5 does get to the form widget.
    // The empty keysDown shows that Form does not report such a key as its own while preview is
    // off.
    sendKey(&form.txtNama, Qt::Key_F5);
    sendKey(&form.txtNama, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));

    EXPECT_TRUE(form.keysDown.empty());
    EXPECT_EQ(form.txtNama.text(), QStringLiteral("a"));
}

TEST_F(FormTest, FormWithTheFocusItselfSeesItsKeysWithOrWithoutPreview)
{
    for (bool preview : {false, true}) {
        SCOPED_TRACE(preview ? "key preview" : "no key preview");
        // A new form for each pass starts with an empty keysDown, so the second pass cannot
        // succeed on the key of the first.
        EntryForm form;
        // The edit must refuse the focus and the form must accept it, or the form would not be the
        // widget that holds the focus.
        form.txtNama.setFocusPolicy(Qt::NoFocus);
        form.setFocusPolicy(Qt::StrongFocus);
        form.setKeyPreview(preview);
        showAndFocus(&form, &form);

        sendKey(&form, Qt::Key_F3);

        // Exactly one entry is expected in both passes; with preview on, the key could otherwise
        // be counted by the preview and again by the form's own key handling.
        EXPECT_EQ(form.keysDown, std::vector<int>{Qt::Key_F3});
    }
}

TEST_F(FormTest, KeyPreviewIgnoresKeysOfOtherWindows)
{
    // The key goes to a window without preview, so an entry here could only come from a preview
    // that does not check which window the key belongs to.
    EntryForm previewing;
    previewing.setKeyPreview(true);
    EntryForm other;
    showAndFocus(&other, &other.txtNama);

    sendKey(&other.txtNama, Qt::Key_F5);

    EXPECT_TRUE(previewing.keysDown.empty());
}

TEST_F(FormTest, KeyPreviewCanBeSwitchedOff)
{
    EntryForm form;
    form.setKeyPreview(true);
    form.setKeyPreview(false);
    showAndFocus(&form, &form.txtNama);

    sendKey(&form.txtNama, Qt::Key_F5);

    EXPECT_TRUE(form.keysDown.empty());
}

TEST_F(FormTest, TopLevelFormIsActivatedEachTimeItBecomesTheActiveWindow)
{
    EntryForm form;
    EntryForm other;
    // Both forms are loaded first, since a form that is shown without being loaded gets no
    // Form_Activate, as the next test checks.
    form.load();
    other.load();

    showAndFocus(&form, nullptr);
    // Checked as a precondition: without an active window the counts below would say nothing about
    // Form.
    ASSERT_TRUE(form.isActiveWindow()) << "the window could not be activated";
    EXPECT_EQ(form.activations, 1);
    // Activating the other form takes the active state away from the first, so showing the first
    // again is a real second activation.
    showAndFocus(&other, nullptr);
    showAndFocus(&form, nullptr);

    EXPECT_EQ(form.activations, 2);
    EXPECT_EQ(other.activations, 1);
}

TEST_F(FormTest, FormIsNotActivatedBeforeItIsLoaded)
{
    EntryForm form;

    showAndFocus(&form, nullptr);

    EXPECT_EQ(form.activations, 0);
}

TEST_F(FormTest, OpenFormsListsLoadedFormsOldestFirst)
{
    EntryForm first;
    EntryForm second;
    EntryForm neverLoaded;
    // The forms are loaded in the reverse of the order they were constructed in. The list still
    // begins with `first`, so age is counted from construction and not from load().
    second.load();
    first.load();

    std::vector<QPointer<Form>> open = Form::openForms();

    ASSERT_EQ(open.size(), 2u);
    EXPECT_EQ(open[0], &first);
    EXPECT_EQ(open[1], &second);
}

TEST_F(FormTest, StandaloneFormUnloadsWithoutBeingDeleted)
{
    // A form that nothing registered owns itself; unload only hides it.
    auto form = std::make_unique<EntryForm>();
    form->load();
    form->show();

    EXPECT_TRUE(form->unload());
    // Had unload() queued a delete, it would run here, and both the calls below and the unique_ptr
    // would then use a freed object.
    flushDeletes();

    EXPECT_TRUE(form->isUnloaded());
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(form->unload()) << "unloading again is harmless";
}

}  // namespace
}  // namespace platform::forms
