// The fields of the company entry and edit windows: the seven text columns of TblMst_Perusahaan.
#pragma once

#include "vurno/core/MasterDataEditor.h"

class QLineEdit;

namespace vurno {

class MasterDataCompanyEditor : public MasterDataEditor {
    Q_OBJECT
public:
    QLineEdit* txtKode;     // NoPeru
    QLineEdit* txtSopir;    // NamaPeru, the company's name
    QLineEdit* txtAlamat1;  // AlamatPeru1
    QLineEdit* txtAlamat2;  // AlamatPeru2
    QLineEdit* txtKota;     // KotaPeru
    QLineEdit* txtTelp;     // TelpPeru
    QLineEdit* txtFax;      // FaxPeru

protected:
    explicit MasterDataCompanyEditor(EditorMode mode);
};

}  // namespace vurno
