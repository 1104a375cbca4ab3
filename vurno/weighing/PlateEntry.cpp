// The weighing screen's plate entry: the segment boxes' keys and characters, the joining of the
// segments, and the plate lookup that decides between a first and a second weighing.
#include "vurno/weighing/frmTraPenimbangan_Entry.h"

#include "platform/forms/DataCombo.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/weighing/PlateNumber.h"
#include "vurno/weighing/WeighingQueries.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

namespace {

const QString kPesan = QStringLiteral("Pesan");
const QString kFirstSequence = QStringLiteral("Penimbangan Pertama");
const QString kSecondSequence = QStringLiteral("Penimbangan Kedua");

// A key that would make a segment too long is refused with the same word as a pasted text that
// does not fit: dropped quietly, the rest of a plate typed on would end up cut in one segment.
bool typedPastTheEnd(const QLineEdit& box, const QKeyEvent& key)
{
    if (key.text().isEmpty() || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    return plateTextTooLong(box.text(), static_cast<int>(box.selectedText().size()), key.text(), kPlateSegmentLength);
}

// Hands the key presses and focus-ins of one plate box to the window's handlers, with its index.
class PlateBoxEvents final : public QObject {
public:
    PlateBoxEvents(frmTraPenimbangan_Entry& form, int index) : QObject(&form), form_(form), index_(index) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            form_.TxtNopol_GotFocus(index_);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            key->ignore();
            form_.TxtNopol_KeyDown(index_, key);
            if (key->isAccepted())
                return true;
            if (index_ != 0 && typedPastTheEnd(*form_.TxtNopol[index_], *key)) {
                // Said once the key is done with, as the box's own refusal of a paste is.
                QMetaObject::invokeMethod(&form_, &frmTraPenimbangan_Entry::TxtNopol_Rejected, Qt::QueuedConnection);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmTraPenimbangan_Entry& form_;
    int index_;
};

bool plainKey(const QKeyEvent& event, int key)
{
    return event.key() == key && (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

void frmTraPenimbangan_Entry::connectPlateBoxes()
{
    for (int i = 0; i <= 3; ++i) {
        TxtNopol[i]->installEventFilter(new PlateBoxEvents(*this, i));
        if (i == 0)
            continue;
        // Typed or pasted, a segment holds plate characters only, upper-cased.
        TxtNopol[i]->setValidator(new PlateValidator(kPlateSegmentLength, TxtNopol[i]));
        // Said once the box has put its text back, not from inside its edit.
        connect(TxtNopol[i], &QLineEdit::inputRejected, this, &frmTraPenimbangan_Entry::TxtNopol_Rejected,
                Qt::QueuedConnection);
    }
}

void frmTraPenimbangan_Entry::TxtNopol_Rejected()
{
    MsgBox(kSegmentTooLong, vbCritical, kPesan);
}

void frmTraPenimbangan_Entry::TxtNopol_GotFocus(int Index)
{
    if (Index != 0)
        return;
    for (int i = 1; i <= 3; ++i) {
        QPalette palette = TxtNopol[i]->palette();
        palette.setColor(QPalette::Base, QApplication::palette(TxtNopol[i]).color(QPalette::Base));
        TxtNopol[i]->setPalette(palette);
    }
}

void frmTraPenimbangan_Entry::TxtNopol_KeyDown(int Index, QKeyEvent* event)
{
    if (isEnterKey(*event)) {
        event->accept();
        joinPlate();
        return;
    }
    QLineEdit* box = TxtNopol[Index];
    const auto moveTo = [&](int segment) {
        event->accept();
        TxtNopol[segment]->setFocus();
    };
    // The blank and the dash both part the segments: a plate typed on as "B-1234-XY" lands in
    // its three segments.
    if ((plainKey(*event, Qt::Key_Space) || plainKey(*event, Qt::Key_Minus)) && (Index == 1 || Index == 2))
        moveTo(Index + 1);
    else if (plainKey(*event, Qt::Key_Backspace) && (Index == 2 || Index == 3) && box->text().isEmpty())
        moveTo(Index - 1);
}

void frmTraPenimbangan_Entry::joinPlate()
{
    const PlateJoin joined = joinPlateSegments(TxtNopol[1]->text(), TxtNopol[2]->text(), TxtNopol[3]->text());
    if (!joined.ok()) {
        MsgBox(joined.message(), vbCritical, kPesan);
        TxtNopol[*joined.segmentToFill()]->setFocus();
        return;
    }
    showPlate(joined.plate);
    picked_.reset();
    start_capture();
    CekNopol();
}

void frmTraPenimbangan_Entry::CekNopol()
{
    std::optional<platform::db::Row> open;
    try {
        open = openWeighingOfPlate(weighingConnection(), Trim(TxtNopol[0]->text()));
    } catch (const VbError& e) {
        reportError(e);
        return;
    }
    captured_.reset();
    loaded_.reset();
    if (open) {
        TransMode = kTransMode2;
        lblSequence->setText(kSecondSequence);
        NoRecord();
        panggil_data();
    } else {
        TransMode = kTransMode1;
        lblSequence->setText(kFirstSequence);
        NoAkhir1();
        lblBerat1->setText(QStringLiteral("0"));
        lblBerat2->setText(QStringLiteral("0"));
        lblNetto->setText(QStringLiteral("0"));
    }
    KunciNopol();
    cboPeru->setFocus();
}

}  // namespace vurno
