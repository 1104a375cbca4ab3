// RecordReader: walks the records of one batch. Its one record object is a view of the record the
// reader stands on: a caller that took it keeps seeing the current record as the reader moves, and
// sees no values while nothing is current. A move costs one look-up in the batch's record list, so
// a walk of a million rows stays cheap.
#pragma once

#include "platform/com/Hresult.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

namespace platform::reportserver {

// A new reader over records (held), standing before the first.
HRESULT makeRecordReader(sa::IPQXRecords* records, sa::IPQXRecordReader** reader) noexcept;

}  // namespace platform::reportserver
