// The company entry window: adds companies one after another, each under the next key.
#include "vurno/core/frmMstPerusahaan_Entry.h"

namespace vurno {

frmMstPerusahaan_Entry::frmMstPerusahaan_Entry() : MasterDataCompanyEditor(EditorMode::Entry)
{
    setCaption(QStringLiteral("::  Entry Perusahaan  ::"));
}

}  // namespace vurno
