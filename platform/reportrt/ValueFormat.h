// How a report shows one value: as trimmed text, as a whole number through a
// number pattern ("#,##0"), or as a date-time through a date pattern
// ("dd/mm/yyyy hh:mm"), both by platform::vb::Format.
#pragma once

#include "platform/db/Value.h"

#include <QString>

namespace platform::reportrt {

class ValueFormat {
public:
    enum class Kind { Text, Number, Date };

    ValueFormat() = default;  // text
    // "text" (or empty), a number pattern of "#", "0" and ",", or any date pattern Format
    // knows. Throws platform::VbError(5) naming a pattern Format does not know.
    static ValueFormat fromPattern(const QString& pattern);
    static ValueFormat number(const QString& pattern);

    Kind kind() const { return kind_; }
    const QString& pattern() const { return pattern_; }

    // Null shows as "". A number pattern reads a text value as a number; a date
    // pattern reads the stored date-time text.
    QString apply(const platform::db::Value& value) const;

private:
    Kind kind_ = Kind::Text;
    QString pattern_;
};

}  // namespace platform::reportrt
