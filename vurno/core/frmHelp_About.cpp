// The about window.
#include "vurno/core/frmHelp_About.h"

#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "vurno/core/mdlFunction.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

namespace {

// A weighbridge's scale: a beam balance with two pans on a pillar, drawn
// here so the window needs no picture file.
QPixmap scalePicture()
{
    // Every coordinate below is written for a 64 by 64 square. Changing kSize alone crops the
    // drawing or leaves an empty margin; it does not scale it.
    constexpr int kSize = 64;
    QPixmap picture(kSize, kSize);
    // A new QPixmap starts with undefined pixels, so it is cleared before painting; the
    // transparent ground lets the window's own colour show through.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor steel(0x2F, 0x4F, 0x6F);
    p.setPen(QPen(steel, 3, Qt::SolidLine, Qt::RoundCap));

    p.drawLine(32, 10, 32, 54);  // pillar
    p.drawLine(18, 56, 46, 56);  // foot
    p.drawLine(8, 16, 56, 16);   // beam
    p.setBrush(steel);
    p.drawEllipse(QPointF(32, 9), 3, 3);

    p.setPen(QPen(steel, 1.5));
    // x is the middle of a pan, 18 to each side of the pillar at 32. For x = 14 the hangers leave
    // the beam at 8 and 20 and end at 4 and 24, on a pan reaching from 2 to 26.
    for (const int x : {14, 50}) {
        p.drawLine(x - 6, 16, x - 10, 36);  // hangers
        p.drawLine(x + 6, 16, x + 10, 36);
        QPainterPath pan;
        pan.moveTo(x - 12, 36);
        // The control point at y = 48 only pulls the curve: the bowl's lowest point lies halfway,
        // at 42.
        pan.quadTo(x, 48, x + 12, 36);
        pan.closeSubpath();
        p.setBrush(QColor(0xC8, 0xA0, 0x3C));
        p.drawPath(pan);
    }
    return picture;
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    // The parent owns the label and deletes it. Wrapping is needed because the window has a fixed
    // width and the longer texts do not fit on one line.
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QString versionText(int major, int minor, int patch)
{
    return QStringLiteral("Version %1.%2.%3").arg(major).arg(minor).arg(patch);
}

// Builds the fixed parts only. The caption, Label1 and lblVersion get their texts in Form_Load.
frmHelp_About::frmHelp_About(QWidget* parent)
    : Form(parent),
      picIcon(new QLabel(this)),
      Label1(new QLabel(this)),
      lblVersion(new QLabel(this)),
      lblDescription(wrappedLabel(QStringLiteral("Program penimbangan truk untuk jembatan timbang"), this)),
      Label2(wrappedLabel(QStringLiteral("Untuk bantuan, hubungi Divisi IT perusahaan anda."), this)),
      Label3(new QLabel(QStringLiteral("Peringatan"), this)),
      lblDisclaimer(wrappedLabel(QStringLiteral("Program ini disediakan sebagaimana adanya, tanpa jaminan apa pun. "
                                                "Periksalah setiap hasil penimbangan sebelum dipakai sebagai dasar "
                                                "transaksi."),
                                 this)),
      cmdOK(new QPushButton(QStringLiteral("OK"), this))
{
    picIcon->setPixmap(scalePicture());
    picIcon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    QFont title = Label1->font();
    title.setBold(true);
    // The title grows from the label's own font, so a 10 point font gives a 16 point title.
    title.setPointSizeF(title.pointSizeF() * 1.6);
    Label1->setFont(title);
    QFont heading = Label3->font();
    heading.setBold(true);
    Label3->setFont(heading);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* texts = new QVBoxLayout;
    texts->addWidget(Label1);
    texts->addWidget(lblVersion);
    texts->addSpacing(8);
    texts->addWidget(lblDescription);
    texts->addWidget(Label2);
    // The stretch takes the spare height, which keeps the texts together at the top.
    texts->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(picIcon);
    top->addSpacing(12);
    top->addLayout(texts, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Label3, 0, Qt::AlignTop);
    bottom->addWidget(lblDisclaimer, 1);
    bottom->addSpacing(12);
    bottom->addWidget(cmdOK, 0, Qt::AlignBottom);

    auto* page = new QVBoxLayout(this);
    page->addLayout(top, 1);
    page->addWidget(line);
    page->addLayout(bottom);

    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    // The window sees every key first, so Enter reaches the default button
    // wherever the focus is.
    setKeyPreview(true);
    platform::forms::applyFocusColours(this);
    setFixedClientSize(QSize(460, 240));
}

void frmHelp_About::Form_Load()
{
    // In the middle of the work area, not wherever the next free place happens to be.
    CenterForm(this);
    // Read once, so that the caption and the heading show the same title.
    const QString program = platform::forms::programTitle();
    setCaption(QStringLiteral("About ") + program);
    Label1->setText(program);
    lblVersion->setText(versionText(VURNO_VERSION_MAJOR, VURNO_VERSION_MINOR, VURNO_VERSION_PATCH));
}

void frmHelp_About::Form_KeyDown(QKeyEvent* event)
{
    // With the OK button disabled, Enter is left unaccepted. Otherwise it is marked as handled
    // before click(), because the click goes through the button's signal to cmdOK_Click, which
    // unloads the window.
    if (platform::forms::isEnterKey(*event) && cmdOK->isEnabled()) {
        event->accept();
        cmdOK->click();
    }
}

void frmHelp_About::cmdOK_Click()
{
    unload();
}

}  // namespace vurno
