// What the two weighing editors (of an open first weighing and of a completed weighing) share:
// the input rules of the fields the operator may correct, the check before a reason is asked, and
// the layout of fields, photos and buttons.
#pragma once

#include <QString>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace platform::forms {
class DataCombo;
}

namespace vurno {

// The fields an editor corrects, in their Enter order.
struct CorrectionFields {
    QLineEdit* plate;
    platform::forms::DataCombo* company;
    platform::forms::DataCombo* material;
    QLineEdit* driver;
    QLineEdit* note;
};

// One set of input rules for both editors. The plate names the truck's photo files: it keeps plate
// characters only, upper-cased, and at most kPlateLength of them; a typed or pasted text that
// would hold more is refused whole, never cut (the box has no length of its own, which would cut a
// paste before its dropped characters are gone). The driver takes 50 characters, the note 100;
// the pickers name F4; Enter walks the fields in order, then to `save`.
void applyCorrectionInputRules(const CorrectionFields& fields, QPushButton* save);

// The plate a save stores: the box's plate characters without their outer blanks.
QString correctedPlate(const QLineEdit& plate);

// Checked before the reason is asked, so that the operator never types a reason for a save that
// cannot be made: a plate, then a company, then a material; each refusal in a "Pesan" box, with
// the focus on its field. `companyRequired` is the window's own text for a missing company.
bool correctionInputComplete(const CorrectionFields& fields, const QString& companyRequired);

// The label and field rows in a group box, the fields stretched, the rows kept to the top.
QGroupBox* editorFieldBox(QWidget* window, const std::vector<std::pair<QString, QWidget*>>& rows);

// A group box of titled photo slots: each slot holds its photo over the notice that there is none
// ("Foto tidak ditemukan", given as `notice`), so that hiding the photo uncovers the notice.
struct PhotoSlot {
    QString title;
    QLabel* image;
    QLabel* notice;
};
QGroupBox* editorPhotoBox(QWidget* window, const std::vector<PhotoSlot>& photos);

// Shows the photo file in `image`, scaled into its slot; hides it when the file is missing or
// unreadable.
void showEditorPhoto(QLabel* image, const QString& file);

// The page: the fields on the left, the photos on their right, the save and close buttons below
// on the right. The buttons take Enter as a click; a click calls `clicked` with the button's index.
void layOutEditor(QWidget* window, QGroupBox* fields, QGroupBox* photos, const std::array<QPushButton*, 2>& buttons,
                  const std::function<void(int index)>& clicked);

}  // namespace vurno
