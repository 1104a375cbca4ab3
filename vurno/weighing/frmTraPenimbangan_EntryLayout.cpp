// The weighing screen's layout: the company and the live weight on top, the entry fields, the
// weights and the photo in the middle, the two grids below.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

namespace vurno {

namespace {

// The weight before any frame arrived, readable on the dark panel.
const QColor kIdleWeightColour(0xC0, 0xC0, 0xC0);

QFont scaledFont(const QWidget* widget, double factor, bool bold)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

}  // namespace

void frmTraPenimbangan_Entry::buildLayout()
{
    // Company identity, top left.
    lblNamaPerusahaan->setFont(scaledFont(lblNamaPerusahaan, 1.5, true));
    auto* identityText = new QVBoxLayout;
    identityText->addWidget(lblNamaPerusahaan);
    identityText->addWidget(lblAlamat1);
    identityText->addWidget(LblAlamat2);
    identityText->addStretch();
    auto* identity = new QHBoxLayout;
    identity->addWidget(picLogo);
    identity->addLayout(identityText, 1);

    // The live weight, top right: large and clear on a dark panel, readable across the room.
    auto* livePanel = new QFrame(this);
    livePanel->setFrameShape(QFrame::Box);
    livePanel->setAutoFillBackground(true);
    QPalette dark = livePanel->palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, kIdleWeightColour);
    livePanel->setPalette(dark);
    lblBeratTim->setFont(scaledFont(lblBeratTim, 4.0, true));
    lblBeratTim->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBeratTim->setMinimumWidth(360);
    Label17->setFont(scaledFont(Label17, 2.0, true));
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    lblStatusTim->setFont(scaledFont(lblStatusTim, 2.0, true));
    lblStatusTim->setAlignment(Qt::AlignCenter);
    lblStatusTim->setMinimumWidth(32);
    lblIndicatorStatus->setAlignment(Qt::AlignRight);
    auto* weightRow = new QHBoxLayout;
    weightRow->addWidget(lblStatusTim);
    weightRow->addWidget(lblBeratTim, 1);
    weightRow->addWidget(Label17);
    auto* live = new QVBoxLayout(livePanel);
    live->addLayout(weightRow);
    live->addWidget(lblIndicatorStatus);

    // The link-error notice under the live weight, shown while the indicator is silent.
    fraComError->setFrameShape(QFrame::Box);
    fraComError->setAutoFillBackground(true);
    QPalette warning = fraComError->palette();
    warning.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    warning.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    fraComError->setPalette(warning);
    lblComError->setFont(scaledFont(lblComError, 1.2, true));
    txtComError->setMaximumHeight(txtComError->fontMetrics().lineSpacing() * 5);
    auto* notice = new QVBoxLayout(fraComError);
    notice->addWidget(lblComError);
    notice->addWidget(txtComError);
    notice->addWidget(lblBackComError);

    auto* liveColumn = new QVBoxLayout;
    liveColumn->addWidget(livePanel);
    liveColumn->addWidget(fraComError);

    auto* top = new QHBoxLayout;
    top->addLayout(identity, 1);
    top->addLayout(liveColumn);

    // Entry fields.
    auto* plate = new QHBoxLayout;
    for (int i = 1; i <= 3; ++i) {
        TxtNopol[i]->setMaximumWidth(80);
        plate->addWidget(TxtNopol[i]);
    }
    plate->addWidget(TxtNopol[0], 1);
    plate->addStretch();
    auto* record = new QHBoxLayout;
    record->addWidget(lblNoRec);
    record->addWidget(lblJenisTruck, 1);
    Text2->setMaximumWidth(40);
    Text4->setMaximumWidth(40);
    record->addWidget(Text2);
    record->addWidget(Text4);
    auto* codes = new QHBoxLayout;
    txtKode->setMaximumWidth(110);
    codes->addWidget(txtKode);
    codes->addWidget(new QLabel(QStringLiteral("Clerk : "), this));
    codes->addWidget(txtClerk1, 1);

    auto* fields = new QGridLayout;
    const auto addRow = [&](int row, const QString& caption, QLayout* layout, QWidget* widget) {
        fields->addWidget(new QLabel(caption, this), row, 0);
        if (layout)
            fields->addLayout(layout, row, 1);
        else
            fields->addWidget(widget, row, 1);
    };
    addRow(0, QStringLiteral("No Polisi : "), plate, nullptr);
    addRow(1, QStringLiteral("Kode : "), codes, nullptr);
    addRow(2, QStringLiteral("Perusahaan : "), nullptr, cboPeru);
    addRow(3, QStringLiteral("Barang : "), nullptr, cboBrg);
    addRow(4, QStringLiteral("Nama Sopir : "), nullptr, txtSopir);
    addRow(5, QStringLiteral("Keterangan : "), nullptr, TxtKet);
    addRow(6, QStringLiteral("No Record  : "), record, nullptr);
    fields->setColumnStretch(1, 1);
    auto* entryBox = new QGroupBox(this);
    entryBox->setLayout(fields);

