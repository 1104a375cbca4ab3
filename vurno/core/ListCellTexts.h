// The texts the list grids show for stored values, made one way for every list: a date-time as
// "DD/MM/YY HH:MM", a text trimmed.
#pragma once

#include "platform/db/Value.h"

#include <QString>

namespace vurno {

// "DD/MM/YY HH:MM" of a stored date-time; "" for Null or anything that is no date-time.
QString shortDateTimeText(const platform::db::Value& value);
// A stored text trimmed; "" for Null.
QString trimmedText(const platform::db::Value& value);

}  // namespace vurno
