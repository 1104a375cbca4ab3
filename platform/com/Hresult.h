// HRESULT: the result code every interface method returns, the codes the components branch on,
// and their short English texts for error reports.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/ComApi.h"

using HRESULT = std::int32_t;

// The top bit marks failure, so the sign alone decides. Positive codes such as S_FALSE count as
// success; a caller that must tell them from S_OK has to compare with S_OK itself.
constexpr bool SUCCEEDED(HRESULT hr)
{
    return hr >= 0;
}
// The exact opposite of SUCCEEDED, so every code satisfies one of the two and none satisfies both.
constexpr bool FAILED(HRESULT hr)
{
    return hr < 0;
}

namespace platform::com::detail {
// The codes are published as unsigned 32-bit patterns; keeping them in that form makes them easy to check.
constexpr HRESULT code(std::uint32_t bits)
{
    // The cast keeps the bit pattern and makes the value negative: 0x80004005 becomes -2147467259.
    // Without the cast, brace initialization from such a constant would be rejected as narrowing.
    return static_cast<HRESULT>(bits);
}
}  // namespace platform::com::detail

inline constexpr HRESULT S_OK = 0;
// Positive, so it passes SUCCEEDED while still differing from S_OK.
inline constexpr HRESULT S_FALSE = 1;

// Codes that start with 0x8000 have the failure bit set and facility 0, the general codes that
// belong to no subsystem.
inline constexpr HRESULT E_NOTIMPL = platform::com::detail::code(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = platform::com::detail::code(0x80004002u);
inline constexpr HRESULT E_POINTER = platform::com::detail::code(0x80004003u);
inline constexpr HRESULT E_ABORT = platform::com::detail::code(0x80004004u);
inline constexpr HRESULT E_FAIL = platform::com::detail::code(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = platform::com::detail::code(0x8000FFFFu);
// From here to E_INVALIDARG the facility is 7, so these equal wrapped system errors:
// HRESULT_FROM_WIN32(5) is this very value. A switch listing both names would have a duplicate
// case.
inline constexpr HRESULT E_ACCESSDENIED = platform::com::detail::code(0x80070005u);
inline constexpr HRESULT E_HANDLE = platform::com::detail::code(0x80070006u);
inline constexpr HRESULT E_OUTOFMEMORY = platform::com::detail::code(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = platform::com::detail::code(0x80070057u);

// 0x8004 is the failure bit with facility 4, the interface facility, where the meaning of a number
// depends on the interface that returned it.
inline constexpr HRESULT OLE_E_BLANK = platform::com::detail::code(0x80040007u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = platform::com::detail::code(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = platform::com::detail::code(0x80040111u);
inline constexpr HRESULT CLASS_E_NOTLICENSED = platform::com::detail::code(0x80040112u);
inline constexpr HRESULT REGDB_E_READREGDB = platform::com::detail::code(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = platform::com::detail::code(0x80040151u);
inline constexpr HRESULT REGDB_E_KEYMISSING = platform::com::detail::code(0x80040152u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = platform::com::detail::code(0x80040154u);
inline constexpr HRESULT REGDB_E_IIDNOTREG = platform::com::detail::code(0x80040155u);
inline constexpr HRESULT CO_E_NOTINITIALIZED = platform::com::detail::code(0x800401F0u);
inline constexpr HRESULT CO_E_CLASSSTRING = platform::com::detail::code(0x800401F3u);
inline constexpr HRESULT CONNECT_E_NOCONNECTION = platform::com::detail::code(0x80040200u);
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = platform::com::detail::code(0x80040201u);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = platform::com::detail::code(0x80040202u);

// Facility 2 holds the dispatch codes. The numbers are not continuous: 0x80020002 has no name
// here.
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = platform::com::detail::code(0x80020001u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = platform::com::detail::code(0x80020003u);
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = platform::com::detail::code(0x80020004u);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = platform::com::detail::code(0x80020005u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = platform::com::detail::code(0x80020006u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = platform::com::detail::code(0x80020007u);
inline constexpr HRESULT DISP_E_BADVARTYPE = platform::com::detail::code(0x80020008u);
inline constexpr HRESULT DISP_E_EXCEPTION = platform::com::detail::code(0x80020009u);
inline constexpr HRESULT DISP_E_OVERFLOW = platform::com::detail::code(0x8002000Au);
inline constexpr HRESULT DISP_E_BADINDEX = platform::com::detail::code(0x8002000Bu);
inline constexpr HRESULT DISP_E_UNKNOWNLCID = platform::com::detail::code(0x8002000Cu);
inline constexpr HRESULT DISP_E_ARRAYISLOCKED = platform::com::detail::code(0x8002000Du);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = platform::com::detail::code(0x8002000Eu);
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = platform::com::detail::code(0x8002000Fu);
inline constexpr HRESULT DISP_E_BADCALLEE = platform::com::detail::code(0x80020010u);
inline constexpr HRESULT DISP_E_NOTACOLLECTION = platform::com::detail::code(0x80020011u);
inline constexpr HRESULT DISP_E_DIVBYZERO = platform::com::detail::code(0x80020012u);

// Facility 3 holds the storage codes. STG_E_INVALIDPOINTER and E_POINTER are different values, so
// a test for one does not catch the other.
inline constexpr HRESULT STG_E_INVALIDFUNCTION = platform::com::detail::code(0x80030001u);
inline constexpr HRESULT STG_E_INVALIDPOINTER = platform::com::detail::code(0x80030009u);
inline constexpr HRESULT STG_E_MEDIUMFULL = platform::com::detail::code(0x80030070u);
inline constexpr HRESULT STG_E_INVALIDFLAG = platform::com::detail::code(0x800300FFu);

// System error numbers, as the component code passes them to HRESULT_FROM_WIN32.
inline constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr std::uint32_t ERROR_PATH_NOT_FOUND = 3;
// These are plain positive numbers, so returned unwrapped as an HRESULT they would pass SUCCEEDED.
// Wrapped, this one equals E_ACCESSDENIED.
inline constexpr std::uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr std::uint32_t ERROR_INVALID_DATA = 13;
inline constexpr std::uint32_t ERROR_OUTOFMEMORY = 14;
inline constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr std::uint32_t ERROR_MOD_NOT_FOUND = 126;
inline constexpr std::uint32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr std::uint32_t ERROR_ALREADY_EXISTS = 183;
inline constexpr std::uint32_t ERROR_MORE_DATA = 234;
inline constexpr std::uint32_t ERROR_NO_MORE_ITEMS = 259;
inline constexpr std::uint32_t ERROR_NOT_FOUND = 1168;
// 1223 is 0x4C7, so its wrapped form is 0x800704C7.
inline constexpr std::uint32_t ERROR_CANCELLED = 1223;

// A system error becomes a failure code in the Win32 facility (7); zero (success) and values that
// already look like HRESULTs (negative when read as signed) pass through unchanged.
constexpr HRESULT HRESULT_FROM_WIN32(std::uint32_t error)
{
    // Zero must leave here, or success would become the failure 0x80070000. Letting negative
    // values through makes a second wrapping harmless: 0x80070005 stays 0x80070005.
    if (static_cast<HRESULT>(error) <= 0) {
        return static_cast<HRESULT>(error);
    }
    // Combines the failure bit, facility 7 and the low 16 bits of the error: 2 becomes 0x80070002.
    // Higher bits are dropped, so 0x10002 gives the same code as 2.
    return static_cast<HRESULT>((error & 0x0000FFFFu) | (7u << 16) | 0x80000000u);
}

namespace platform::com {

// Short English text for a result code, or "Unknown error 0x%08X" for codes without one.
PLATFORM_COM_API std::u16string hresultText(HRESULT hr);

}  // namespace platform::com
