// The material entry window: adds materials one after another, each under the next key.
#include "vurno/core/frmMstBarang_Entry.h"

namespace vurno {

frmMstBarang_Entry::frmMstBarang_Entry() : MasterDataMaterialEditor(EditorMode::Entry)
{
    setCaption(QStringLiteral(":: Entry Material  ::"));
}

}  // namespace vurno
