// Tests of CRegOptions on a registry store in a temporary folder: how the key is opened for each
// operation, the key path, and how store failures read as HRESULTs.
#include "shared/lib/regoptions.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/com/RegistryTestSupport.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryStore;
using com::registry::RegistryValue;
using com::registry::test::TempFolder;
using com::registry::test::writeWholeFile;

// Opens the key, writes or deletes the value "Probe" as asked, and reports what it read.
class ProbeOptions : public CRegOptions {
public:
    using CRegOptions::CRegOptions;

    // Keeps the result of open apart from the result of the value access: a failed access is
    // returned, otherwise what open gave is passed on. A missing value is no failure for Read and
    // shows only as an empty probe. WriteDefaults matches no branch, so it just opens and closes
    // the key.
    HRESULT Process(int operation) override
    {
        const HRESULT opened = open(operation);
        // Sampled before the early return and before close() below, so a test can see the state
        // open left behind on success and on failure alike.
        openAfterOpening = isOpen();
        if (FAILED(opened)) {
            return opened;
        }
        HRESULT hr = S_OK;
        if (operation == Read) {
            probe = readString("Probe");
        } else if (operation == Write) {
            hr = writeString("Probe", "written");
        } else if (operation == Delete) {
            hr = deleteValue("Probe");
        }
        close();
        return FAILED(hr) ? hr : opened;
    }

    bool openAfterOpening = false;
    // Assigned by Read alone; after a Write or Delete it still holds what the last successful Read
    // found.
    std::optional<std::string> probe;
};

// The root and subkey most tests pass, already joined, for asking the store about the key without
// going through CRegOptions.
constexpr const char* kKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test\\Options";

class RegOptionsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
    // Only builds the name. Nothing exists there until a store or a test writes it.
    std::filesystem::path storeFile() const { return temp_.path() / "registry.txt"; }

    TempFolder temp_;
};

