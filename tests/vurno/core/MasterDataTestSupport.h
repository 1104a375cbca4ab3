// Rows for the master data tests: companies and materials stored straight into the database
// (by a station's connection), weighings that refer to them, and the names a grid shows.
#pragma once

#include "platform/db/Connection.h"
#include "vurno/core/MasterDataQueries.h"

#include "WidgetInput.h"

#include <QStringList>
#include <cstdint>

class QWidget;

namespace platform::forms {
class FlexGrid;
}

namespace vurno::testing {

// Stores a row with the key, code and name (a null QString stores Null), and `extra` in the
// table's third text column (AlamatPeru1, Keterangan).
void storeMaster(platform::db::Connection& conn, const MasterTable& table, std::int64_t key, const QString& code,
                 const QString& name, const QString& extra = {});

// Stores a first weighing (`second` false) or a second weighing that refers to the row.
void storeWeighing(platform::db::Connection& conn, const MasterTable& table, std::int64_t key, bool second);

std::int64_t countRows(platform::db::Connection& conn, const MasterTable& table);

}  // namespace vurno::testing
