// Val: the number at the start of a text, read the way the old runtime did
// (blanks skipped anywhere, "." decimal point, &H/&O prefixes, 0 when there is none).
#pragma once

#include <QString>

namespace platform::vb {

// Throws VbError(6) when the number is too large for a double (or a 64-bit &H/&O value).
double Val(const QString& text);

}  // namespace platform::vb
