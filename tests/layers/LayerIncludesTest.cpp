// The source tree's layers include downward only: platform/ at the bottom, the kit (shared/) above
// it, then the report server's stand-ins (reportserver/) and Tolvark's controllers (tolvark/) side
// by side, neither including the other (Tolvark creates the stand-ins by CLSID). The test reads
// every source file's quoted includes and names each one that reaches a layer its file must not see.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct LayerRule {
    std::string_view layer;
    std::array<std::string_view, 3> mustNotInclude;
};

constexpr std::array<LayerRule, 4> layerRules{{
    {"platform", {"shared", "reportserver", "tolvark"}},
    {"shared", {"reportserver", "tolvark", {}}},
    {"reportserver", {"tolvark", {}, {}}},
    {"tolvark", {"reportserver", {}, {}}},
}};

std::string_view topFolder(std::string_view path)
{
    return path.substr(0, path.find('/'));
}

bool forbidden(const LayerRule& rule, std::string_view includedLayer)
{
    for (std::string_view layer : rule.mustNotInclude)
        if (!layer.empty() && layer == includedLayer)
            return true;
    return false;
}

// Every include under `root` that breaks a rule, as "file:line -> included path".
std::vector<std::string> upwardIncludes(const fs::path& root)
{
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> found;
    for (const LayerRule& rule : layerRules) {
        const fs::path folder = root / rule.layer;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const auto extension = entry.path().extension();
            if (!entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                std::smatch match;
                if (std::regex_search(line, match, include) && forbidden(rule, topFolder(match.str(1))))
                    found.push_back(fs::relative(entry.path(), root).string() + ":" + std::to_string(number) + " -> " +
                                    match.str(1));
            }
        }
    }
    return found;
}

TEST(LayerIncludesTest, NoSourceFileIncludesALayerAboveOrBesideIt)
{
    const std::vector<std::string> found = upwardIncludes(SOURCE_DIR);
    EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The check itself: a small tree with one include of each kind, allowed and forbidden.
TEST(LayerIncludesTest, NamesEachForbiddenIncludeAndOnlyThose)
{
    const fs::path root = fs::path(::testing::TempDir()) / "layer-includes";
    fs::remove_all(root);
    const auto write = [&](const std::string& file, const std::string& text) {
        fs::create_directories((root / file).parent_path());
        std::ofstream(root / file) << text;
    };
    write("platform/com/A.h", "#include \"platform/com/B.h\"\n#include \"shared/lib/x.h\"\n");
    write("shared/lib/x.cpp", "#include <vector>\n#include \"platform/com/A.h\"\n  #  include \"tolvark/y.h\"\n");
    write("reportserver/models/M.cpp", "#include \"shared/lib/x.h\"\n#include \"tolvark/c.h\"\n");
    write("tolvark/c.cpp", "#include \"platform/reportserver/I.h\"\n#include \"reportserver/models/M.h\"\n");
    write("tolvark/notes.txt", "#include \"reportserver/models/M.h\"\n");

    std::vector<std::string> found = upwardIncludes(root);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{
                         "platform/com/A.h:2 -> shared/lib/x.h",
                         "reportserver/models/M.cpp:2 -> tolvark/c.h",
                         "shared/lib/x.cpp:3 -> tolvark/y.h",
                         "tolvark/c.cpp:2 -> reportserver/models/M.h",
                     }));
    fs::remove_all(root);
}

}  // namespace
