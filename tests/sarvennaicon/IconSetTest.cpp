// Tests of the embedded icon set: its size, order and picture data against the
// files and manifest it is built from.
#include "sarvennaicon/IconSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using sarvennaicon::iconImages;

// Checks the set returned by iconImages() from two sides: on its own, for count, PNG headers,
// distinct names and pictures, and stable storage, and against the manifest and the PNG files
// lying beside it. The helpers read those files afresh on each use, so the tests share no mutable
// state and can run in any order. An icon's name plus ".png" is the link between an embedded
// entry, its manifest line and its file.
const std::filesystem::path manifestPath{SARVENNAICON_MANIFEST};

// File names of the manifest's entries in their order, read independently of
// the build step that embedded them.
std::vector<std::string> manifestFileNames()
{
    std::ifstream in(manifestPath);
    EXPECT_TRUE(in) << manifestPath;
    std::vector<std::string> names;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        int number = 0;
        std::string name;
        fields >> number >> name;
        // Numbers must run 1, 2, 3 without gaps; skipped comments and blank lines do not count,
        // since only stored names advance the expected number.
        EXPECT_EQ(number, static_cast<int>(names.size()) + 1) << line;
        names.push_back(name);
    }
    return names;
}

// A file that cannot be opened gives an empty vector, not a failure, so callers have to check for
// that.
std::vector<std::byte> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<std::byte> bytes(chars.size());
    std::transform(chars.begin(), chars.end(), bytes.begin(), [](char c) { return static_cast<std::byte>(c); });
    return bytes;
}

// The bytes 00 00 01 02 give 258. There is no bounds check: offset + 4 must not exceed the size.
std::uint32_t bigEndian32(std::span<const std::byte> bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = (value << 8) | std::to_integer<std::uint32_t>(bytes[offset + i]);
    }
    return value;
}

bool startsWith(std::span<const std::byte> bytes, std::string_view prefix, std::size_t offset = 0)
{
    if (bytes.size() < offset + prefix.size()) {
        return false;
    }
    // Both sides are compared as bytes, so 0x89 matches even where char is signed.
    return std::equal(prefix.begin(), prefix.end(), bytes.begin() + offset,
                      [](char c, std::byte b) { return static_cast<std::byte>(c) == b; });
}

TEST(IconSetTest, HoldsTheAnnouncedNumberOfIcons)
{
    EXPECT_EQ(iconImages().size(), 111u);
    EXPECT_EQ(iconImages().size(), sarvennaicon::iconCount);
}

TEST(IconSetTest, EveryIconIsAPngOfTheAnnouncedSize)
{
    constexpr std::string_view pngSignature{"\x89PNG\r\n\x1a\n", 8};
    for (const auto& icon : iconImages()) {
        SCOPED_TRACE(std::string(icon.name));
        // The signature takes bytes 0 to 7, the chunk type 12 to 15, width 16 to 19 and height 20
        // to 23. Stopping here on shorter data keeps the reads below in bounds.
        ASSERT_GE(icon.png.size(), 24u);
        EXPECT_TRUE(startsWith(icon.png, pngSignature));
        EXPECT_TRUE(startsWith(icon.png, "IHDR", 12));
        EXPECT_EQ(bigEndian32(icon.png, 16), static_cast<std::uint32_t>(sarvennaicon::iconWidth));
        EXPECT_EQ(bigEndian32(icon.png, 20), static_cast<std::uint32_t>(sarvennaicon::iconHeight));
    }
}

TEST(IconSetTest, NamesFollowTheManifestOrder)
{
    const auto fileNames = manifestFileNames();
    ASSERT_EQ(fileNames.size(), iconImages().size());
    for (std::size_t i = 0; i < fileNames.size(); ++i) {
        EXPECT_EQ(std::string(iconImages()[i].name) + ".png", fileNames[i]) << "icon number " << i + 1;
    }
    EXPECT_EQ(iconImages().front().name, "document-new");
    EXPECT_EQ(iconImages().back().name, "emblem-readonly");
}

TEST(IconSetTest, NamesAreUnique)
{
    std::set<std::string_view> names;
    for (const auto& icon : iconImages()) {
        EXPECT_TRUE(names.insert(icon.name).second) << icon.name;
    }
}

TEST(IconSetTest, EmbeddedBytesEqualTheFilesInTheRepository)
{
    const auto iconDir = manifestPath.parent_path();
    for (const auto& icon : iconImages()) {
        SCOPED_TRACE(std::string(icon.name));
        const auto onDisk = readFile(iconDir / (std::string(icon.name) + ".png"));
        // Without this, an empty embedded picture would equal a missing file.
        ASSERT_FALSE(onDisk.empty());
        EXPECT_TRUE(std::ranges::equal(icon.png, onDisk));
    }
}

TEST(IconSetTest, NoTwoIconsAreTheSamePicture)
{
    const auto icons = iconImages();
    for (std::size_t i = 0; i < icons.size(); ++i) {
        // Starting past i compares each pair once and no icon with itself.
        for (std::size_t j = i + 1; j < icons.size(); ++j) {
            EXPECT_FALSE(std::ranges::equal(icons[i].png, icons[j].png)) << icons[i].name << " and " << icons[j].name;
        }
    }
}

TEST(IconSetTest, RepeatedCallsReturnTheSameData)
{
    const auto first = iconImages();
    const auto second = iconImages();
    // Addresses are compared, not contents, so a set rebuilt at a new address would fail even with
    // equal bytes.
    EXPECT_EQ(first.data(), second.data());
    EXPECT_EQ(first[0].png.data(), second[0].png.data());
}

}  // namespace
