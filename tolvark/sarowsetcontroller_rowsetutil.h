// Reading a rowset and its batches for the rowset controller's files: each read raises a failing
// model call as _com_error in the controller's unit at the caller's line. Row and key arithmetic
// is done in 64 bits and brought back to a long here, saturating at the long's bounds.
#pragma once

#include <cstdint>
#include <limits>
#include <source_location>

#include "platform/com/ComPtr.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

namespace tolvark::rowset_util {

using Where = std::source_location;

// 2147483647 as a row asks for the last row; as a start key, for the count alone.
inline constexpr LONG lastRow = std::numeric_limits<LONG>::max();

inline LONG saturated(std::int64_t value) noexcept
{
    if (value > std::numeric_limits<LONG>::max()) {
        return std::numeric_limits<LONG>::max();
    }
    if (value < std::numeric_limits<LONG>::min()) {
        return std::numeric_limits<LONG>::min();
    }
    return static_cast<LONG>(value);
}

// What the fetch decisions read of a rowset, read once.
struct RowsetFacts {
    LONG batchSize = 0;
    bool complete = false;
    bool consecutive = false;
    LONG total = -1;
    LONG firstKey = -1;
};
RowsetFacts factsOf(sa::IPQXRowset* rowset, Where where = Where::current());

platform::com::ComPtr<sa::IPQXRecordBatches> batchesOf(sa::IPQXRowset* rowset, Where where = Where::current());
LONG batchCount(sa::IPQXRowset* rowset, Where where = Where::current());
// Batch k; k must lie in the collection.
platform::com::ComPtr<sa::IPQXRecordBatch> batchAt(sa::IPQXRecordBatches* batches, LONG k,
                                                   Where where = Where::current());
LONG recordCount(sa::IPQXRecordBatch* batch, Where where = Where::current());
LONG firstKeyOf(sa::IPQXRecordBatch* batch, Where where = Where::current());
// Whether the last of the fields is the record-key special field, so that every record's last
// value is its key.
bool fieldsEndWithRecordKey(sa::IPQXFields* fields, Where where = Where::current());
// The rowset a reply carries: its status tested, then its object seen as a rowset.
platform::com::ComPtr<sa::IPQXRowset> replyRowset(IUnknown* object, Where where = Where::current());

}  // namespace tolvark::rowset_util
