// The master data editors' shared window.
#include "vurno/core/MasterDataEditor.h"

#include "platform/forms/FocusColours.h"
#include "platform/forms/KeyNavigation.h"
#include "platform/forms/MsgBox.h"
#include "platform/vb/Strings.h"
#include "platform/vb/VbError.h"
#include "vurno/core/mdlFunction.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vurno {

using namespace platform::forms;
using platform::VbError;
using platform::vb::Trim;

namespace {

// Gives the master data windows their shared loading, checking and saving. A subclass creates the
// fields and hands them to setFields in column order; Form_Load then fetches a new key in Entry
// mode or loads the selected row otherwise, and the Simpan button runs save, which leads to
// SimpanData. key_ ties these steps together: it is the key the row is loaded, inserted or updated
// under. Fields are line edits or plain text boxes; another widget reads as empty.
QString textOf(const QWidget* field)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(field))
        return box->toPlainText();
    return {};
}

void setTextOf(QWidget* field, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(field))
        line->setText(text);
    else if (auto* box = qobject_cast<QPlainTextEdit*>(field))
        box->setPlainText(text);
}

}  // namespace

MasterDataEditor::MasterDataEditor(EditorMode mode, const MasterTable& table, const MasterTexts& texts,
                                   const std::int64_t& selectedKey, int iconNumber)
    : lblKode(new QLabel(this)),
      cmdEntry{new QPushButton(QStringLiteral("Simpan"), this), new QPushButton(QStringLiteral("Tutup"), this)},
      mode_(mode),
      table_(table),
      texts_(texts),
      selectedKey_(selectedKey),
      iconNumber_(iconNumber)
{
    lblKode->setFrameShape(QFrame::StyledPanel);
    lblKode->setMinimumWidth(80);
    for (int i = 0; i < static_cast<int>(cmdEntry.size()); ++i) {
        // Enter on a focused button presses it: Enter walks the fields to "Simpan", and once more saves.
        cmdEntry[i]->setAutoDefault(true);
        connect(cmdEntry[i], &QPushButton::clicked, this, [this, i] { cmdEntry_Click(i); });
    }
    bindEscape(*this, cmdEntry[1]);
}

// Meant to be called once, from the subclass constructor when its fields exist: it installs the
// window's layout, and fields_ is empty until then.
void MasterDataEditor::setFields(std::vector<QWidget*> fields, QGridLayout* labelled,
                                 const std::vector<QWidget*>& enterOrder)
{
    // save reads entries 0 and 1 without a bounds test, so at least a code and a name field must
    // be given, in that order.
    fields_ = std::move(fields);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* button : cmdEntry)
        buttons->addWidget(button);
    auto* page = new QVBoxLayout(this);
    page->addLayout(labelled);
    page->addStretch();
    page->addLayout(buttons);

    std::vector<QWidget*> tabs = fields_;
    tabs.insert(tabs.end(), cmdEntry.begin(), cmdEntry.end());
    // Links neighbours pairwise: seven fields and two buttons make nine widgets and eight links.
    // Writing i + 1 < size also avoids wrapping below zero on an empty list.
    for (std::size_t i = 0; i + 1 < tabs.size(); ++i)
        setTabOrder(tabs[i], tabs[i + 1]);
    // Enter follows its own list, which may differ from the Tab order; the company window, for
    // one, leaves out Tutup.
    setEnterOrder(enterOrder);
    applyFocusColours(this);
}

void MasterDataEditor::Form_Load()
{
    CenterForm(this);
    SetFormIcon(this, iconNumber_);
    // PanggilData may unload the window, when the row is gone or cannot be read, which is why
    // isLoaded() is tested before the focus is set.
    if (mode_ == EditorMode::Entry)
        NoAkhir();
    else
        PanggilData();
    // Typing starts in the code: the window opens there, not on a button that would save an
    // empty code at the first Enter.
    if (isLoaded() && !fields_.empty())
        fields_.front()->setFocus(Qt::OtherFocusReason);
}

void MasterDataEditor::cmdEntry_Click(int Index)
{
    switch (Index) {
        case 0:
            save();
            break;
        case 1:
            unload();
            break;
        default:
            break;
    }
}

void MasterDataEditor::KosongTxt()
{
    for (QWidget* field : fields_)
        setTextOf(field, {});
}

