// The text the simulated indicator sends, in its two layouts, each ended by its unit and CR LF
// unless the frame style says otherwise:
//
//   serial  "+" sign weight status   e.g. "+     12340 ST"  "+-    12340 US"
//           "+", the sign (" " or "-"), the weight right-aligned in 9 characters padded with
//           blanks, one blank, the status "ST" (stable) or "US" (unstable): 14 characters, then
//           the unit (none by default).
//   TCP     status ",GS,+" sign weight unit   e.g. "ST,GS,+ 000012340kg"  "US,GS,+-000012340kg"
//           the status first, ",GS," (gross), "+", the sign, the weight in 9 digits padded
//           with zeros, the unit ("kg" by default): 19 characters with "kg".
//
// Without line ends the frames follow one another directly, as some indicators send them.
//
// Noise is 1 to 12 bytes of letters and punctuation: never a "+", "-", digit, CR or LF.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <cstdint>
#include <optional>

namespace indicatorsim {

// At most 9 digits: what the weight field holds.
bool fitsWeightField(std::int64_t weight);

// What follows a frame's weight (TCP) or status (serial).
struct FrameStyle {
    std::optional<QByteArray> unit;  // none: the layout's own
    bool lineEnd = true;
};

// A unit the frames can carry: at most 8 characters, none of them a sign, digit, CR or LF (which
// would read as a part of the next frame).
bool fitsUnit(const QByteArray& unit);

QByteArray serialFrame(std::int64_t weight, bool stable, const FrameStyle& style = {});
QByteArray tcpFrame(std::int64_t weight, bool stable, const FrameStyle& style = {});
QByteArray noise(QRandomGenerator& random);

}  // namespace indicatorsim
