// The weighing screen: its controls, load and unload, the numbers it draws, the weighing in
// hand (loading an open weighing, clearing, the plate-entry and details modes) and its buttons.
// The plate entry is in PlateEntry.cpp, the weigh action and the tickets in WeighingAction.cpp.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "platform/db/Connection.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/FocusColours.h"
#include "platform/forms/FormRegistry.h"
#include "platform/forms/FormTimer.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/forms/StatusBar.h"
#include "platform/vb/Clock.h"
#include "platform/vb/DateText.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/MasterDataMessages.h"
#include "vurno/core/Program.h"
#include "vurno/core/frmUtama.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/IndicatorLabels.h"
#include "vurno/weighing/IndicatorLink.h"
#include "vurno/weighing/PhotoNames.h"
#include "vurno/weighing/RecordNumbering.h"
#include "vurno/weighing/WeighingQueries.h"

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

namespace {

const QString kPesan = QStringLiteral("Pesan");
const QString kCrLf = QStringLiteral("\r\n");

const QString kReady = QStringLiteral("Ready");
const QString kReadyPanel = QStringLiteral("Ready...");
const QString kNoWeight = QStringLiteral("- - - - -");
// Groups the thousands and keeps a digit for zero: 12500 is drawn as 12,500 and 0 as 0.
const QString kWeight = QStringLiteral("#,##0");

const QString kNoCode = QStringLiteral("Kode Transaksi Masih Kosong !");
// Also covers a plate typed but not entered: the weigh check reads TxtNopol[0], the joined plate,
// which stays empty while only the segments 1 to 3 hold text.
const QString kNoPlate = QStringLiteral("No Polisi Kendaraan Masih Kosong, ") + kCrLf +
                         QStringLiteral(" atau anda belum menekan enter di kolom nomor polisi");
const QString kNoCompany = QStringLiteral("Nama Supplier tidak boleh kosong");
const QString kNoMaterial = QStringLiteral("Nama material tidak boleh kosong");

const QString kNumbersUsedUp =
    QStringLiteral("Nomor record tahun ini sudah habis (999999). Hubungi Administrator anda.");
const QString kNoImageHandle = QStringLiteral("Initializing Image handle failed.");

const QString kPlateTip = QStringLiteral(
    "Anda harus menekan enter setelah mengisi nomor polisi, untuk pindah ke segmen no polisi lainnya tekan "
    "tombol spasi");
const QString kComErrorAdvice = QStringLiteral(
    "Komunikasi dengan timbangan bermasalah, \n1. Pastikan indicator timbangan dalam keadaan menyala\n"
    "2. Periksa setting com di menu pengaturan\n3. Periksa kondisi kabel data antara indicator dan komputer");

constexpr int kIconNumber = 61;
// Caps what can be typed to the length of the stored column; if the column changes, its cap has to
// change with it.
constexpr int kSopirLength = 50;  // TblTrans_Penimbangan1.Sopir
constexpr int kKetLength = 100;   // DeliveryNote
const QSize kLogoSize(96, 72);
const QSize kPhotoSize(160, 120);
const QSize kClientSize(1060, 640);

// &HFFFFFF of the plate-entry mode.
const QColor kOpenFieldColour(0xFF, 0xFF, 0xFF);

void setFieldBackground(QWidget* field, const QColor& colour)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour);
    field->setPalette(palette);
}

// The system colour of a text field's background (&H80000005).
QColor systemFieldColour(const QWidget* field)
{
    // Asks the application, not the field: the field's own palette may still hold the white set by
    // BukaNopol, and reading that back would not restore the normal colour.
    return QApplication::palette(field).color(QPalette::Base);
}

QLabel* valueLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMinimumWidth(110);
    return label;
}

QLabel* weightLabel(QWidget* parent)
{
    QLabel* label = valueLabel(QStringLiteral("0"), parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    label->setFont(font);
    return label;
}

}  // namespace

