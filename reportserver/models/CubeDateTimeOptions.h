// What the cube stand-ins accept as date-time options: the eight DateTimeOption bits, alone (a
// level's option) or together (a hierarchy's set).
#pragma once

#include <bit>

#include "platform/com/ComTypes.h"
#include "platform/reportserver/models/CubeDefinitionInterfaces.h"

namespace platform::reportserver {

// Every DateTimeOption bit, Year to Second.
inline constexpr LONG allDateTimeOptions = cube::dateTimeYear | cube::dateTimeQuarter | cube::dateTimeMonth |
                                           cube::dateTimeWeek | cube::dateTimeDay | cube::dateTimeHour |
                                           cube::dateTimeMinute | cube::dateTimeSecond;

// Bits that are all DateTimeOption bits (none at all included).
constexpr bool areDateTimeOptions(LONG options) noexcept
{
    return (options & ~allDateTimeOptions) == 0;
}

// Exactly one DateTimeOption bit.
constexpr bool isSingleDateTimeOption(LONG option) noexcept
{
    return option > 0 && areDateTimeOptions(option) && std::has_single_bit(static_cast<unsigned long>(option));
}

}  // namespace platform::reportserver
