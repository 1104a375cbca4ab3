// The "[ALL]" entry that heads every list of names a window filters on (the master lists, the
// report screens), and the name a chosen text stands for.
#pragma once

#include <QString>
#include <optional>

namespace vurno {

// The lists' first entry, meaning "every name".
inline const QString kAllNames = QStringLiteral("[ALL]");

// None for "[ALL]" (blanks around it aside; exact and case-sensitive), otherwise the text without
// its outer blanks, taken literally: the queries compare it with whole names or look for it inside
// them. Only blanks are trimmed, as everywhere a typed text is.
std::optional<QString> chosenName(const QString& comboText);

}  // namespace vurno
