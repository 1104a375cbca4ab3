// MemoryRecordset: a recordset held in memory, for tests, benchmarks and the client program that
// hand Tolvark a recordset as a data source. Its columns carry a name, a data type and a defined
// size; its rows are VARIANTs, one per column, handed out as they were given (no conversion to the
// column's type, as a real source may also hand out). Like a real source it refuses MoveFirst
// when it has no rows, and it can answer -1 for its record count, as forward-only sources do.
#pragma once

#include <string>
#include <vector>

#include "platform/com/ComVariant.h"
#include "platform/reportserver/AdoRecordset.h"

namespace platform::reportserver::testing {

struct MemoryColumn {
    std::u16string name;
    LONG type = ado::adEmpty;
    LONG definedSize = 0;
};

using MemoryRow = std::vector<com::ComVariant>;

struct MemoryRecordsetContent {
    std::vector<MemoryColumn> columns;
    // Each row holds one value per column (a short row reads VT_EMPTY for the missing ones).
    std::vector<MemoryRow> rows;
    // RecordCount answers -1 instead of the number of rows.
    bool countUnknown = false;
};

// A new recordset over the content, positioned on its first row (BOF and EOF both true when it
// has none). Its Fields and each Field read the recordset's current row.
HRESULT makeMemoryRecordset(MemoryRecordsetContent content, ado::Recordset** recordset) noexcept;

}  // namespace platform::reportserver::testing
