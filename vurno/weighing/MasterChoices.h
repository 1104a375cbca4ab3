// The company and material list boxes of the weighing windows: filled from the masters in name
// order, each row carrying its key, so a window chooses by the stored key and never by the name.
#pragma once

#include "platform/db/Connection.h"

namespace platform::forms {
class DataCombo;
}

namespace vurno {

// Replaces the box's rows with `rows` (name, code, key: companyChoices / materialChoices).
// Throws platform::VbError when reading fails; the box keeps what it read until then.
void fillMasterChoices(platform::forms::DataCombo& combo, platform::db::Cursor rows);

}  // namespace vurno