// C++ initialises members in the order the class declares them, whatever the order here. The
// declaration must keep fraComError ahead of its child controls, the indicator widgets ahead of
// labels_, and labels_ ahead of link_, because each is used to build the next. The same order
// makes link_ go first on destruction, before the labels it was given.
frmTraPenimbangan_Entry::frmTraPenimbangan_Entry()
    : picLogo(new QLabel(this)),
      lblNamaPerusahaan(new QLabel(this)),
      lblAlamat1(new QLabel(this)),
      LblAlamat2(new QLabel(this)),
      TxtNopol{new QLineEdit(this), new QLineEdit(this), new QLineEdit(this), new QLineEdit(this)},
      txtKode(new QLineEdit(this)),
      txtClerk1(new QLineEdit(this)),
      cboPeru(new DataCombo(this)),
      cboBrg(new DataCombo(this)),
      txtSopir(new QLineEdit(this)),
      TxtKet(new QLineEdit(this)),
      lblNoRec(valueLabel(QString(), this)),
      lblSequence(new QLabel(kReady, this)),
      lblJenisTruck(new QLabel(this)),
      Text2(new QLineEdit(this)),
      Text4(new QLineEdit(this)),
      lblBeratTim(new QLabel(kNoWeight, this)),
      Label17(new QLabel(QStringLiteral("kg"), this)),
      lblStatusTim(new QLabel(QStringLiteral("o"), this)),
      lblIndicatorStatus(new QLabel(QStringLiteral("Weighing indicator Disconnected"), this)),
      fraComError(new QFrame(this)),
      txtComError(new QPlainTextEdit(kComErrorAdvice, fraComError)),
      lblComError(new QLabel(QStringLiteral("Problem Komunikasi timbangan"), fraComError)),
      lblBackComError(new QLabel(fraComError)),
      txtbalikangka(new QLineEdit(QStringLiteral("123"), this)),
      lblBerat1(weightLabel(this)),
      lblBerat2(weightLabel(this)),
      lblNetto(weightLabel(this)),
      lblTglJam{{1, valueLabel(QString(), this)}, {2, valueLabel(QString(), this)}},
      cmdEntry{new QPushButton(QStringLiteral("Timbang"), this),
               new QPushButton(QStringLiteral("Tutup"), this),
               new QPushButton(QStringLiteral("Batal [Esc]"), this),
               new QPushButton(QStringLiteral("Refresh"), this),
               new QPushButton(QStringLiteral("Refresh"), this),
               new QPushButton(QStringLiteral("Cetak Ulang Tiket"), this)},
      Frame4(new QGroupBox(QStringLiteral("Truk belum melakukan penimbangan kedua"), this)),
      Flex(new FlexGrid(this)),
      SRow(new QLabel(this)),
      pgbLoad(new QProgressBar(this)),
      FlexDataSelesai(new FlexGrid(this)),
      ProgressBar1(new QProgressBar(this)),
      imgTimbang1(new QLabel(this)),
      lblNoPhoto(new QLabel(QStringLiteral("Foto Penimbangan 1 untuk transaksi ini tidak ada "), this)),
      capturetmr(new FormTimer(this)),
      timerRefreshData(new FormTimer(this)),
      labels_(std::make_unique<IndicatorLabels>(indicatorWidgets())),
      link_(std::make_unique<IndicatorLink>(*labels_))
{
    setCaption(QStringLiteral(":: Entry Transaksi Penimbangan ::"));

    TxtNopol[0]->setReadOnly(true);  // the whole plate is the program's, joined from the segments
    TxtNopol[0]->hide();
    for (int i = 1; i <= 3; ++i)
        TxtNopol[i]->setToolTip(kPlateTip);
    txtKode->setReadOnly(true);
    txtClerk1->setReadOnly(true);
    txtSopir->setMaxLength(kSopirLength);
    TxtKet->setMaxLength(kKetLength);
    for (QLineEdit* box : {Text2, Text4}) {
        box->setReadOnly(true);
        box->setFocusPolicy(Qt::NoFocus);
    }
    txtbalikangka->hide();
    txtComError->setReadOnly(true);
    txtComError->setFocusPolicy(Qt::NoFocus);
    fraComError->hide();
    // The grids fill in a blink; their progress bars are kept but never needed on screen.
    pgbLoad->setTextVisible(false);
    pgbLoad->hide();
    ProgressBar1->setTextVisible(false);
    ProgressBar1->hide();
    imgTimbang1->setFixedSize(kPhotoSize);
    imgTimbang1->setAlignment(Qt::AlignCenter);
    imgTimbang1->hide();
    lblNoPhoto->setWordWrap(true);
    lblNoPhoto->hide();
    picLogo->setFixedSize(kLogoSize);
    picLogo->setAlignment(Qt::AlignCenter);
    picLogo->hide();

    for (int i = 0; i < static_cast<int>(cmdEntry.size()); ++i) {
        // Enter on a focused button presses it, as in every window of the station.
        cmdEntry[i]->setAutoDefault(true);
        // The button's place in the array is the Index cmdEntry_Click switches on, so the order in
        // the initialiser list must match the button constants. i is captured by value, as a
        // reference would dangle once the loop ends.
        connect(cmdEntry[i], &QPushButton::clicked, this, [this, i] { cmdEntry_Click(i); });
    }
    connect(Flex, &FlexGrid::DblClick, this, &frmTraPenimbangan_Entry::Flex_DblClick);
    connect(Flex, &FlexGrid::KeyDown, this, &frmTraPenimbangan_Entry::Flex_KeyDown);
    connect(Flex, &FlexGrid::RowColChange, this, &frmTraPenimbangan_Entry::Flex_RowColChange);

    // The capture timer serves a camera component this program does not have: it stays off.
    capturetmr->setInterval(40);
    capturetmr->setEnabled(false);
    connect(capturetmr, &FormTimer::Timer, this, &frmTraPenimbangan_Entry::capturetmr_Timer);
    timerRefreshData->setInterval(60000);
    connect(timerRefreshData, &FormTimer::Timer, this, &frmTraPenimbangan_Entry::timerRefreshData_Timer);

    buildLayout();
    connectPlateBoxes();

    // Enter walks from the company to the delivery note and lands on the weigh button, where the
    // auto-default set above lets one more Enter press it.
    setEnterOrder({cboPeru, cboBrg, txtSopir, TxtKet, cmdEntry[WeighButton]});
    bindEscapeToCaption(*this);
    applyFocusColours(this);
    resize(kClientSize);
}

