// The program's password scrambling: each character's Windows-1252 code
// shifted by 24, at most 20 characters. Kept for stored values made that way.
#pragma once

#include <QString>

namespace vurno {

inline constexpr int kMaxPasswordLength = 20;

// Scrambles the trimmed text. Throws platform::VbError for a text over 20
// characters or a character that cannot be shifted (not in Windows-1252, or
// its code plus 24 past 255).
QString EncryptPassword(const QString& plain);
// Unscrambles a stored value (trimmed first). Throws platform::VbError for a
// value over 20 characters or a character whose code is below 24.
QString DecryptPassword(const QString& scrambled);

}  // namespace vurno
