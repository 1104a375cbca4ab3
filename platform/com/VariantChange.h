// VariantChangeType: converts a VARIANT to another VT_ type with the text rules of a locale.
// en-GB (0x0809) is the rule set; LOCALE_USER_DEFAULT (0x0400), the system default (0x0800) and any
// other LCID use it too, except 0x0409 (en-US), which reads and writes dates month first.
// Numbers become text with '.' and no grouping; text may carry a sign, blanks around it, ','
// grouping before the point and an exponent. Floating values round half to even into integers
// and currency. Booleans are "True"/"False" as text and -1/0 as numbers. Dates as text are
// "dd/MM/yyyy HH:mm:ss" (date only at midnight, time only on day 0); text also reads
// "dd/MM/yyyy HH:mm", "yyyy-MM-dd[ HH:mm[:ss]]" and "HH:mm[:ss]". DECIMAL and CY become text
// without trailing fractional zeros. A DECIMAL scaled past 28 places is refused (E_INVALIDARG).
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

using LCID = DWORD;

inline constexpr USHORT VARIANT_NOVALUEPROP = 0x01;
inline constexpr USHORT VARIANT_ALPHABOOL = 0x02;
inline constexpr USHORT VARIANT_NOUSEROVERRIDE = 0x04;
inline constexpr USHORT VARIANT_LOCALBOOL = 0x10;

// dest may equal src. On failure dest is left unchanged. Uses the user default locale.
PLATFORM_COM_C_API HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, USHORT flags, VARTYPE vt);
PLATFORM_COM_C_API HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID lcid, USHORT flags, VARTYPE vt);
