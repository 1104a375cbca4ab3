// The material edit window: changes the material the material list picked.
#include "vurno/core/frmMstBarang_Edit.h"

namespace vurno {

frmMstBarang_Edit::frmMstBarang_Edit() : MasterDataMaterialEditor(EditorMode::Edit)
{
    setCaption(QStringLiteral(":: Edit Material ::"));
}

}  // namespace vurno