// Defaulted here because unique_ptr needs the full IndicatorLabels and IndicatorLink types to
// delete them, and this file includes both.
frmTraPenimbangan_Entry::~frmTraPenimbangan_Entry() = default;

// Called from the constructor's initialiser list, while the form is only partly built: it may read
// the widget pointers made before labels_ and nothing later. The callback holds this, so it must
// not outlive the form; it reads closing_ at each call, not when it is created.
IndicatorWidgets frmTraPenimbangan_Entry::indicatorWidgets()
{
    return {lblBeratTim,
            Label17,
            lblStatusTim,
            lblIndicatorStatus,
            fraComError,
            lblComError,
            txtbalikangka,
            [this](const QString& text) {
                // Once the window is closing, panel 1 says "Ready..." whatever the link still reports.
                if (!closing_)
                    setPanel1(text);
            }};
}

// ---- load and unload ----

void frmTraPenimbangan_Entry::Form_Load()
{
    fitIntoMdiArea();
    CenterForm(this);
    SetFormIcon(this, kIconNumber);
    // The code fetched here is for a new first weighing; if the plate turns out to have an open
    // weighing, panggil_data replaces it with that weighing's own code.
    NoAkhir1();
    IsiCbo();
    initgrid();
    TransMode = kTransMode1;
    refresh_data();
    SetComm();
    // The link's timer is switched on only after SetComm, so that no tick comes before the link
    // has been through its setup.
    link_->Tmr->setEnabled(true);
    lblNamaPerusahaan->setText(mdlGlbVar::CompanyName);
    lblAlamat1->setText(mdlGlbVar::CompanyAddress1);
    LblAlamat2->setText(mdlGlbVar::CompanyAddress2);
    BukaNopol();
    cameraOn_ = true;
    imageHandle_ = 0;
    checkCamera();
    loadLogo();
    // The operator starts with the plate: the screen opens with the first segment ready to type.
    TxtNopol[1]->setFocus();
}

