// The lists a data set's objects hold: the field definitions of a meta data (and of a row store),
// the batches of a row store (which are also the rowset's batch list), the records of a batch and
// the record itself. The two lists are made only by their holders (and by clients handing a row
// store its definitions), so they are not registered; the record list and the record are (Records,
// Record). Each keeps counted references to the items it is given, in order, under a lock of its
// own.
#pragma once

#include "platform/com/Hresult.h"
#include "platform/reportserver/models/DataSetInterfaces.h"

namespace platform::reportserver {

// A new empty list of field definitions.
HRESULT makeDataSetFieldDefinitions(sa::IPQXDataSetFieldDefinitions** definitions) noexcept;
// A new empty list of batches.
HRESULT makeDataSetBatches(sa::IPQXDataSetBatches** batches) noexcept;
// A new empty list of records.
HRESULT makeDataSetRecords(sa::IPQXDataSetRecords** records) noexcept;
// A new record without values.
HRESULT makeDataSetRecord(sa::IPQXRecord** record) noexcept;

}  // namespace platform::reportserver