    // Weights, times, step and buttons.
    auto* weights = new QGridLayout;
    const auto addWeight = [&](int row, const QString& caption, QLabel* value) {
        weights->addWidget(new QLabel(caption, this), row, 0);
        weights->addWidget(value, row, 1);
        weights->addWidget(new QLabel(QStringLiteral("kg"), this), row, 2);
    };
    addWeight(0, QStringLiteral("Berat 1 "), lblBerat1);
    addWeight(1, QStringLiteral("Berat 2"), lblBerat2);
    addWeight(2, QStringLiteral("Netto "), lblNetto);
    weights->addWidget(new QLabel(QStringLiteral("Waktu Penimbangan I   :"), this), 3, 0);
    weights->addWidget(lblTglJam.at(1), 3, 1, 1, 2);
    weights->addWidget(new QLabel(QStringLiteral("Waktu Penimbangan II  :"), this), 4, 0);
    weights->addWidget(lblTglJam.at(2), 4, 1, 1, 2);
    lblSequence->setFont(scaledFont(lblSequence, 1.6, true));
    lblSequence->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    for (int index : {WeighButton, CloseButton, CancelButton})
        buttons->addWidget(cmdEntry[index]);
    cmdEntry[WeighButton]->setFont(scaledFont(cmdEntry[WeighButton], 1.3, true));
    auto* weighing = new QVBoxLayout;
    weighing->addLayout(weights);
    weighing->addWidget(lblSequence);
    weighing->addStretch();
    weighing->addLayout(buttons);
    auto* weighingBox = new QGroupBox(this);
    weighingBox->setLayout(weighing);

    // The first weighing's photo.
    auto* photo = new QVBoxLayout;
    photo->addWidget(new QLabel(QStringLiteral("Foto penimbangan I "), this));
    photo->addWidget(imgTimbang1);
    photo->addWidget(lblNoPhoto);
    photo->addStretch();
    auto* photoBox = new QGroupBox(this);
    photoBox->setLayout(photo);
    photoBox->setFixedWidth(imgTimbang1->width() + 24);

    auto* middle = new QHBoxLayout;
    middle->addWidget(entryBox, 3);
    middle->addWidget(weighingBox, 2);
    middle->addWidget(photoBox);

    // Open first weighings.
    auto* openStatus = new QHBoxLayout;
    openStatus->addWidget(cmdEntry[RefreshOpenButton]);
    openStatus->addWidget(pgbLoad, 1);
    openStatus->addStretch();
    openStatus->addWidget(SRow);
    auto* open = new QVBoxLayout(Frame4);
    open->addWidget(Flex, 1);
    open->addLayout(openStatus);

    // Completed today.
    auto* completedBox = new QGroupBox(QStringLiteral("Truk yang sudah selesai menimbang hari ini"), this);
    auto* completedButtons = new QHBoxLayout;
    completedButtons->addWidget(cmdEntry[RefreshCompletedButton]);
    completedButtons->addWidget(cmdEntry[ReprintButton]);
    completedButtons->addWidget(ProgressBar1, 1);
    completedButtons->addStretch();
    auto* completed = new QVBoxLayout(completedBox);
    completed->addWidget(FlexDataSelesai, 1);
    completed->addLayout(completedButtons);

    auto* grids = new QHBoxLayout;
    grids->addWidget(Frame4, 1);
    grids->addWidget(completedBox, 1);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(middle);
    page->addLayout(grids, 1);

    // Tab follows the operator's way through the screen.
    const std::vector<QWidget*> tabs{TxtNopol[1],
                                     TxtNopol[2],
                                     TxtNopol[3],
                                     cboPeru,
                                     cboBrg,
                                     txtSopir,
                                     TxtKet,
                                     cmdEntry[WeighButton],
                                     cmdEntry[CloseButton],
                                     cmdEntry[CancelButton],
                                     Flex,
                                     cmdEntry[RefreshOpenButton],
                                     FlexDataSelesai,
                                     cmdEntry[RefreshCompletedButton],
                                     cmdEntry[ReprintButton],
                                     txtKode};
    for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);
}

}  // namespace vurno
