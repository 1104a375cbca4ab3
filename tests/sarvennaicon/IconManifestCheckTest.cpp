// Tests that the build step embedding the icons refuses a bad manifest: it
// runs the embedding script on small manifests made here and checks that it
// fails, naming the fault, or succeeds and writes the table.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

struct RunResult {
    // Stays -1 when the command could not be started, so that case cannot be taken for success.
    int exitCode = -1;
    std::string output;
};

// Captures stdout and stderr of a shell command, with every run of white space
// made one space: CMake wraps its messages at arbitrary places.
RunResult run(const std::string& command)
{
    RunResult result;
    // popen passes on only standard output, while CMake prints its errors on standard error, hence
    // the redirection.
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
        for (char c : std::string_view(buffer.data(), n)) {
            // The cast is needed because isspace is undefined for negative values, which a plain
            // char may have for bytes above 127.
            const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
            if (!space) {
                result.output += c;
            } else if (!result.output.empty() && result.output.back() != ' ') {
                // Looking at the last character kept, not the last one read, folds a run of blanks
                // even when it is split between two reads, and drops blanks at the start.
                result.output += ' ';
            }
        }
    }
    const int status = ::pclose(pipe);
    // pclose gives a wait status and not the exit code itself. A child ended by a signal has no
    // exit code and counts as -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

class IconManifestCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep tests that run at the same time out of each
        // other's directory.
        dir_ = fs::temp_directory_path() /
               ("icon-manifest-" + std::to_string(::getpid()) + "-" + std::string(info->name()));
        // Clears what an interrupted run with the same process id may have left behind.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const fs::path icons = fs::path(SARVENNAICON_MANIFEST).parent_path();
        fs::copy_file(icons / "document-new.png", dir_ / "a.png");
        fs::copy_file(icons / "document-open.png", dir_ / "b.png");
    }

    void TearDown() override { fs::remove_all(dir_); }

    void writeFile(const std::string& name, const std::string& content)
    {
        // The stream is a temporary, so it is closed at the end of the statement and the content
        // is in the file before the script starts.
        std::ofstream(dir_ / name, std::ios::binary) << content;
    }

    RunResult embed(const std::string& manifest)
    {
        writeFile("MANIFEST", manifest);
        // The quotes keep blanks in a path from splitting it in the shell, which holds as long as
        // no path contains a single quote.
        const auto quoted = [](const fs::path& p) { return "'" + p.string() + "'"; };
        // The definitions have to come before the -P option, or CMake does not pass them to the
        // script.
        return run(quoted(EMBED_CMAKE_COMMAND) + " -DEMBED_MANIFEST=" + quoted(dir_ / "MANIFEST") +
                   " -DEMBED_NAMESPACE=probe -DEMBED_PNG_WIDTH=32 -DEMBED_PNG_HEIGHT=32" +
                   " -DEMBED_OUTPUT=" + quoted(dir_ / "Out.cpp") + " -DEMBED_HEADER=" + quoted(dir_ / "Out.h") +
                   " -P " + quoted(EMBED_SCRIPT));
    }

    // A file that is not there reads as an empty string, so the searches in the tests fail without
    // an exception.
    std::string readFile(const std::string& name)
    {
        std::ifstream in(dir_ / name);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

TEST_F(IconManifestCheckTest, AcceptsAWellFormedManifestAndWritesTheTableInOrder)
{
    // The comment line and the blank line are skipped and do not disturb the numbering. Entries
    // count from 1, while the generated arrays count from 0.
    const auto result = embed("# two icons\n1 a.png\n\n2 b.png\n");
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_NE(readFile("Out.h").find("std::array<EmbeddedFile, 2> embeddedFiles"), std::string::npos);
    const auto source = readFile("Out.cpp");
    const auto first = source.find("EmbeddedFile{\"a.png\", file0, sizeof file0}");
    const auto second = source.find("EmbeddedFile{\"b.png\", file1, sizeof file1}");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    // The PNG signature opens the first array.
    EXPECT_NE(source.find("file0[] = {\n    0x89,0x50,0x4e,0x47,0x0d,0x0a,0x1a,0x0a,"), std::string::npos);
}

TEST_F(IconManifestCheckTest, RefusesAGapInTheNumbering)
{
    const auto result = embed("1 a.png\n3 b.png\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("has number 3, expected 2"), std::string::npos) << result.output;
    // Nothing may be generated from a refused manifest, not even for the valid first entry.
    EXPECT_FALSE(fs::exists(dir_ / "Out.cpp"));
}

TEST_F(IconManifestCheckTest, RefusesNumbersOutOfOrder)
{
    // Both numbers are present and only the order is wrong. The check goes by position, so the
    // first entry is already refused.
    const auto result = embed("2 b.png\n1 a.png\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("has number 2, expected 1"), std::string::npos) << result.output;
}

TEST_F(IconManifestCheckTest, RefusesAMissingFile)
{
    const auto result = embed("1 a.png\n2 gone.png\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("gone.png, which does not exist"), std::string::npos) << result.output;
}

TEST_F(IconManifestCheckTest, RefusesAFileThatIsNotAPng)
{
    // The text is longer than the start of a PNG that the size check needs, so it is the missing
    // signature that is refused and not the length.
    writeFile("c.png", "GIF89a this is not a PNG at all, though long enough");
    const auto result = embed("1 a.png\n2 c.png\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("is not a PNG file"), std::string::npos) << result.output;
}

// The file is only 24 bytes: 8 of signature, 4 of chunk length, 4 of chunk name, then width 0x10
// and height 0x30 in 4 bytes each. The length is passed to the string explicitly because the text
// contains zero bytes.
TEST_F(IconManifestCheckTest, RefusesAPictureOfAnotherSize)
{
    // Signature and an IHDR chunk announcing 16x48.
    writeFile("c.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x10\0\0\0\x30", 24));
    const auto result = embed("1 a.png\n2 c.png\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("is 16x48, every picture must be 32x32"), std::string::npos) << result.output;
}

TEST_F(IconManifestCheckTest, RefusesAnEntryThatIsNotNumberAndName)
{
    // The second line names an existing picture but has no number, so the form of the entry is the
    // only fault.
    const auto result = embed("1 a.png\nb.png\n");
    EXPECT_NE(result.exitCode, 0);
    EXPECT_NE(result.output.find("entry 'b.png' is not '<number> <file name>'"), std::string::npos) << result.output;
}

}  // namespace
