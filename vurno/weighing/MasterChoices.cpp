// The weighing windows' master list boxes.
#include "vurno/weighing/MasterChoices.h"

#include "platform/forms/DataCombo.h"
#include "platform/vb/Strings.h"

namespace vurno {

void fillMasterChoices(platform::forms::DataCombo& combo, platform::db::Cursor rows)
{
    using platform::vb::Trim;
    // Clearing comes first, so filling the box again never doubles its rows, and a cursor without
    // rows leaves it empty.
    combo.clearRows();
    while (rows.next())
        combo.addRow(Trim(rows.value(0).toString()), Trim(rows.value(1).toString()), rows.value(2).toInt());
}

}  // namespace vurno
