// The material editors' fields and their layout.
#include "vurno/core/MasterDataMaterialEditor.h"

#include "vurno/core/mdlGlbVar.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>

namespace vurno {

namespace {

constexpr int kMaterialIcon = 2;

QLineEdit* field(QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

void limitLength(QPlainTextEdit* box, int maxLength)
{
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, maxLength] {
        const QString text = box->toPlainText();
        if (text.size() <= maxLength)
            return;
        // The characters just typed or pasted sit before the cursor; those past the limit go.
        QTextCursor cursor = box->textCursor();
        const int excess = static_cast<int>(text.size()) - maxLength;
        const int end = cursor.position();
        if (end >= excess) {
            cursor.setPosition(end - excess);
            cursor.setPosition(end, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(maxLength);
            cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    });
}

MasterDataMaterialEditor::MasterDataMaterialEditor(EditorMode mode)
    : MasterDataEditor(mode, materialTable(), materialTexts(), mdlGlbVar::SelectedKodeBrg, kMaterialIcon),
      txtKode(field(this, 50)),
      txtNama(field(this, 200)),
      TxtKet(new QPlainTextEdit(this))
{
    TxtKet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TxtKet->setTabChangesFocus(true);
    limitLength(TxtKet, 200);

    auto* grid = new QGridLayout;
    grid->addWidget(lblKode, 0, 1, Qt::AlignLeft);
    grid->addWidget(new QLabel(QStringLiteral("Kode  : "), this), 1, 0);
    grid->addWidget(txtKode, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Nama  : "), this), 2, 0);
    grid->addWidget(txtNama, 2, 1);
    const QString noteLabel =
        mode == EditorMode::Entry ? QStringLiteral("Keterangan  : ") : QStringLiteral("Keterangan : ");
    grid->addWidget(new QLabel(noteLabel, this), 3, 0, Qt::AlignTop);
    grid->addWidget(TxtKet, 3, 1);
    grid->setColumnStretch(1, 1);

    // In the edit window Enter in the note starts a new line; in the entry window it goes on to
    // "Simpan", so that materials can be typed one after another from the keyboard.
    std::vector<QWidget*> enterOrder{txtKode, txtNama, TxtKet};
    if (mode == EditorMode::Entry)
        enterOrder.push_back(cmdEntry[0]);
    setFields({txtKode, txtNama, TxtKet}, grid, enterOrder);
    setFixedClientSize(QSize(440, 240));
}

}  // namespace vurno
