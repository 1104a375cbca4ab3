// The three-column list box: rows chosen and read by their hidden key (also where names repeat),
// the key column never shown, F4 opening the list, and the list's width.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <QWidget>

#include "FormTestSupport.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Twips.h"

namespace platform::forms {
namespace {

// Fills a combo with three rows and checks that a row is told apart by its key, not by its name.
// The tests that only call the combo's own methods run without a visible window, while those for
// the list, F4 and typing show the form first. Keys 7 and 12 sit under the same name in rows 0 and
// 2, with key 3 between them in row 1. The expected indexes and keys in the tests rest on these
// rows and their order.
class DataComboTest : public ::testing::Test {
protected:
    DataComboTest() : combo(new DataCombo(&form))
    {
        // Two rows share a name, as two companies of the same name in different towns do.
        combo->addRow(QStringLiteral("Sinar Jaya"), QStringLiteral("SJ-01"), 7);
        combo->addRow(QStringLiteral("Maju Bersama"), QStringLiteral("MB"), 3);
        combo->addRow(QStringLiteral("Sinar Jaya"), QStringLiteral("SJ-02"), 12);
    }

    // The body runs before the members are destroyed, so an open list is closed while the combo
    // and its form still exist.
    ~DataComboTest() override { combo->hidePopup(); }

