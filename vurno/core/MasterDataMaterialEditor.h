// The fields of the material entry and edit windows: code, name and a multi-line note.
#pragma once

#include "vurno/core/MasterDataEditor.h"

class QLineEdit;
class QPlainTextEdit;

namespace vurno {

class MasterDataMaterialEditor : public MasterDataEditor {
    Q_OBJECT
public:
    QLineEdit* txtKode;      // NoBrg
    QLineEdit* txtNama;      // NamaBrg
    QPlainTextEdit* TxtKet;  // Keterangan

protected:
    explicit MasterDataMaterialEditor(EditorMode mode);
};

// Keeps a multi-line box at most `maxLength` characters long, as a line edit's maximum length
// does: what is typed or pasted past the limit is dropped.
void limitLength(QPlainTextEdit* box, int maxLength);

}  // namespace vurno
