// Val and Format over any text: the input's first line is a Format pattern, the rest a text
// for Val; whole numbers at the 64-bit edges, the number Val read and a date-time made of the
// input's bytes go through the pattern. Val may refuse with 6 (overflow), Format with 5
// (a pattern it does not know, or no number); anything else is a fault.
#include "fuzz/FuzzTargets.h"
#include "fuzz/targets/FuzzInput.h"
#include "platform/vb/Format.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <limits>

namespace vurno::fuzz {
namespace {

using platform::VbError;
namespace vb = platform::vb;

constexpr int kInvalidProcedureCall = 5;
constexpr int kOverflow = 6;

template <class F>
void expecting(int number, F&& body)
{
    try {
        body();
    } catch (const VbError& e) {
        if (e.number() != number)
            fuzzUnexpectedError(e.number(), e.description());
    }
}

std::int64_t int64Of(const std::uint8_t* data, std::size_t size)
{
    std::int64_t v = 0;
    std::memcpy(&v, data, std::min(size, sizeof v));
    return v;
}

}  // namespace

int fuzzValFormat(const std::uint8_t* data, std::size_t size)
{
    const QString input = textOf(data, size);
    const qsizetype lineEnd = input.indexOf(u'\n');
    const QString pattern = lineEnd < 0 ? input : input.left(lineEnd);
    const QString text = lineEnd < 0 ? QString() : input.mid(lineEnd + 1);

    double read = 0;
    expecting(kOverflow, [&] { read = vb::Val(text); });
    expecting(kOverflow, [&] { vb::Val(input); });

    const std::int64_t raw = int64Of(data, size);
    for (const std::int64_t v : {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                                 std::int64_t{0}, std::int64_t{-1}, raw}) {
        expecting(kInvalidProcedureCall, [&] { vb::Format(v, pattern); });
        fuzzCheck(vb::Format(v, QStringLiteral("0")) == QString::number(v), "Format(n, \"0\") is not n in digits");
    }
    expecting(kInvalidProcedureCall, [&] { vb::Format(read, pattern); });
    double rawDouble = 0;
    std::memcpy(&rawDouble, &raw, sizeof rawDouble);
    expecting(kInvalidProcedureCall, [&] { vb::Format(rawDouble, pattern); });

    // Any instant from the bytes, in UTC and in local time; and the date of it.
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(raw, Qt::UTC);
    for (const QDateTime& t : {utc, utc.toLocalTime(), QDateTime()}) {
        expecting(kInvalidProcedureCall, [&] { vb::Format(t, pattern); });
        expecting(kInvalidProcedureCall, [&] { vb::Format(t.date(), pattern); });
    }
    return 0;
}

}  // namespace vurno::fuzz
