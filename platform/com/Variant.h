// VARIANT: the tagged value that crosses IDispatch, with its VT_ type codes, the Boolean and the
// lifetime functions (init, clear, deep copy). Conversions live in VariantChange.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Currency.h"
#include "platform/com/Decimal.h"
#include "platform/com/Hresult.h"
#include "platform/com/OleDate.h"

using VARTYPE = std::uint16_t;
using VARIANT_BOOL = std::int16_t;
using SCODE = std::int32_t;
using CHAR = char;
using LONGLONG = std::int64_t;
using FLOAT = float;
using DOUBLE = double;

struct IUnknown;
struct IDispatch;
struct SAFEARRAY;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_CY = 6,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_DECIMAL = 14,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
    VT_ARRAY = 0x2000,
    VT_BYREF = 0x4000,
    VT_TYPEMASK = 0x0FFF,
};

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Classic 64-bit layout: type and three reserved words, then a 16-byte union (two pointers wide);
// a DECIMAL overlays the whole start, its reserved word being the type.
struct VARIANT {
    union {
        struct {
            VARTYPE vt;
            WORD wReserved1;
            WORD wReserved2;
            WORD wReserved3;
            union {
                LONGLONG llVal;
                LONG lVal;
                BYTE bVal;
                short iVal;
                FLOAT fltVal;
                DOUBLE dblVal;
                VARIANT_BOOL boolVal;
                SCODE scode;
                CY cyVal;
                DATE date;
                BSTR bstrVal;
                IUnknown* punkVal;
                IDispatch* pdispVal;
                SAFEARRAY* parray;
                BYTE* pbVal;
                short* piVal;
                LONG* plVal;
                LONGLONG* pllVal;
                FLOAT* pfltVal;
                DOUBLE* pdblVal;
                VARIANT_BOOL* pboolVal;
                SCODE* pscode;
                CY* pcyVal;
                DATE* pdate;
                BSTR* pbstrVal;
                IUnknown** ppunkVal;
                IDispatch** ppdispVal;
                SAFEARRAY** pparray;
                VARIANT* pvarVal;
                DECIMAL* pdecVal;
                CHAR* pcVal;
                USHORT* puiVal;
                ULONG* pulVal;
                ULONGLONG* pullVal;
                INT* pintVal;
                UINT* puintVal;
                void* byref;
                CHAR cVal;
                USHORT uiVal;
                ULONG ulVal;
                ULONGLONG ullVal;
                INT intVal;
                UINT uintVal;
                struct {
                    void* pvRecord;
                    void* pRecInfo;
                } brecord;
            };
        };
        DECIMAL decVal;
    };
};

using VARIANTARG = VARIANT;

static_assert(sizeof(VARIANT) == 24, "the classic 64-bit VARIANT is 24 bytes");
static_assert(offsetof(VARIANT, lVal) == 8, "the value follows the type and three reserved words");
static_assert(offsetof(VARIANT, decVal) == 0, "DECIMAL overlays the start of the VARIANT");

// Sets VT_EMPTY; does not free what was there (the slot may hold garbage).
PLATFORM_COM_C_API void VariantInit(VARIANT* v);
// Frees what the variant owns (BSTR, interface reference, array) and leaves VT_EMPTY.
// By-reference members point at storage the variant does not own and are left alone.
PLATFORM_COM_C_API HRESULT VariantClear(VARIANT* v);
// Clears dest, then copies src into it deeply: BSTRs and arrays are duplicated, interfaces AddRef'd.
PLATFORM_COM_C_API HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);
// As VariantCopy, but a by-reference src is copied as the value it points at.
PLATFORM_COM_C_API HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src);