// Nothing is reserved in the database here, so another station may store the same key first; the
// insert then reports KeyTaken. On failure key_ becomes 0, which tells SimpanData to ask for a key
// again.
void MasterDataEditor::NoAkhir()
{
    try {
        key_ = nextMasterKey(table_);
        lblKode->setText(QString::number(key_));
    } catch (const VbError& e) {
        key_ = 0;
        lblKode->clear();
        reportFailure(e);
    }
}

void MasterDataEditor::PanggilData()
{
    // The key is taken here, once: the list may pick another row before this window saves.
    key_ = selectedKey_;
    try {
        const std::optional<platform::db::Row> row = loadMasterRow(table_, key_);
        if (!row) {
            unload();  // deleted by another station since the list showed it
            return;
        }
        lblKode->setText((*row)[table_.keyColumn].toString());
        // fields_[i] belongs to textColumns[i], so the table needs at least as many text columns
        // as the window has fields.
        for (std::size_t i = 0; i < fields_.size(); ++i)
            setTextOf(fields_[i], Trim((*row)[table_.textColumns[static_cast<qsizetype>(i)]].toString()));
    } catch (const VbError& e) {
        reportFailure(e);
        unload();
    }
}

void MasterDataEditor::save()
{
    const QStringList texts = fieldTexts();
    // The texts are already trimmed, so a code made only of blanks counts as empty.
    if (texts[0].isEmpty()) {
        MsgBox(texts_.codeEmpty, vbInformation, kTitlePesan);
        fields_[0]->setFocus();
        return;
    }
    if (texts[1].isEmpty()) {
        MsgBox(texts_.nameEmpty, vbInformation, kTitlePesan);
        fields_[1]->setFocus();
        return;
    }
    SimpanData();
}

// Entry mode inserts a row and leaves the window open for the next one; otherwise the row loaded
// by PanggilData is updated. VbErrors from the insert or update are shown, and the fields stay as
// typed.
void MasterDataEditor::SimpanData()
{
    try {
        if (mode_ == EditorMode::Entry) {
            if (key_ <= 0)
                NoAkhir();  // the key could not be read when the window opened
            // NoAkhir has already shown its error, so this stops quietly instead of inserting
            // under key 0.
            if (key_ <= 0)
                return;
            switch (insertMasterRow(table_, key_, fieldTexts())) {
                case SaveOutcome::Saved:
                    // The emptied fields and the next key are the sign of success.
                    KosongTxt();
                    NoAkhir();
                    break;
                case SaveOutcome::CodeTaken:
                    MsgBox(texts_.codeTaken, vbInformation, kTitlePesan);
                    // Leaves key_ and the typed texts alone, so the operator can change the code
                    // and save again under the same key.
                    return;
                case SaveOutcome::KeyTaken:
                    // The fields stay, so the next press stores them under the fresh key.
                    MsgBox(kKeyTaken, vbInformation, kTitlePesan);
                    NoAkhir();
                    break;
                case SaveOutcome::Missing:
                    break;
            }
            // Reached after a stored row and after KeyTaken: both go on with a fresh key, and
            // typing resumes in the code field.
            fields_[0]->setFocus();
            return;
        }

        // Uses the key taken at loading, so a different row picked in the list since then is not
        // overwritten.
        switch (updateMasterRow(table_, key_, fieldTexts())) {
            case SaveOutcome::Saved:
                MsgBox(kSaved, vbInformation, kTitlePesan);
                break;
            case SaveOutcome::CodeTaken:
                MsgBox(texts_.codeTaken, vbInformation, kTitlePesan);
                fields_[0]->setFocus();
                break;
            case SaveOutcome::Missing:
                MsgBox(kRowGone, vbExclamation, kTitlePesan);
                break;
            case SaveOutcome::KeyTaken:
                break;
        }
    } catch (const VbError& e) {
        reportFailure(e);
    }
}

QStringList MasterDataEditor::fieldTexts() const
{
    QStringList texts;
    // Each field adds exactly one entry, even an empty one, so the indexes keep matching the
    // table's text columns.
    for (const QWidget* field : fields_)
        texts << Trim(textOf(field));
    return texts;
}

void MasterDataEditor::reportFailure(const VbError& error) const
{
    MsgBox(error.description(), vbCritical, kTitlePesan);
}

}  // namespace vurno
