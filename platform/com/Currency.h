// CY: money as a 64-bit integer counted in ten-thousandths, so four decimal places stay exact.
#pragma once

#include <cstdint>

struct CY {
    std::int64_t int64;
};

static_assert(sizeof(CY) == 8, "CY is one 64-bit integer");

namespace platform::com {
// One unit of currency in the stored integer.
inline constexpr std::int64_t currencyScale = 10000;
}  // namespace platform::com
