// The name lists of the per-company and per-material report screens: "[ALL]" first, then every
// company or material in name order; the filter the chosen text stands for is chosenName's. A
// name reaches the query only as a bound value.
#pragma once

#include "platform/db/Connection.h"
#include "vurno/core/NameChoice.h"

#include <QString>
#include <optional>

namespace platform::forms {
class DataCombo;
}

namespace vurno {

// What the lists hold.
enum class NameList { Companies, Materials };

// Fills the list: "[ALL]" (no code, no key), then each row of the master table in name order,
// and chooses "[ALL]". An empty table leaves "[ALL]" alone. A failure of the database is shown
// ("Kesalahan", the number, " : ", the description and " Hubungi Divisi IT PT KORADUN "); the
// list then holds "[ALL]" and the rows read so far, and "[ALL]" is chosen.
// Without a connection (null) that failure is shown the same way.
void fillNameList(platform::forms::DataCombo& combo, platform::db::Connection* conn, NameList list);

}  // namespace vurno
