// The two weighing editors take the plate, the driver and the note by one set of input rules: a
// paste is never cut by a length of the box's own, a plate too long is refused whole, and the
// driver and note lengths are the same in both.
#include "vurno/weighing/PlateNumber.h"
#include "vurno/weighing/frmTraBelumtimbang2_edit.h"
#include "vurno/weighing/frmTra_Edit.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <memory>

using namespace vurno;

namespace {

template <class Editor>
class WeighingEditorInputTest : public ::testing::Test {
protected:
    // Built, not loaded: the input rules are the window's own from its construction on.
    std::unique_ptr<Editor> editor = std::make_unique<Editor>();

    static void paste(QLineEdit& box, const QString& text)
    {
        box.selectAll();
        box.insert(text);
    }
};

using Editors = ::testing::Types<frmTraBelumtimbang2_edit, frmTra_Edit>;
TYPED_TEST_SUITE(WeighingEditorInputTest, Editors);

TYPED_TEST(WeighingEditorInputTest, APasteKeepsEveryPlateCharacterHoweverManyOthersItCarries)
{
    QLineEdit& plate = *this->editor->TxtNopol;
    // 25 characters, 10 of them plate characters: the dots go, the plate stays whole.
    this->paste(plate, QStringLiteral("b...............-1234-xyz"));
    EXPECT_EQ(plate.text(), QStringLiteral("B-1234-XYZ"));
}

TYPED_TEST(WeighingEditorInputTest, APlateTooLongIsRefusedWholeNeverCut)
{
    QLineEdit& plate = *this->editor->TxtNopol;
    this->paste(plate, QStringLiteral("B-1234-XY"));
    int rejected = 0;
    QObject::connect(&plate, &QLineEdit::inputRejected, [&rejected] { ++rejected; });
    const QString tooLong(kPlateLength + 1, u'A');
    this->paste(plate, tooLong);
    EXPECT_EQ(plate.text(), QStringLiteral("B-1234-XY"));
    EXPECT_EQ(rejected, 1);
    // Exactly the longest plate fits.
    this->paste(plate, QString(kPlateLength, u'A'));
    EXPECT_EQ(plate.text(), QString(kPlateLength, u'A'));
}

TYPED_TEST(WeighingEditorInputTest, DriverAndNoteTakeTheSameLengthsInBothEditors)
{
    EXPECT_EQ(this->editor->txtNama->maxLength(), 50);
    EXPECT_EQ(this->editor->TxtKet->maxLength(), 100);
    // The plate's length is the validator's, which refuses rather than cuts.
    EXPECT_EQ(this->editor->TxtNopol->maxLength(), QLineEdit().maxLength());
}

}  // namespace
