// The text the simulated indicator sends, in its two layouts, each line ended by CR LF:
//
//   serial  "+" sign weight status   e.g. "+     12340 ST"  "+-    12340 US"
//           "+", the sign (" " or "-"), the weight right-aligned in 9 characters padded with
//           blanks, one blank, the status "ST" (stable) or "US" (unstable): 14 characters.
//   TCP     status ",GS,+" sign weight "kg"   e.g. "ST,GS,+ 000012340kg"  "US,GS,+-000012340kg"
//           the status first, ",GS," (gross), "+", the sign, the weight in 9 digits padded
//           with zeros, "kg": 19 characters.
//
// Noise is 1 to 12 bytes of letters and punctuation: never a "+", "-", digit, CR or LF.
#pragma once

#include <QByteArray>
#include <QRandomGenerator>
#include <cstdint>

namespace indicatorsim {

// At most 9 digits: what the weight field holds.
bool fitsWeightField(std::int64_t weight);

QByteArray serialFrame(std::int64_t weight, bool stable);
QByteArray tcpFrame(std::int64_t weight, bool stable);
QByteArray noise(QRandomGenerator& random);

}  // namespace indicatorsim
