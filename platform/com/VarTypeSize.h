// The size in bytes of a value of a plain VARIANT type, shared by the VARIANT
// and SAFEARRAY code; 0 for the types that own memory or are not plain.
#pragma once

#include "platform/com/Variant.h"

#include <cstddef>

namespace platform::com {

inline std::size_t plainVarTypeSize(VARTYPE vt)
{
    switch (vt) {
        case VT_I1:
        case VT_UI1:
            return 1;
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return 2;
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
        case VT_R4:
        case VT_ERROR:
            return 4;
        case VT_I8:
        case VT_UI8:
        case VT_R8:
        case VT_CY:
        case VT_DATE:
            return 8;
        default:
            return 0;
    }
}

}  // namespace platform::com
