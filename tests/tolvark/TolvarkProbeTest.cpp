// libtolvark.so's frame, error objects and error log as a client process sees them, through a
// build of the library that serves one probe class of the test's own: the load hook sets the log
// up from the options key of the process registry, errors carry the library's file name as their
// source and the probe's unit name and lines, a chain of three reaches the client whole, and each
// boundary an error passes writes one record.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/com/Registry.h"
#include "tests/support/ComClient.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryValue;

const std::string kOptionsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane\\9.0\\Orvex App\\Client SDK";

class TolvarkProbeTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    void writeOptions(const std::string& logError, const std::string& logFile)
    {
        com::registry::RegistryStore store(registry_);
        ASSERT_EQ(store.createKey(kOptionsKey), RegistryError::Ok);
        ASSERT_EQ(store.setValue(kOptionsKey, "LogError", RegistryValue::string(logError)), RegistryError::Ok);
        ASSERT_EQ(store.setValue(kOptionsKey, "LogFile", RegistryValue::string(logFile)), RegistryError::Ok);
    }

    // Runs the client with this test's registry; its "name=value" lines.
    std::map<std::string, std::string> runClient()
    {
        const std::filesystem::path output = folder_.path() / "client.out";
        // The client reads this test's registry, not the one this process names.
        const int code = testsupport::runProgram({TOLVARK_PROBE_CLIENT, REPORTSERVER_LIBRARY, TOLVARK_PROBE_LIBRARY},
                                                 {"COM_REGISTRY=" + registry_.string()}, output);
        EXPECT_EQ(code, 0) << "client exit code";

        std::map<std::string, std::string> values;
        std::ifstream in(output);
        for (std::string line; std::getline(in, line);) {
            const auto equals = line.find('=');
            if (equals != std::string::npos) {
                values[line.substr(0, equals)] = line.substr(equals + 1);
            }
        }
        return values;
    }

    std::string logText() const
    {
        std::ifstream in(log_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static int count(const std::string& text, const std::string& part)
    {
        int n = 0;
        for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) {
            ++n;
        }
        return n;
    }

    // "hr|source|description|sourceFile|line" of one error the client read.
    static std::vector<std::string> fields(const std::string& entry)
    {
        std::vector<std::string> parts;
        std::stringstream in(entry);
        for (std::string part; std::getline(in, part, '|');) {
            parts.push_back(part);
        }
        return parts;
    }

    // A folder of each test's own: the registry it writes, the client's output and the error log.
    const testsupport::TemporaryFolder folder_{"tolvark-probe"};
    const std::filesystem::path registry_ = folder_.path() / "registry.txt";
    const std::filesystem::path log_ = folder_.path() / "errors.log";
};

TEST_F(TolvarkProbeTest, ANullOutPointerReachesTheClientWithTheUnitNameAndLine)
{
    writeOptions("No", "");
    auto values = runClient();

    EXPECT_EQ(values["nullpointer.hr"], "0x80004003");
    ASSERT_EQ(values["nullpointer.errors"], "1");
    const auto error = fields(values["nullpointer.0"]);
    ASSERT_EQ(error.size(), 5u) << values["nullpointer.0"];
    EXPECT_EQ(error[0], "0x80004003");
    EXPECT_EQ(error[1], "libtolvark.so");
    EXPECT_EQ(error[3], "tolvarkprobe");
    EXPECT_GT(std::stol(error[4]), 0);
}

TEST_F(TolvarkProbeTest, AThreeLevelChainReachesTheClientWhole)
{
    writeOptions("No", "");
    auto values = runClient();

    EXPECT_EQ(values["relay.hr"], "0x80041014");
    ASSERT_EQ(values["relay.errors"], "3");
    std::vector<long> lines;
    for (int level = 0; level < 3; ++level) {
        const auto error = fields(values["relay." + std::to_string(level)]);
        ASSERT_EQ(error.size(), 5u) << level;
        EXPECT_EQ(error[0], "0x80041014") << level;
        EXPECT_EQ(error[1], "libtolvark.so") << level;
        EXPECT_EQ(error[2], "The remote agent is not set") << level;
        EXPECT_EQ(error[3], "tolvarkprobe") << level;
        lines.push_back(std::stol(error[4]));
    }
    // The outer two are the calls of Relay with and without a next probe, the innermost the raise.
    EXPECT_NE(lines[0], lines[1]);
    EXPECT_NE(lines[1], lines[2]);
    EXPECT_NE(lines[0], lines[2]);
    EXPECT_FALSE(std::filesystem::exists(log_)) << "the log was switched off";
}

TEST_F(TolvarkProbeTest, TheLibraryLoadedWithLoggingOnWritesOneRecordPerBoundaryAnErrorPasses)
{
    writeOptions("Yes", log_.string());
    auto values = runClient();
    ASSERT_EQ(values["relay.errors"], "3");

    const std::string log = logText();
    // Raise, the inner Relay and the outer Relay each log; a null out-pointer is reported, not logged.
    EXPECT_EQ(count(log, "<Log>\n"), 3) << log;
    EXPECT_EQ(count(log, "</Log>\n"), 3) << log;
    EXPECT_EQ(count(log, "  <File>tolvarkprobe</File>\n"), 3) << log;
    EXPECT_EQ(count(log, "  <Message></Message>\n"), 3) << log;
    EXPECT_EQ(count(log, "libtolvark.so: 0x80041014\nThe remote agent is not set"), 1 + 2 + 3) << log;
    EXPECT_EQ(count(log, "0x80004003"), 0) << log;
    // The last record, the outermost boundary's, holds the whole chain.
    const std::string last = log.substr(log.rfind("<Log>\n"));
    EXPECT_EQ(count(last, "tolvarkprobe ("), 3) << last;
}

TEST_F(TolvarkProbeTest, TheLibraryCanUnloadOnceTheClientsObjectsAreGone)
{
    writeOptions("No", "");
    auto values = runClient();
    EXPECT_EQ(values["unload.alive"], "0x00000001");
    EXPECT_EQ(values["unload.released"], "0x00000000");
}

}  // namespace