    QWidget form;
    DataCombo* combo;
};

TEST_F(DataComboTest, FilledBoxChoosesNothing)
{
    EXPECT_EQ(combo->rowCount(), 3);
    // A plain QComboBox makes row 0 current when the first row goes into an empty box, so -1 has
    // to be kept up through the filling.
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(combo->selectedKey(), std::nullopt);
    EXPECT_EQ(combo->text(), QString());
}

TEST_F(DataComboTest, EachRowKeepsItsNameCodeAndKey)
{
    // The keys 7, 3 and 12 match neither the row numbers nor a sorted order, so a key mixed up
    // with an index would show.
    const struct {
        int row;
        const char* name;
        const char* code;
        std::int64_t key;
    } rows[] = {{0, "Sinar Jaya", "SJ-01", 7}, {1, "Maju Bersama", "MB", 3}, {2, "Sinar Jaya", "SJ-02", 12}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.row);
        EXPECT_EQ(combo->name(r.row), QString::fromLatin1(r.name));
        EXPECT_EQ(combo->code(r.row), QString::fromLatin1(r.code));
        EXPECT_EQ(combo->key(r.row), r.key);
        combo->setCurrentIndex(r.row);
        EXPECT_EQ(combo->selectedKey(), r.key) << "the chosen row's own key";
        EXPECT_EQ(combo->text(), QString::fromLatin1(r.name));
    }
}

TEST_F(DataComboTest, SetSelectedKeyFindsTheRowEvenWhenNamesRepeat)
{
    ASSERT_TRUE(combo->setSelectedKey(12));
    // A search by text would stop at row 0; only the key 12 leads to row 2.
    EXPECT_EQ(combo->currentIndex(), 2) << "the second 'Sinar Jaya', not the first of that name";
    EXPECT_EQ(combo->selectedKey(), 12);
    EXPECT_EQ(combo->text(), QStringLiteral("Sinar Jaya"));

    ASSERT_TRUE(combo->setSelectedKey(7));
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(combo->selectedKey(), 7);
}

TEST_F(DataComboTest, UnknownKeyLeavesNothingChosen)
{
    // Row 1 is chosen first so that the failed search has a choice to drop: it must end with no
    // row, not stay on key 3.
    combo->setSelectedKey(3);
    EXPECT_FALSE(combo->setSelectedKey(99));
    EXPECT_EQ(combo->selectedKey(), std::nullopt);
    EXPECT_EQ(combo->text(), QString());
}

TEST_F(DataComboTest, ClearSelectionAndClearRows)
{
    combo->setSelectedKey(3);
    combo->clearSelection();
    EXPECT_EQ(combo->selectedKey(), std::nullopt);
    EXPECT_EQ(combo->text(), QString());

    combo->setSelectedKey(12);
    combo->clearRows();
    EXPECT_EQ(combo->rowCount(), 0);
    EXPECT_EQ(combo->selectedKey(), std::nullopt);
    // This is again a first row going into an empty box, where QComboBox by itself would select
    // row 0.
    combo->addRow(QStringLiteral("Baru"), QStringLiteral("B1"), 40);
    EXPECT_EQ(combo->selectedKey(), std::nullopt) << "a refill chooses nothing by itself";
    EXPECT_TRUE(combo->setSelectedKey(40));
}

TEST_F(DataComboTest, KeysBeyondThirtyTwoBits)
{
    // Cut to 32 bits this key would become 705,032,704, so a narrower type on the way in or out
    // fails the comparison.
    const std::int64_t big = 5'000'000'000LL;
    combo->addRow(QStringLiteral("Besar"), QStringLiteral("BS"), big);
    ASSERT_TRUE(combo->setSelectedKey(big));
    EXPECT_EQ(combo->selectedKey(), big);
}

TEST_F(DataComboTest, ListShowsNameAndCodeButNeverTheKey)
{
    form.show();
    combo->showPopup();
    QTableView* table = combo->table();
    ASSERT_TRUE(table->isVisible());
    EXPECT_FALSE(table->isColumnHidden(DataCombo::NameColumn));
    EXPECT_FALSE(table->isColumnHidden(DataCombo::CodeColumn));
    EXPECT_TRUE(table->isColumnHidden(DataCombo::KeyColumn));
    EXPECT_GT(table->columnWidth(DataCombo::NameColumn), table->columnWidth(DataCombo::CodeColumn))
        << "the name is what the operator reads";
    EXPECT_GE(table->columnWidth(DataCombo::CodeColumn),
              table->fontMetrics().horizontalAdvance(QStringLiteral("SJ-02")));
    combo->hidePopup();

    // Emptied and refilled, the key column stays hidden.
    combo->clearRows();
    combo->addRow(QStringLiteral("Satu"), QStringLiteral("1"), 1);
    combo->showPopup();
    EXPECT_TRUE(table->isColumnHidden(DataCombo::KeyColumn));
}

TEST_F(DataComboTest, PopupIsAtLeastTheListWidth)
{
    // At 120 pixels the box is far narrower than the list, so the list cannot get its width from
    // the box.
    combo->setFixedWidth(120);
    form.show();
    combo->showPopup();
    ASSERT_TRUE(combo->table()->isVisible());
    EXPECT_GE(combo->table()->window()->width(), twipsToPixels(DataCombo::ListWidthTwips));
    // Pins the converted width itself, since the check above compares with the same constant and
    // would follow any change to it.
    EXPECT_EQ(twipsToPixels(DataCombo::ListWidthTwips), 301);
}

TEST_F(DataComboTest, F4OpensTheList)
{
    test::showAndFocus(&form, combo);
    ASSERT_FALSE(combo->table()->isVisible());
    EXPECT_TRUE(test::sendKey(combo, Qt::Key_F4));
    EXPECT_TRUE(combo->table()->isVisible());
}

TEST_F(DataComboTest, PickingARowInTheListChoosesItsKey)
{
    int changed = 0;
    // Connected after the fixture's fill, so the counter holds only what the pick causes: moving
    // in the list and pressing Enter must add up to one change.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [&changed] { ++changed; });
    form.show();
    combo->showPopup();
    QTableView* table = combo->table();
    // The operator walks down to the second "Sinar Jaya" and takes it with Enter.
    table->setCurrentIndex(table->model()->index(2, DataCombo::NameColumn));
    test::sendKey(table, Qt::Key_Return);
    EXPECT_FALSE(table->isVisible());
    EXPECT_EQ(combo->selectedKey(), 12);
    EXPECT_EQ(changed, 1);
}

TEST_F(DataComboTest, TypingJumpsToAName)
{
    test::showAndFocus(&form, combo);
    // Starts on row 0 so that "m" has to move the choice to row 1, whose key is 3.
    combo->setSelectedKey(7);
    test::sendKey(combo, Qt::Key_M, Qt::NoModifier, QStringLiteral("m"));
    EXPECT_EQ(combo->selectedKey(), 3);
    EXPECT_EQ(combo->text(), QStringLiteral("Maju Bersama"));
}

}  // namespace
}  // namespace platform::forms
