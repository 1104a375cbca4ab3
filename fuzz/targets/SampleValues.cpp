/*
 * Builds one fixed list on first use and picks from it by hashing a case-folded name, so different
 * names can share a value.
 */
#include "fuzz/targets/SampleValues.h"

#include <QHash>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vurno::fuzz {

using platform::db::Value;

const std::vector<Value>& sampleValues()
{
    // Must never be empty, since sampleFor takes a remainder by its size. The blob's explicit
    // length 2 keeps its leading zero byte.
    static const std::vector<Value> values = {
        Value(),
        Value(0),
        Value(-7),
        Value(12500),
        Value(static_cast<long long>(std::numeric_limits<std::int64_t>::min())),
        Value(static_cast<long long>(std::numeric_limits<std::int64_t>::max())),
        Value(2.5),
        Value(-0.0),
        Value(1e308),
        Value(std::nan("")),
        Value(QStringLiteral("abc")),
        Value(QStringLiteral(" 250 ")),
        Value(QString()),
        Value(QStringLiteral("2024-03-05 09:30:00")),
        Value(QStringLiteral("2024-02-30")),
        Value(QByteArray("\x00\xFF", 2)),
    };
    return values;
}

const Value& sampleFor(const QString& name)
{
    const auto& values = sampleValues();
    // With 16 entries a hash of 35 gives index 3, the 12500; adding or reordering entries changes
    // what names map to.
    return values[qHash(name.toCaseFolded()) % values.size()];
}

}  // namespace vurno::fuzz