void frmTraPenimbangan_Entry::Form_Unload(bool& /*cancel*/)
{
    // The link's ports and connection end with the window.
    closing_ = true;
    // Goes straight to the panel, past the callback that closing_ has just silenced; the flag has
    // to be set first, or a late report could overwrite this text.
    setPanel1(kReadyPanel);
}

void frmTraPenimbangan_Entry::loadLogo()
{
    // Two conditions must hold for a logo to appear: the setting makes the label visible and the
    // file fills it. With the key missing, the default "0" keeps it hidden.
    const QString wanted =
        ReadINI(kSettingsSection, QStringLiteral("logoPerusahaan"), QStringLiteral("0"), mdlGlbVar::IniFile);
    try {
        picLogo->setVisible(platform::vb::Val(wanted) == 1);
    } catch (const VbError& e) {
        // A setting too large to read shows no logo; the screen works on.
        picLogo->setVisible(false);
        // Built as a new error with the same number and the setting's name added to the text, so
        // the operator can tell which entry to correct.
        reportError(VbError(e.number(), e.description() + QStringLiteral(" (setting logoPerusahaan)")));
        return;
    }
    // No logo file means no logo: the screen works on without one.
    const QString path = logoFilePath();
    // The picture is fitted inside 96 by 72 without distortion: a 192 by 192 file comes out 72 by
    // 72, because the height is the tighter limit.
    QPixmap logo;
    if (QFileInfo::exists(path) && logo.load(path))
        picLogo->setPixmap(logo.scaled(kLogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void frmTraPenimbangan_Entry::checkCamera()
{
    if (cameraOn_ && imageHandle_ == 0)
        MsgBox(kNoImageHandle, vbOKOnly);
}

void frmTraPenimbangan_Entry::setPanel1(const QString& text)
{
    if (QPointer<frmUtama> main = mainWindow())
        main->sbrUtama->setText(1, text);
}

void frmTraPenimbangan_Entry::reportError(const VbError& error)
{
    showTrappedFailure(error, QStringLiteral(" Hubungi Divisi IT PT KORADUN "));
}

// ---- the indicator link ----

void frmTraPenimbangan_Entry::SetComm()
{
    link_->SetComm();
}

// ---- numbering ----

void frmTraPenimbangan_Entry::NoAkhir1()
{
    try {
        // The member and the text box are set together here and emptied together in the handler,
        // so a failed read cannot leave an old code in either of them.
        kodeTimb1_ = nextKodeTimb1(weighingConnection());
        txtKode->setText(QString::number(*kodeTimb1_));
    } catch (const VbError& e) {
        // An empty code stops the weigh button with its own message.
        kodeTimb1_.reset();
        txtKode->clear();
        reportError(e);
    }
}

// Returns true only with the new number in lblNoRec; on each false the label is empty and the
// operator has been given a message, so a caller can simply stop.
bool frmTraPenimbangan_Entry::NoRecord()
{
    try {
        const std::optional<QString> number = nextNoRecord(weighingConnection(), platform::vb::Date());
        if (!number) {
            lblNoRec->clear();
            MsgBox(kNumbersUsedUp, vbCritical, kPesan);
            return false;
        }
        // Stored before it is shown: if the store throws, the handler clears the label and the
        // number is not offered. Numbers after the year's first are not written here.
        if (isFirstNoRecordOfYear(*number))
            storeLastNoRecord(weighingConnection(), *number);
        lblNoRec->setText(*number);
        return true;
    } catch (const VbError& e) {
        lblNoRec->clear();
        reportError(e);
        return false;
    }
}

// ---- the weighing in hand ----

void frmTraPenimbangan_Entry::panggil_data()
{
    try {
        const std::optional<platform::db::Row> found =
            openWeighingOfPlate(weighingConnection(), Trim(TxtNopol[0]->text()));
        // Sits between the query and the test for a result: a truck with no open weighing also
        // needs its details enabled, while a query that throws skips the lock and leaves the plate
        // open for another try.
        KunciNopol();
        if (!found)
            return;
        const platform::db::Row& row = *found;
        loaded_ = LoadedFirstWeighing{row[QStringLiteral("KodeTimb1")].toInt(), row[QStringLiteral("Berat1")].toInt(),
                                      row[QStringLiteral("Tgl")].toDateTime()};
        kodeTimb1_ = loaded_->kodeTimb1;
        txtKode->setText(QString::number(loaded_->kodeTimb1));
        txtSopir->setText(Trim(row[QStringLiteral("Sopir")].toString()));
        // Chosen by key: two companies may share a name. A master added at another station
        // since the lists were filled is fetched with a refill.
        const std::int64_t company = row[QStringLiteral("KodePeru")].toInt();
        const std::int64_t material = row[QStringLiteral("KodeBrg")].toInt();
        // The || stops at the first miss: with an unlisted company the material is not even tried.
        // So after the refill both keys are set again, not just the one that failed.
        if (!cboPeru->setSelectedKey(company) || !cboBrg->setSelectedKey(material)) {
            IsiCbo();
            cboPeru->setSelectedKey(company);
            cboBrg->setSelectedKey(material);
        }
        TxtKet->setText(Trim(row[QStringLiteral("DeliveryNote")].toString()));
        lblBerat1->setText(platform::vb::Format(loaded_->berat1, kWeight));
        lblTglJam.at(1)->setText(platform::vb::generalDateTime(loaded_->tgl));
        txtClerk1->setText(Trim(row[QStringLiteral("Clerk1")].toString()));
        showFirstPhoto();
    } catch (const VbError& e) {
        reportError(e);
    }
}

// A file that exists but cannot be read as an image counts as not found. Exactly one of the photo
// and the lblNoPhoto notice is then switched on; with the camera off the method leaves both as
// they were.
void frmTraPenimbangan_Entry::showFirstPhoto()
{
    if (!cameraOn_)
        return;
    const QString path = fotoFileName(openFirstPhotoName(Trim(TxtNopol[0]->text())));
    QPixmap photo;
    const bool found = QFileInfo::exists(path) && photo.load(path);
    if (found)
        imgTimbang1->setPixmap(photo.scaled(kPhotoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    else
        imgTimbang1->clear();
    imgTimbang1->setVisible(found);
    lblNoPhoto->setVisible(!found);
    imgTimbang1->update();
}

void frmTraPenimbangan_Entry::showPlate(const QString& plate)
{
    TxtNopol[0]->setText(plate);
    TxtNopol[0]->setVisible(!plate.isEmpty());
}

// Returns the screen to plate entry. The kept data goes with the visible fields: loaded_, picked_
// or captured_ left filled would carry one truck's values over to the next.
void frmTraPenimbangan_Entry::KosongTxt()
{
    showPlate(QString());
    for (int i = 1; i <= 3; ++i)
        TxtNopol[i]->clear();
    cboPeru->clearSelection();
    cboBrg->clearSelection();
    txtSopir->clear();
    TxtKet->clear();
    // The labels are keyed 1 and 2 for the two weighings, not from 0; at() throws for a key that
    // is not there.
    lblTglJam.at(1)->clear();
    lblTglJam.at(2)->clear();
    lblNoRec->clear();
    lblBerat1->setText(QStringLiteral("0"));
    lblBerat2->setText(QStringLiteral("0"));
    lblNetto->setText(QStringLiteral("0"));
    BukaNopol();
    imgTimbang1->hide();
    lblNoPhoto->hide();
    Frame4->show();
    lblSequence->setText(kReady);
    // txtKode, txtClerk1 and TransMode stay until the next plate lookup.
    loaded_.reset();
    picked_.reset();
    captured_.reset();
}

// The reverse of KunciNopol: only one side can be filled in at a time, either the plate segments
// or the four details. A control added to one of the two methods needs its counterpart in the
// other, or cancelling leaves it stuck in the wrong mode.
void frmTraPenimbangan_Entry::BukaNopol()
{
    for (int i = 1; i <= 3; ++i) {
        TxtNopol[i]->setReadOnly(false);
        setFieldBackground(TxtNopol[i], kOpenFieldColour);
    }
    setFieldBackground(Text2, kOpenFieldColour);
    setFieldBackground(Text4, kOpenFieldColour);
    // The casts give the list one element type; pointers to different classes would not let the
    // loop deduce it.
    for (QWidget* detail : {static_cast<QWidget*>(cboPeru), static_cast<QWidget*>(cboBrg),
                            static_cast<QWidget*>(txtSopir), static_cast<QWidget*>(TxtKet)})
        detail->setEnabled(false);
}

// Called by panggil_data once the lookup query has succeeded. The segments then stay read-only
// until BukaNopol runs again, so the details typed stay tied to the plate that was looked up.
void frmTraPenimbangan_Entry::KunciNopol()
{
    for (int i = 1; i <= 3; ++i) {
        TxtNopol[i]->setReadOnly(true);
        setFieldBackground(TxtNopol[i], systemFieldColour(TxtNopol[i]));
    }
    setFieldBackground(Text2, systemFieldColour(Text2));
    setFieldBackground(Text4, systemFieldColour(Text4));
    for (QWidget* detail : {static_cast<QWidget*>(cboPeru), static_cast<QWidget*>(cboBrg),
                            static_cast<QWidget*>(txtSopir), static_cast<QWidget*>(TxtKet)})
        detail->setEnabled(true);
}

// ---- buttons ----

void frmTraPenimbangan_Entry::cmdEntry_Click(int Index)
{
    switch (Index) {
        case WeighButton: {
            // The focus moves after the message, to the control that needs filling. The missing
            // code passes nullptr, since txtKode is read-only and the operator cannot type one.
            const auto refuse = [](const QString& prompt, QWidget* focus) {
                MsgBox(prompt, vbInformation, kPesan);
                if (focus)
                    focus->setFocus();
            };
            // The checks stop at the first failure, so the operator gets one message at a time:
            // with plate and company both empty, only the plate message comes. Timbang is reached
            // only when all four pass.
            if (Trim(txtKode->text()).isEmpty())
                refuse(kNoCode, nullptr);
            else if (Trim(TxtNopol[0]->text()).isEmpty())
                refuse(kNoPlate, TxtNopol[1]);
            // A name shown is not enough: the weighing is stored by the chosen row's key.
            else if (Trim(cboPeru->text()).isEmpty() || !cboPeru->selectedKey())
                refuse(kNoCompany, cboPeru);
            else if (Trim(cboBrg->text()).isEmpty() || !cboBrg->selectedKey())
                refuse(kNoMaterial, cboBrg);
            else
                Timbang();
            break;
        }
        case CloseButton:
            unload();
            break;
        case CancelButton:
            // KosongTxt must come first: it makes the segments writable again through BukaNopol,
            // so the focus lands on a box ready for typing.
            KosongTxt();
            TxtNopol[1]->setFocus();
            break;
        case RefreshOpenButton:
        case RefreshCompletedButton:
            refresh_data();
            break;
        case ReprintButton:
            reprintTicket();
            break;
        default:
            break;
    }
}

void frmTraPenimbangan_Entry::start_capture() {}

void frmTraPenimbangan_Entry::stop_capture() {}

void frmTraPenimbangan_Entry::capturetmr_Timer() {}

}  // namespace vurno
