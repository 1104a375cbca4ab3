// Presents the embedded icon files as IconImage entries.
#include "sarvennaicon/IconSet.h"

#include <array>

#include "IconData.h"

namespace sarvennaicon {

static_assert(icondata::embeddedFiles.size() == iconCount,
              "sarvennaicon/icons/MANIFEST and iconCount disagree on the number of icons");

std::span<const IconImage> iconImages()
{
    // Built once on first use (thread-safe), after the constant-initialised
    // embedded table, so callers from static initialisers are safe too.
    static const std::array<IconImage, iconCount> images = [] {
        std::array<IconImage, iconCount> result{};
        for (std::size_t i = 0; i < iconCount; ++i) {
            const auto& file = icondata::embeddedFiles[i];
            std::string_view name = file.name;
            name.remove_suffix(name.ends_with(".png") ? 4 : 0);
            result[i] = IconImage{name, std::as_bytes(std::span{file.data, file.size})};
        }
        return result;
    }();
    return images;
}

}  // namespace sarvennaicon
