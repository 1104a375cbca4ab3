// The "[ALL]" entry of the name lists.
#include "vurno/core/NameChoice.h"

#include "platform/vb/Strings.h"

namespace vurno {

std::optional<QString> chosenName(const QString& comboText)
{
    const QString name = platform::vb::Trim(comboText);
    if (name == kAllNames)
        return std::nullopt;
    return name;
}

}  // namespace vurno
