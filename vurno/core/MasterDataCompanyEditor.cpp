// The company editors' fields and their layout.
#include "vurno/core/MasterDataCompanyEditor.h"

#include "vurno/core/mdlGlbVar.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace vurno {

namespace {

// Lays out the window for a company record: seven single-line fields beside their labels. Loading,
// checking, saving and the buttons are left to MasterDataEditor, which gets the table, the
// messages and the selected key through its constructor and the fields through setFields.
constexpr int kCompanyIcon = 57;

QLineEdit* field(QWidget* parent, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaxLength(maxLength);
    return edit;
}

}  // namespace

MasterDataCompanyEditor::MasterDataCompanyEditor(EditorMode mode)
    : MasterDataEditor(mode, companyTable(), companyTexts(), mdlGlbVar::SelectedKey, kCompanyIcon),
      txtKode(field(this, 50)),
      txtSopir(field(this, 200)),
      txtAlamat1(field(this, 200)),
      txtAlamat2(field(this, 200)),
      txtKota(field(this, 100)),
      txtTelp(field(this, 50)),
      txtFax(field(this, 50))
{
    auto* grid = new QGridLayout;
    const auto label = [this](const char* text) { return new QLabel(QString::fromUtf8(text), this); };
    // The base class creates this label and fills it with the record's key, so it is only placed
    // here.
    grid->addWidget(lblKode, 0, 1, Qt::AlignLeft);
    grid->addWidget(label("Kode  : "), 1, 0);
    grid->addWidget(txtKode, 1, 1);
    grid->addWidget(label("Nama  : "), 2, 0);
    grid->addWidget(txtSopir, 2, 1);
    grid->addWidget(label("Alamat  : "), 3, 0);
    grid->addWidget(txtAlamat1, 3, 1);
    grid->addWidget(txtAlamat2, 4, 1);
    grid->addWidget(label("Kota : "), 5, 0);
    grid->addWidget(txtKota, 5, 1);
    grid->addWidget(label("Telp  : "), 6, 0);
    grid->addWidget(txtTelp, 6, 1);
    grid->addWidget(label("Fax  : "), 7, 0);
    grid->addWidget(txtFax, 7, 1);
    grid->setColumnStretch(1, 1);

    // The order matters: the base class pairs each field with the table's text column at the same
    // index, and checks entry 0 as the code and entry 1 as the name.
    setFields({txtKode, txtSopir, txtAlamat1, txtAlamat2, txtKota, txtTelp, txtFax}, grid,
              {txtKode, txtSopir, txtAlamat1, txtAlamat2, txtKota, txtTelp, txtFax, cmdEntry[0]});
    setFixedClientSize(QSize(460, 300));
}

}  // namespace vurno
