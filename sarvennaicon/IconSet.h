// The pictures the icon library hands out: a fixed set of 32x32 PNG images,
// numbered from 1 in the order of sarvennaicon/icons/MANIFEST and embedded in
// the library at build time.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace sarvennaicon {

// Callers hold on to icon numbers, so the set only ever grows at its end.
inline constexpr std::size_t iconCount = 111;
inline constexpr int iconWidth = 32;
inline constexpr int iconHeight = 32;

struct IconImage {
    std::string_view name;  // the theme's name of the picture, without ".png"
    std::span<const std::byte> png;
};

// All icons; index 0 is icon number 1. The data lives as long as the library.
std::span<const IconImage> iconImages();

}  // namespace sarvennaicon
