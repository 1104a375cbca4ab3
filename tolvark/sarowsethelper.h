// sarowsethelper: turning fetched records into value lists, for the rowset controller and its
// browse value store: a field's position in a field list, one column of a rowset's first batch as
// a value collection, and a sorted list without duplicates under the language's comparison
// (empty values last, numbers by value, dates by time, texts without regard to case).
#pragma once

#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"
#include "platform/reportserver/models/ParameterFieldInterfaces.h"
#include "platform/reportserver/models/RowsetInterfaces.h"

namespace sarowsethelper {

// The position of field, by identity, in the metadata's field list; -1 when either is null or the
// field is not there.
LONG FieldPosition(sa::IPQXRowsetMetaData* holder, sa::IPQXField* field);

// At most maximum values of column fieldIndex of the rowset's batch 0 (no more than its batch
// size), in record order, as a new value collection. Null out: E_POINTER; a null rowset, a
// negative index or a maximum below 1: E_INVALIDARG.
HRESULT ReadFieldValues(sa::IPQXRowset* rowset, LONG fieldIndex, LONG maximum, sa::IPQXValues** values) noexcept;

// The values ascending under CompareValues, duplicates dropped (the first one met stays), as a
// new collection. Null values or out: E_POINTER.
HRESULT SortValues(LCID localeId, sa::IPQXValues* values, sa::IPQXValues** sorted) noexcept;

// Negative when a sorts before b, 0 when they are equal, positive after: empty values last,
// numbers (64-bit, currency and decimals included) by value, dates by time, other values by their
// texts under the language's order without regard to case.
int CompareValues(LCID localeId, const VARIANT& a, const VARIANT& b);

// The value collections' parts, for the browse store as well. An item of a value collection is a
// value object (read through its discrete-value interface) or a plain value; *value receives a
// copy. An object without that interface: E_NOINTERFACE.
HRESULT ReadItemValue(const VARIANT& item, VARIANT* value);
// A new empty value collection; a failed creation is raised in sourceUnit.
platform::com::ComPtr<sa::IPQXValues> NewValues(std::string_view sourceUnit);
// Appends a new value object holding a copy of value; failures are raised in sourceUnit.
void AddValueItem(sa::IPQXValues* values, const VARIANT& value, std::string_view sourceUnit);

}  // namespace sarowsethelper
