// adoconvert: a client's recordset turned into a data set of the report server's model, so that
// the rows a client hands over as a report's data source travel to the server like any data set.
// The columns whose data type has a value kind become field definitions; the rows are copied
// batch by batch in the batch size the row store chooses, each value converted to its column's
// value kind only when its type differs.
#pragma once

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/reportserver/AdoRecordset.h"
#include "platform/reportserver/models/DataSetInterfaces.h"

namespace adoconvert {

// The value kind of a column whose data type has none.
inline constexpr LONG unsupportedValueType = 255;
// The table name and both meta-data names of a converted recordset.
inline constexpr char16_t recordsetName[] = u"ADORecordset";

struct AdoFieldMapping {
    LONG valueType = unsupportedValueType;
    LONG length = 0;  // bytes a value of the column takes
    bool supported = false;
};

// The value kind and byte length of a column of that data type and defined size. A text's length
// holds its characters (at most 65534) as UTF-16 and a terminator; a variant column holds at
// least 16 bytes. A negative size is not known: a text then takes the most it can, a variant 16.
AdoFieldMapping MapAdoFieldType(LONG adoType, LONG definedSize) noexcept;

// A new data set holding the recordset's supported columns and all its rows, from its first on;
// values are converted under the LCID. A recordset without rows gives the definitions and no
// batch, and is not moved. Raises _com_error (sa_error.h) for every failure: a null recordset
// (E_POINTER), a failing recordset or model call with its own code and error, a row store batch
// size below 1 (E_UNEXPECTED, before any row is read), a value that does not convert, and out of
// memory (E_OUTOFMEMORY); no data set is returned then.
platform::com::ComPtr<sa::IPQXDataSet> ConvertRecordsetToDataSet(ado::Recordset* recordset, LCID lcid);

}  // namespace adoconvert
