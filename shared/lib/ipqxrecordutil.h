// ipqxrecordutil: copying one record of the data-definition model into another and comparing two
// records value by value. Every failing call to a record is raised (unit "ipqxrecordutil").
#pragma once

#include "platform/com/Variant.h"

namespace sa {
struct IPQXRecord;
}  // namespace sa

namespace ipqxrecordutil {

// The target is cleared and then holds a copy of every value of the source, in order. A null
// record is E_POINTER.
void CopyRecord(sa::IPQXRecord* source, sa::IPQXRecord* target);

// *equal is VARIANT_TRUE when the counts match and every pair of values is equal
// (variantutil::VariantEqual), an empty value counting as equal to a null one; else VARIANT_FALSE,
// decided at the first difference without reading further. A null record or result is E_POINTER.
void CompareRecords(sa::IPQXRecord* a, sa::IPQXRecord* b, VARIANT_BOOL* equal);

}  // namespace ipqxrecordutil
