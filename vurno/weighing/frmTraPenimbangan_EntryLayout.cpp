// The weighing screen's layout: the company, the link-error notice and the live weight on top,
// the entry fields, the weights and the photo in the middle, the two grids below.
//
// Nothing may move while the operator works: a control that shows and hides (the link-error
// notice and its blinking label, the whole plate, the photo) keeps its place reserved while
// hidden, and a label whose text changes (the live weight, the step, the weights) has a size
// that does not follow its text. A click aimed at "Timbang" must land on "Timbang" whatever the
// indicator is doing. The screen is also kept small enough for the main window of a 1280x800 or
// 1366x768 screen, and shrinks to the room the main window gives it.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "vurno/weighing/PlateNumber.h"

#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTextDocument>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace vurno {

namespace {

// The weight before any frame arrived, readable on the dark panel.
const QColor kIdleWeightColour(0xC0, 0xC0, 0xC0);

// The widest texts the live weight and the value labels ever show: the indicator's nine-digit
// weight field, grouped, and the "no weight" dashes.
const QStringList kWeightTexts{QStringLiteral("-999,999,999"), QStringLiteral("- - - - -")};
const QString kDateTimeText = QStringLiteral("28/12/2026 23:59:59");
const QStringList kSequenceTexts{QStringLiteral("Penimbangan Pertama"), QStringLiteral("Penimbangan Kedua"),
                                 QStringLiteral("Ready")};
const QString kNoRecordText = QStringLiteral("26999999");
const QString kWeighingCodeText = QStringLiteral("99999999");

QFont scaledFont(const QWidget* widget, double factor, bool bold)
{
    QFont font = widget->font();
    font.setPointSizeF(font.pointSizeF() * factor);
    font.setBold(bold);
    return font;
}

int widest(const QFontMetrics& metrics, const QStringList& texts)
{
    int width = 0;
    for (const QString& text : texts)
        width = std::max(width, metrics.horizontalAdvance(text));
    return width;
}

// The plate character that takes the most room, so that any plate the segments allow fits.
QChar widestPlateCharacter(const QFontMetrics& metrics)
{
    QChar found = u'W';
    for (char16_t c = u' '; c <= u'z'; ++c) {
        if (isPlateCharacter(QChar(c)) && metrics.horizontalAdvance(QChar(c)) > metrics.horizontalAdvance(found))
            found = QChar(c);
    }
    return found;
}

// The width a line edit needs to show `text` in full, with its frame, margins and cursor.
int lineEditWidthFor(const QLineEdit* box, const QString& text)
{
    const QFontMetrics metrics = box->fontMetrics();
    // A line edit's size hint is 17 "x" plus its frame and margins.
    const int chrome = box->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x');
    return chrome + metrics.horizontalAdvance(text) + 2;  // the cursor behind the last character
}

// The width a plate box needs to show `characters` of the widest plate character.
int plateBoxWidth(const QLineEdit* box, int characters)
{
    return lineEditWidthFor(box, QString(characters, widestPlateCharacter(box->fontMetrics())));
}

// A label whose text changes keeps the width given here instead of following its text.
void fixWidthFor(QLabel* label, int textWidth)
{
    label->setFixedWidth(textWidth + 2 * label->frameWidth() + 2 * label->margin() + 8);
}

// Hidden, the widget keeps its room in the layout.
void keepRoomWhenHidden(QWidget* widget)
{
    QSizePolicy policy = widget->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    widget->setSizePolicy(policy);
}

}  // namespace

