// The weighing editors' shared input rules and layout.
#include "vurno/weighing/WeighingEditorForm.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "vurno/weighing/PlateNumber.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

using namespace platform::forms;

namespace {

// Builds the form that both weighing editors share and checks what is entered in it. The window
// makes the widgets; the box builders arrange them and layOutEditor puts the boxes and buttons on
// the page, sending clicks to one callback. Before a save, correctionInputComplete tests the plate
// through correctedPlate, the same function that yields the plate to store, so the two cannot
// disagree.
const QString kComboHint = QStringLiteral("Tekan F4 untuk menampilkan list data");
const QString kPlateRequired = QStringLiteral("No Polisi harus diisi");
const QString kMaterialRequired = QStringLiteral("Barang belum dipilih. Pilih barang dari daftar.");
const QSize kPhotoSize(240, 180);
constexpr int kDriverLength = 50;
constexpr int kNoteLength = 100;

}  // namespace

void applyCorrectionInputRules(const CorrectionFields& fields, QPushButton* save)
{
    // The validator is made a child of the plate box, so Qt deletes it together with the box.
    fields.plate->setValidator(new PlateValidator(kPlateLength, fields.plate));
    fields.driver->setMaxLength(kDriverLength);
    fields.note->setMaxLength(kNoteLength);
    fields.company->setToolTip(kComboHint);
    fields.material->setToolTip(kComboHint);
    setEnterOrder({fields.plate, fields.company, fields.material, fields.driver, fields.note, save});
}

QString correctedPlate(const QLineEdit& plate)
{
    // Filtering comes before trimming, because dropping a character at either end can leave a
    // blank exposed there.
    return platform::vb::Trim(filterPlateText(plate.text()));
}

bool correctionInputComplete(const CorrectionFields& fields, const QString& companyRequired)
{
    // Always returns false, so a check can refuse and return in one statement. The focus is set
    // after the box has closed, as an open box would hold it.
    const auto refuse = [](const QString& text, QWidget* field) {
        MsgBox(text, vbExclamation, QStringLiteral("Pesan"));
        field->setFocus();
        return false;
    };
    // The cleaned text is tested, so a plate of blanks alone counts as missing.
    if (correctedPlate(*fields.plate).isEmpty())
        return refuse(kPlateRequired, fields.plate);
    if (!fields.company->selectedKey())
        return refuse(companyRequired, fields.company);
    if (!fields.material->selectedKey())
        return refuse(kMaterialRequired, fields.material);
    return true;
}

QGroupBox* editorFieldBox(QWidget* window, const std::vector<std::pair<QString, QWidget*>>& rows)
{
    auto* grid = new QGridLayout;
    int at = 0;
    for (const auto& [label, field] : rows) {
        grid->addWidget(new QLabel(label, window), at, 0);
        grid->addWidget(field, at, 1);
        ++at;
    }
    grid->setColumnStretch(1, 1);
    // After the loop, at is one past the last row: with five rows, 0 to 4, the empty row 5 takes
    // the spare height.
    grid->setRowStretch(at, 1);
    auto* box = new QGroupBox(window);
    box->setLayout(grid);
    return box;
}

QGroupBox* editorPhotoBox(QWidget* window, const std::vector<PhotoSlot>& photos)
{
    auto* column = new QVBoxLayout;
    for (const PhotoSlot& slot : photos) {
        auto* area = new QWidget(window);
        area->setFixedSize(kPhotoSize);
        // The order matters: both labels fill the same rectangle, and Qt draws the later child on
        // top, so the image must come after the notice.
        for (QLabel* shown : {slot.notice, slot.image}) {
            shown->setParent(area);
            shown->setGeometry(QRect(QPoint(0, 0), kPhotoSize));
            shown->setAlignment(Qt::AlignCenter);
        }
        column->addWidget(new QLabel(slot.title, window));
        column->addWidget(area);
    }
    column->addStretch();
    auto* box = new QGroupBox(window);
    box->setLayout(column);
    return box;
}

void showEditorPhoto(QLabel* image, const QString& file)
{
    QPixmap photo;
    if (QFileInfo::exists(file) && photo.load(file)) {
        // The ratio is kept, so a 1280 by 720 photo becomes 240 by 135 in the 240 by 180 slot.
        image->setPixmap(photo.scaled(kPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->show();
    } else {
        // Drops the previous photo as well, so it cannot reappear if the label is shown again.
        image->clear();
        image->hide();
    }
}

void layOutEditor(QWidget* window, QGroupBox* fields, QGroupBox* photos, const std::array<QPushButton*, 2>& buttons,
                  const std::function<void(int index)>& clicked)
{
    auto* top = new QHBoxLayout;
    top->addWidget(fields, 1);
    top->addWidget(photos);
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (int index = 0; index < static_cast<int>(buttons.size()); ++index) {
        QPushButton* button = buttons[static_cast<std::size_t>(index)];
        button->setAutoDefault(true);
        row->addWidget(button);
        // The lambda holds its own copies of the callback and the index, so the caller's function
        // object need not outlive this call. With window as context, the connection ends when the
        // window is destroyed.
        QObject::connect(button, &QPushButton::clicked, window, [clicked, index] { clicked(index); });
    }
    auto* page = new QVBoxLayout(window);
    page->addLayout(top, 1);
    page->addLayout(row);
}

}  // namespace vurno
