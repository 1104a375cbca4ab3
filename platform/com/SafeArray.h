// SAFEARRAY: a self-describing, bounds-checked array of one VARTYPE with any number of dimensions.
// The array owns its BSTR, VARIANT and interface elements; a lock count keeps it alive while a
// caller holds a pointer into its data.
#pragma once

#include "platform/com/ComApi.h"
#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "platform/com/Variant.h"

struct SAFEARRAYBOUND {
    ULONG cElements;
    LONG lLbound;
};

// Classic layout: the bounds trail the header, one per dimension, stored last dimension first
// (rgsabound[0] is the rightmost dimension). Elements are stored with the first dimension varying
// fastest, so redimensioning the last dimension only grows or cuts the tail.
struct SAFEARRAY {
    USHORT cDims;
    USHORT fFeatures;
    ULONG cbElements;
    ULONG cLocks;
    void* pvData;
    SAFEARRAYBOUND rgsabound[1];
};

inline constexpr USHORT FADF_AUTO = 0x0001;
inline constexpr USHORT FADF_STATIC = 0x0002;
inline constexpr USHORT FADF_EMBEDDED = 0x0004;
inline constexpr USHORT FADF_FIXEDSIZE = 0x0010;
inline constexpr USHORT FADF_HAVEVARTYPE = 0x0080;
inline constexpr USHORT FADF_BSTR = 0x0100;
inline constexpr USHORT FADF_UNKNOWN = 0x0200;
inline constexpr USHORT FADF_DISPATCH = 0x0400;
inline constexpr USHORT FADF_VARIANT = 0x0800;

// Element types: VT_I1, VT_UI1, VT_I2, VT_UI2, VT_I4, VT_UI4, VT_INT, VT_UINT, VT_I8, VT_UI8, VT_R4,
// VT_R8, VT_CY, VT_DATE, VT_BOOL, VT_ERROR, VT_DECIMAL, VT_BSTR, VT_VARIANT, VT_UNKNOWN, VT_DISPATCH.
// Null when the type is not one of them, dims is 0 or allocation fails.
PLATFORM_COM_C_API SAFEARRAY* SafeArrayCreate(VARTYPE vt, UINT dims, SAFEARRAYBOUND* bounds);
PLATFORM_COM_C_API SAFEARRAY* SafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG count);
// Frees the elements and the array; DISP_E_ARRAYISLOCKED while locked. A null array is S_OK.
PLATFORM_COM_C_API HRESULT SafeArrayDestroy(SAFEARRAY* array);
// Dimensions are numbered from 1 (the first index of an index array).
PLATFORM_COM_C_API UINT SafeArrayGetDim(SAFEARRAY* array);
PLATFORM_COM_C_API UINT SafeArrayGetElemsize(SAFEARRAY* array);
PLATFORM_COM_C_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* lowerBound);
PLATFORM_COM_C_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* upperBound);
PLATFORM_COM_C_API HRESULT SafeArrayGetVartype(SAFEARRAY* array, VARTYPE* vt);
PLATFORM_COM_C_API HRESULT SafeArrayLock(SAFEARRAY* array);
PLATFORM_COM_C_API HRESULT SafeArrayUnlock(SAFEARRAY* array);
// Lock and return the data pointer; undone by SafeArrayUnaccessData.
PLATFORM_COM_C_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data);
PLATFORM_COM_C_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array);
// indices has one entry per dimension, indices[0] for dimension 1. A BSTR element is read out as a new
// copy the caller frees; a VARIANT element as a deep copy the caller clears; an interface AddRef'd.
PLATFORM_COM_C_API HRESULT SafeArrayGetElement(SAFEARRAY* array, LONG* indices, void* value);
// Stores a copy of *value (for BSTR, value is the BSTR itself; for interfaces, the pointer itself).
PLATFORM_COM_C_API HRESULT SafeArrayPutElement(SAFEARRAY* array, LONG* indices, void* value);
PLATFORM_COM_C_API HRESULT SafeArrayPtrOfIndex(SAFEARRAY* array, LONG* indices, void** element);
// A deep copy; *out is null on failure.
PLATFORM_COM_C_API HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** out);
// Changes the last dimension (rgsabound[0]); new elements are zero, dropped ones are freed.
PLATFORM_COM_C_API HRESULT SafeArrayRedim(SAFEARRAY* array, SAFEARRAYBOUND* lastBound);