void frmTraPenimbangan_Entry::buildLayout()
{
    // Company identity, top left; a long name is cut at the edge rather than pushing the screen.
    lblNamaPerusahaan->setFont(scaledFont(lblNamaPerusahaan, 1.5, true));
    for (QLabel* label : {lblNamaPerusahaan, lblAlamat1, LblAlamat2})
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* identityText = new QVBoxLayout;
    identityText->addWidget(lblNamaPerusahaan);
    identityText->addWidget(lblAlamat1);
    identityText->addWidget(LblAlamat2);
    identityText->addStretch();
    auto* identity = new QHBoxLayout;
    identity->addWidget(picLogo, 0, Qt::AlignTop);
    identity->addLayout(identityText, 1);

    // The live weight, top right: large and clear on a dark panel, readable across the room. The
    // panel has one fixed size, whatever weight or link text it shows.
    auto* livePanel = new QFrame(this);
    livePanel->setFrameShape(QFrame::Box);
    livePanel->setAutoFillBackground(true);
    QPalette dark = livePanel->palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, kIdleWeightColour);
    livePanel->setPalette(dark);
    lblBeratTim->setFont(scaledFont(lblBeratTim, 3.4, true));
    lblBeratTim->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblBeratTim->setFixedSize(widest(lblBeratTim->fontMetrics(), kWeightTexts) + 8,
                              lblBeratTim->fontMetrics().height());
    Label17->setFont(scaledFont(Label17, 2.0, true));
    Label17->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    Label17->setFixedSize(Label17->fontMetrics().horizontalAdvance(QStringLiteral("kg")) + 8, lblBeratTim->height());
    lblStatusTim->setFont(scaledFont(lblStatusTim, 2.0, true));
    lblStatusTim->setAlignment(Qt::AlignCenter);
    lblStatusTim->setFixedSize(std::max(32, lblStatusTim->fontMetrics().horizontalAdvance(u'O') + 8),
                               lblBeratTim->height());
    lblIndicatorStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblIndicatorStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* weightRow = new QHBoxLayout;
    weightRow->setSpacing(4);
    weightRow->addWidget(lblStatusTim);
    weightRow->addWidget(lblBeratTim);
    weightRow->addWidget(Label17);
    auto* live = new QVBoxLayout(livePanel);
    live->setContentsMargins(6, 4, 6, 4);
    live->setSpacing(2);
    live->addLayout(weightRow);
    live->addWidget(lblIndicatorStatus);

    // The link-error notice beside the live weight, in a slot of its own that stays reserved
    // while the link is well: showing, blinking or hiding it moves nothing.
    fraComError->setFrameShape(QFrame::Box);
    fraComError->setAutoFillBackground(true);
    QPalette warning = fraComError->palette();
    warning.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xC0));
    warning.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    fraComError->setPalette(warning);
    lblComError->setFont(scaledFont(lblComError, 1.2, true));
    txtComError->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtComError->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtComError->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        const QFontMetrics metrics = txtComError->fontMetrics();
        const QStringList lines = txtComError->toPlainText().split(u'\n');
        const int chrome =
            2 * txtComError->frameWidth() + 2 * static_cast<int>(txtComError->document()->documentMargin()) + 4;
        txtComError->setFixedSize(widest(metrics, lines) + chrome,
                                  static_cast<int>(lines.size()) * metrics.lineSpacing() + chrome);
    }
    auto* notice = new QGridLayout(fraComError);
    notice->setContentsMargins(6, 2, 6, 4);
    notice->setVerticalSpacing(2);
    // lblBackComError is the band behind the blinking caption.
    notice->addWidget(lblBackComError, 0, 0);
    notice->addWidget(lblComError, 0, 0);
    notice->addWidget(txtComError, 1, 0);
    fraComError->setFixedSize(fraComError->sizeHint());
    lblComError->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    keepRoomWhenHidden(lblComError);
    keepRoomWhenHidden(fraComError);

    // Both panels of the top row are as high as the taller of the two.
    livePanel->setFixedSize(livePanel->sizeHint().width(),
                            std::max(livePanel->sizeHint().height(), fraComError->height()));
    fraComError->setFixedHeight(livePanel->height());
    // Laid out now, hidden as it is, so that its first showing puts nothing anywhere new.
    fraComError->ensurePolished();
    notice->activate();

    auto* top = new QHBoxLayout;
    top->addLayout(identity, 1);
    top->addWidget(fraComError);
    top->addWidget(livePanel);

    // Entry fields. The whole plate, under its segments, has its room whether shown or not, wide
    // enough for the longest plate the segments allow.
    auto* segments = new QHBoxLayout;
    for (int i = 1; i <= 3; ++i) {
        TxtNopol[i]->setFixedWidth(plateBoxWidth(TxtNopol[i], kPlateSegmentLength));
        segments->addWidget(TxtNopol[i]);
    }
    segments->addStretch();
    QFont wholePlate = TxtNopol[0]->font();
    wholePlate.setBold(true);
    TxtNopol[0]->setFont(wholePlate);
    TxtNopol[0]->setFixedWidth(plateBoxWidth(TxtNopol[0], kPlateLength));
    keepRoomWhenHidden(TxtNopol[0]);
    txtKode->setFixedWidth(lineEditWidthFor(txtKode, kWeighingCodeText));
    auto* plate = new QHBoxLayout;
    plate->addWidget(TxtNopol[0]);
    plate->addStretch();
    plate->addWidget(new QLabel(QStringLiteral("Kode : "), this));
    plate->addWidget(txtKode);

    fixWidthFor(lblNoRec, lblNoRec->fontMetrics().horizontalAdvance(kNoRecordText));
    auto* record = new QHBoxLayout;
    record->addWidget(lblNoRec);
    record->addWidget(new QLabel(QStringLiteral("Clerk : "), this));
    record->addWidget(txtClerk1, 1);
    record->addWidget(lblJenisTruck);
    Text2->setFixedWidth(32);
    Text4->setFixedWidth(32);
    record->addWidget(Text2);
    record->addWidget(Text4);

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(4);
    const auto addRow = [&](int row, const QString& caption, QLayout* layout, QWidget* widget) {
        fields->addWidget(new QLabel(caption, this), row, 0);
        if (layout)
            fields->addLayout(layout, row, 1);
        else
            fields->addWidget(widget, row, 1);
    };
    addRow(0, QStringLiteral("No Polisi : "), segments, nullptr);
    addRow(1, QString(), plate, nullptr);
    addRow(2, QStringLiteral("Perusahaan : "), nullptr, cboPeru);
    addRow(3, QStringLiteral("Barang : "), nullptr, cboBrg);
    addRow(4, QStringLiteral("Nama Sopir : "), nullptr, txtSopir);
    addRow(5, QStringLiteral("Keterangan : "), nullptr, TxtKet);
    addRow(6, QStringLiteral("No Record  : "), record, nullptr);
    fields->setColumnStretch(1, 1);
    fields->setRowStretch(7, 1);
    auto* entryBox = new QGroupBox(this);
    entryBox->setLayout(fields);

    // Weights, times, step and buttons; the values keep their width whatever they show.
    auto* weights = new QGridLayout;
    weights->setVerticalSpacing(4);
    const auto addWeight = [&](int row, const QString& caption, QLabel* value) {
        fixWidthFor(value, widest(value->fontMetrics(), kWeightTexts));
        weights->addWidget(new QLabel(caption, this), row, 0);
        weights->addWidget(value, row, 1);
        weights->addWidget(new QLabel(QStringLiteral("kg"), this), row, 2);
    };
    addWeight(0, QStringLiteral("Berat 1 "), lblBerat1);
    addWeight(1, QStringLiteral("Berat 2"), lblBerat2);
    addWeight(2, QStringLiteral("Netto "), lblNetto);
    for (int index : {1, 2})
        fixWidthFor(lblTglJam.at(index), lblTglJam.at(index)->fontMetrics().horizontalAdvance(kDateTimeText));
    weights->addWidget(new QLabel(QStringLiteral("Waktu Penimbangan I   :"), this), 3, 0);
    weights->addWidget(lblTglJam.at(1), 3, 1, 1, 2);
    weights->addWidget(new QLabel(QStringLiteral("Waktu Penimbangan II  :"), this), 4, 0);
    weights->addWidget(lblTglJam.at(2), 4, 1, 1, 2);
    lblSequence->setFont(scaledFont(lblSequence, 1.5, true));
    lblSequence->setAlignment(Qt::AlignCenter);
    lblSequence->setMinimumWidth(widest(lblSequence->fontMetrics(), kSequenceTexts) + 8);
    lblSequence->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* buttons = new QHBoxLayout;
    for (int index : {WeighButton, CloseButton, CancelButton})
        buttons->addWidget(cmdEntry[index]);
    cmdEntry[WeighButton]->setFont(scaledFont(cmdEntry[WeighButton], 1.3, true));
    auto* weighing = new QVBoxLayout;
    weighing->setSpacing(4);
    weighing->addLayout(weights);
    weighing->addWidget(lblSequence);
    weighing->addStretch();
    weighing->addLayout(buttons);
    auto* weighingBox = new QGroupBox(this);
    weighingBox->setLayout(weighing);

    // The first weighing's photo, or the notice that there is none, in one fixed slot.
    auto* photoSlot = new QWidget(this);
    photoSlot->setFixedSize(imgTimbang1->size());
    for (QLabel* shown : {imgTimbang1, lblNoPhoto}) {
        const bool hidden = shown->isHidden();
        shown->setParent(photoSlot);
        shown->setGeometry(QRect(QPoint(0, 0), photoSlot->size()));
        shown->setHidden(hidden);
    }
    lblNoPhoto->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    auto* photo = new QVBoxLayout;
    photo->setSpacing(2);
    photo->addWidget(new QLabel(QStringLiteral("Foto penimbangan I "), this));
    photo->addWidget(photoSlot);
    photo->addStretch();
    auto* photoBox = new QGroupBox(this);
    photoBox->setLayout(photo);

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
    open->setContentsMargins(6, 4, 6, 4);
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
    completed->setContentsMargins(6, 4, 6, 4);
    completed->addWidget(FlexDataSelesai, 1);
    completed->addLayout(completedButtons);

    // The grids show a few rows at the least; the rest of the height is theirs.
    for (platform::forms::FlexGrid* grid : {Flex, FlexDataSelesai})
        grid->setMinimumHeight(5 * grid->fontMetrics().height());
    auto* grids = new QHBoxLayout;
    grids->addWidget(Frame4, 1);
    grids->addWidget(completedBox, 1);

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(6, 6, 6, 6);
    page->setSpacing(4);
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

void frmTraPenimbangan_Entry::fitIntoMdiArea()
{
    QMdiSubWindow* sub = subWindow();
    // An area not on screen yet has no size worth fitting to.
    if (sub == nullptr || sub->mdiArea() == nullptr || !sub->mdiArea()->isVisible())
        return;
    // The frame and title bar are the subwindow's contents margins; its layout may add its own.
    sub->ensurePolished();
    QMargins frame = sub->contentsMargins();
    if (const QLayout* layout = sub->layout())
        frame += layout->contentsMargins();
    const QSize room = sub->mdiArea()->viewport()->size().shrunkBy(frame);
    const QSize client = size().boundedTo(room).expandedTo(minimumSizeHint());
    resize(client);
    sub->resize(client.grownBy(frame));
}

}  // namespace vurno