TEST(RegOptionsResultTest, MapsEveryStoreErrorToAWin32Hresult)
{
    struct Case {
        RegistryError error;
        HRESULT expected;
    };
    // Each failure is a Win32 code in the low half of 0x8007xxxx: 2 for not found, 0x57 (87) for a
    // bad parameter, 0x0D (13) for invalid data and 5 for access denied. IoError and LockTimeout
    // share 5, so a caller cannot tell them apart by the HRESULT.
    const std::vector<Case> cases = {
        {RegistryError::Ok, S_OK},
        {RegistryError::NotFound, static_cast<HRESULT>(0x80070002u)},
        {RegistryError::InvalidArgument, static_cast<HRESULT>(0x80070057u)},
        {RegistryError::CorruptFile, static_cast<HRESULT>(0x8007000Du)},
        {RegistryError::IoError, static_cast<HRESULT>(0x80070005u)},
        {RegistryError::LockTimeout, static_cast<HRESULT>(0x80070005u)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(regOptionsResult(c.error), c.expected) << com::registry::registryErrorName(c.error);
    }
}

TEST_F(RegOptionsTest, KeyPathJoinsRootAndSubkey)
{
    RegistryStore store(storeFile());
    EXPECT_EQ(ProbeOptions("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test", store).keyPath(),
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Test");
    // An absent subkey and an empty one both give the root alone, without a trailing backslash.
    EXPECT_EQ(ProbeOptions("HKEY_CURRENT_USER", std::nullopt, store).keyPath(), "HKEY_CURRENT_USER");
    EXPECT_EQ(ProbeOptions("HKEY_CURRENT_USER", "", store).keyPath(), "HKEY_CURRENT_USER");
}

TEST_F(RegOptionsTest, ReadingAMissingKeyFailsWithFileNotFoundAndCreatesNothing)
{
    RegistryStore store(storeFile());
    ProbeOptions options("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test\\Options", store);
    // open itself fails here, so Process returns before it reaches readString or close.
    EXPECT_EQ(options.Process(CRegOptions::Read), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(options.openAfterOpening);
    EXPECT_FALSE(store.keyExists(kKey));
}

TEST_F(RegOptionsTest, WritingOperationsCreateTheKey)
{
    for (int operation : {CRegOptions::Write, CRegOptions::WriteDefaults, CRegOptions::Delete}) {
        // One file per operation: with a shared one, the key made by the first round would hide a
        // later operation that failed to create it.
        RegistryStore store(temp_.path() / ("registry" + std::to_string(operation) + ".txt"));
        ProbeOptions options("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test\\Options", store);
        // Delete succeeds although the new key has no "Probe" value, and WriteDefaults stores
        // nothing, so the key found below comes from open itself.
        EXPECT_EQ(options.Process(operation), S_OK) << operation;
        EXPECT_TRUE(options.openAfterOpening) << operation;
        EXPECT_FALSE(options.isOpen()) << operation;
        EXPECT_TRUE(store.keyExists(kKey)) << operation;
    }
}

TEST_F(RegOptionsTest, ValuesRoundTripThroughTheStoreFile)
{
    {
        // This store and its writer are gone before the next store opens the file, so the value
        // read later has to come from disk.
        RegistryStore store(storeFile());
        ProbeOptions writer("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test\\Options", store);
        ASSERT_EQ(writer.Process(CRegOptions::Write), S_OK);
    }
    RegistryStore reopened(storeFile());
    // The short root name and the lower-case path must reach the key that was written under its
    // long, mixed-case name.
    ProbeOptions reader("HKLM", "software\\test\\options", reopened);
    ASSERT_EQ(reader.Process(CRegOptions::Read), S_OK);
    EXPECT_EQ(reader.probe, "written");

    // Deleting twice succeeds: a value already gone counts as deleted.
    ASSERT_EQ(reader.Process(CRegOptions::Delete), S_OK);
    ASSERT_EQ(reader.Process(CRegOptions::Delete), S_OK);
    // Deleting the value leaves its key in place, so open still succeeds and only the probe comes
    // back empty.
    ASSERT_EQ(reader.Process(CRegOptions::Read), S_OK);
    EXPECT_EQ(reader.probe, std::nullopt);
}

TEST_F(RegOptionsTest, ANonTextValueReadsAsMissing)
{
    RegistryStore store(storeFile());
    // Set up through the store directly, because ProbeOptions can write text only.
    ASSERT_EQ(store.createKey(kKey), RegistryError::Ok);
    ASSERT_EQ(store.setValue(kKey, "Probe", RegistryValue::dwordValue(1)), RegistryError::Ok);
    ProbeOptions options("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test\\Options", store);
    ASSERT_EQ(options.Process(CRegOptions::Read), S_OK);
    EXPECT_EQ(options.probe, std::nullopt);
}

TEST_F(RegOptionsTest, ABrokenStoreFailsEveryOperation)
{
    // A store file that does not parse, and one that cannot be created because its folder is a
    // regular file.
    writeWholeFile(storeFile(), "this is not a registry file\n[[[");
    writeWholeFile(temp_.path() / "plain", "x");
    // Neither constructor is expected to report the trouble; it surfaces as the HRESULT of the
    // first operation that opens the key.
    RegistryStore corrupt(storeFile());
    RegistryStore unwritable(temp_.path() / "plain" / "registry.txt");

    ProbeOptions onCorrupt("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test\\Options", corrupt);
    EXPECT_EQ(onCorrupt.Process(CRegOptions::Read), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    // Write may create a missing key, but it must not treat an unreadable file as an empty one and
    // start afresh.
    EXPECT_EQ(onCorrupt.Process(CRegOptions::Write), HRESULT_FROM_WIN32(ERROR_INVALID_DATA));
    EXPECT_FALSE(onCorrupt.openAfterOpening);

    ProbeOptions onUnwritable("HKEY_LOCAL_MACHINE", "SOFTWARE\\Test\\Options", unwritable);
    EXPECT_EQ(onUnwritable.Process(CRegOptions::Write), HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(onUnwritable.openAfterOpening);
}

TEST_F(RegOptionsTest, AnUnknownHiveIsAnInvalidParameter)
{
    RegistryStore store(storeFile());
    ProbeOptions options("HKEY_NOWHERE", "SOFTWARE\\Test", store);
    // The root name is rejected as an argument (0x80070057) even for Write, which would otherwise
    // create what is missing.
    EXPECT_EQ(options.Process(CRegOptions::Write), HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(options.openAfterOpening);
}

}  // namespace
