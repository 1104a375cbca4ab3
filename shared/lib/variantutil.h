// variantutil: the VARIANT helpers the controllers share: which types count as numbers, value
// comparison, conversion to whole and real numbers, reading typed values from persisted text,
// and taking an optional object out of a VARIANT argument. Every operation first follows a
// by-reference value (and a VARIANT referring to a VARIANT) to the plain value.
#pragma once

#include <string_view>

#include "platform/com/ComTypes.h"
#include "platform/com/Guid.h"
#include "platform/com/Hresult.h"
#include "platform/com/OleDate.h"
#include "platform/com/Variant.h"
#include "platform/com/VariantChange.h"

namespace variantutil {

// VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_R4 and VT_R8, by their whole type code, so a
// by-reference type is not numeric.
bool IsNumericVarType(VARTYPE type);

// Objects: value objects (IPQXObject) by the first one's Equals, others by identity, never a mix.
// Same types by value (texts exactly; a null and an empty text differ); different numeric types
// as doubles; arrays by element type, dimensions, bounds and elements (each by these rules);
// a DECIMAL scaled past 28 places equals nothing; anything else unequal.
bool VariantEqual(const VARIANT& a, const VARIANT& b);

// EMPTY and NULL give 0; text is read as a number (a null BSTR is E_POINTER); whole numbers,
// booleans (true is -1), VT_INT, VT_UINT, VT_CY and VT_DECIMAL by value; reals and dates truncated
// toward zero. DISP_E_OVERFLOW outside the 32-bit range, E_INVALIDARG for a DECIMAL scaled past 28
// places and DISP_E_TYPEMISMATCH for other types, the result left untouched on every failure.
HRESULT VariantToLong(const VARIANT& value, LONG* result);
// As VariantToLong, without the range limit (VT_UI4 read unsigned, a date as its day number).
HRESULT VariantToDouble(const VARIANT& value, double* result);

// Reads text as a value of the given type into *result (a valid VARIANT, replaced on success and
// left alone on failure). LCID 0 reads numbers with 0x0809 and dates in the persisted form
// "y-M-dTh:m:s.ms"; VT_BOOL also takes "yes"/"no"/"1"/"0"/"-1" (or, with a LCID, the localised
// "True"/"False" texts) and else any number, true when not 0. Numbers too large for the type
// are DISP_E_OVERFLOW. Types with no text form leave the result alone and succeed.
HRESULT TextToVariant(VARTYPE type, const OLECHAR* text, LCID lcid, VARIANT* result);
// TextToVariant to VT_BOOL; E_POINTER for a null text or result.
HRESULT TextToBool(const OLECHAR* text, VARIANT_BOOL* result, LCID lcid);
// The string-table ids of the localised "True" and "False" texts (4127 and 4128 unless changed).
void SetBoolTextIds(UINT trueId, UINT falseId);

// For an optional object argument: true with *object null when the value means "no object"
// (EMPTY, NULL, ERROR, an empty text, a numeric 0 or a null object); true with *object set when it
// holds an object answering iid; false for anything else.
bool GetOptionalObject(const VARIANT& value, REFIID iid, void** object);
// The object part of GetOptionalObject: false for every value that is not an object.
bool GetObjectInterface(const VARIANT& value, REFIID iid, void** object);
// For a text argument: true with *text the value's own BSTR (not a copy; null for a null BSTR) when
// the value holds text; false, *text null, for anything else.
bool GetText(const VARIANT& value, BSTR* text);

// The parts of a persisted date text, "%d-%u-%uT%u:%u:%u.%u" read the way the C library's scanf
// reads it: white space before each number, a literal separator between them, stopping at the first
// mismatch with the parts not reached left 0.
platform::com::CalendarTime ReadIsoDateParts(std::u16string_view text);

}  // namespace variantutil
