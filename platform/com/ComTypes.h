// The plain integer and character names the component code is written with, fixed to the sizes
// the binary shape of COM expects (wchar_t is 32-bit here, so the COM character is char16_t).
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using INT = int;
using BOOL = int;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SIZE_T = std::size_t;
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

static_assert(sizeof(char16_t) == 2, "the COM character must be a 16-bit UTF-16 unit");
static_assert(sizeof(UINT) == 4 && sizeof(LONG) == 4 && sizeof(DWORD) == 4, "COM integers are 32-bit");
