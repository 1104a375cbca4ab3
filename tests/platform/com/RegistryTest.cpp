// Tests of RegistryStore on real files in a temporary folder: names without
// case, value round trips, deletes, atomic replacement, changes made by other
// processes, the lock file, damaged files and use from several threads.
#include "platform/com/Registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "platform/com/RegistryFd.h"
#include "platform/com/RegistryFile.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace com::registry {
namespace {

using test::readWholeFile;
using test::TempFolder;
using test::waitForChild;
using test::writeWholeFile;
using namespace std::chrono_literals;

// GoogleTest builds a new fixture for each test, so every test has its own temp folder. file()
// gives the same path on each call; a second store built on it therefore stands for a reopen or
// for another user of the file.
class RegistryTest : public ::testing::Test {
protected:
    // An empty path would make file() relative to the working directory, so a fatal failure here
    // keeps the test body from running.
    void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
    // One level below the temp folder, so the first write must create it.
    std::filesystem::path file() const { return temp_.path() / "store" / "registry.txt"; }

    TempFolder temp_;
};

TEST_F(RegistryTest, KeyNamesIgnoreCaseAndKeepFirstSpelling)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKEY_CLASSES_ROOT\\CLSID\\{ABC}"), RegistryError::Ok);
    std::string canonical;
    ASSERT_EQ(store.openKey("hkey_classes_root\\clsid\\{abc}", &canonical), RegistryError::Ok);
    // The canonical path combines the long hive name with the spelling stored at creation, not the
    // spelling of the request.
    EXPECT_EQ(canonical, "HKEY_CLASSES_ROOT\\CLSID\\{ABC}");
    EXPECT_TRUE(store.keyExists("HKCR\\Clsid\\{aBc}"));

    // Creating again with other case neither duplicates nor renames.
    ASSERT_EQ(store.createKey("HKCR\\clsid\\{abc}\\InprocServer32"), RegistryError::Ok);
    std::vector<std::string> names;
    ASSERT_EQ(store.enumSubkeys("HKEY_CLASSES_ROOT", names), RegistryError::Ok);
    // A single entry shows that the second createKey went through the existing CLSID instead of
    // adding a "clsid" beside it.
    EXPECT_EQ(names, std::vector<std::string>{"CLSID"});
    // names still holds the result of the previous call, so the equality below also requires
    // enumSubkeys to replace its output and not append to it.
    ASSERT_EQ(store.enumSubkeys("HKEY_CLASSES_ROOT\\CLSID", names), RegistryError::Ok);
    EXPECT_EQ(names, std::vector<std::string>{"{ABC}"});

    // The same holds after a reload from the file.
    RegistryStore reopened(file());
    ASSERT_EQ(reopened.openKey("HKCR\\CLSID\\{abc}\\inprocserver32", &canonical), RegistryError::Ok);
    EXPECT_EQ(canonical, "HKEY_CLASSES_ROOT\\CLSID\\{ABC}\\InprocServer32");
}

TEST_F(RegistryTest, ValueNamesIgnoreCaseAndKeepFirstSpelling)
{
    RegistryStore store(file());
    const std::string key = "HKCR\\CLSID\\{ABC}\\InprocServer32";
    ASSERT_EQ(store.createKey(key), RegistryError::Ok);
    ASSERT_EQ(store.setValue(key, "ThreadingModel", RegistryValue::string("Apartment")), RegistryError::Ok);
    // The second call finds the value under another case: it replaces the data, Apartment becoming
    // Both, but leaves the stored name as first written.
    ASSERT_EQ(store.setValue(key, "THREADINGMODEL", RegistryValue::string("Both")), RegistryError::Ok);
    RegistryValue value;
    ASSERT_EQ(store.queryValue(key, "threadingmodel", value), RegistryError::Ok);
    EXPECT_EQ(value, RegistryValue::string("Both"));
    std::vector<RegistryNamedValue> values;
    ASSERT_EQ(store.enumValues(key, values), RegistryError::Ok);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, "ThreadingModel");
}

TEST_F(RegistryTest, NonAsciiNamesCompareExactly)
{
    // Only ASCII is folded: "Ü" and "ü" stay different names.
    RegistryStore store(file());
    // These bytes are UTF-8: C3 9C is the capital letter and C3 BC the small one. The last check
    // varies only the hive's case, which is ASCII and still folds.
    ASSERT_EQ(store.createKey("HKCU\\\xC3\x9C"), RegistryError::Ok);
    EXPECT_FALSE(store.keyExists("HKCU\\\xC3\xBC"));
    EXPECT_TRUE(store.keyExists("hkcu\\\xC3\x9C"));
}

// An empty name stands for the key's default value. The label appears only in failure output.
struct ValueCase {
    const char* label;
    std::string name;
    RegistryValue value;
};

TEST_F(RegistryTest, EveryValueTypeRoundTripsThroughReopen)
{
    // The rows take each type to its edges: zero and the largest dword, empty text and empty
    // bytes. The binary row contains newline, carriage return, backslash and equals bytes, and
    // %HOME% must come back unexpanded. One name needs escaping itself, which tests the part
    // before the equals sign as well.
    const std::vector<ValueCase> cases = {
        {"default value", "", RegistryValue::string("/usr/lib/vurno/libcomp.so")},
        {"string", "ThreadingModel", RegistryValue::string("Both")},
        {"empty string", "Empty", RegistryValue::string("")},
        {"expand string kept as is", "Path", RegistryValue::expandString("%HOME%\\lib\\x.so")},
        {"dword zero", "Zero", RegistryValue::dwordValue(0)},
        {"dword max", "Max", RegistryValue::dwordValue(0xFFFFFFFFu)},
        {"dword mixed", "Mixed", RegistryValue::dwordValue(0x12AB34CDu)},
        {"binary empty", "NoBytes", RegistryValue::binaryValue({})},
        {"binary bytes", "Bytes", RegistryValue::binaryValue({0x00, 0x0A, 0x0D, 0x5C, 0x3D, 0xFF})},
        {"escaped name and text", "a\\b=c\nd", RegistryValue::string("x\\y=z\r\n%41\xE2\x9C\x93")},
        {"utf8 text", "Caption", RegistryValue::string("Timbangan \xC3\xA9\xE2\x82\xAC")},
    };
    const std::string key = "HKEY_LOCAL_MACHINE\\Software\\Vurno\\Options";
    {
        // The inner block destroys this store before the next one is built, so the values checked
        // below can only come from the file.
        RegistryStore store(file());
        // The key has to exist first, because setValue does not create it and answers NotFound for
        // a missing one.
        ASSERT_EQ(store.createKey(key), RegistryError::Ok);
        for (const auto& c : cases) {
            ASSERT_EQ(store.setValue(key, c.name, c.value), RegistryError::Ok) << c.label;
        }
    }
    RegistryStore reopened(file());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        RegistryValue value;
        ASSERT_EQ(reopened.queryValue(key, c.name, value), RegistryError::Ok);
        EXPECT_EQ(value, c.value);
    }
    std::vector<RegistryNamedValue> values;
    ASSERT_EQ(reopened.enumValues(key, values), RegistryError::Ok);
    // Equal counts rule out two rows sharing one slot and extra values appearing on load.
    EXPECT_EQ(values.size(), cases.size());
}

TEST_F(RegistryTest, MissingKeysAndValuesAreNotFound)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKCU\\A"), RegistryError::Ok);
    RegistryValue value;
    EXPECT_EQ(store.queryValue("HKCU\\A", "nope", value), RegistryError::NotFound);
    // The default value is not implied by its key: until it is set, asking for it gives NotFound
    // like any other name.
    EXPECT_EQ(store.queryValue("HKCU\\A", "", value), RegistryError::NotFound);
    EXPECT_EQ(store.queryValue("HKCU\\B", "x", value), RegistryError::NotFound);
    EXPECT_EQ(store.openKey("HKCU\\A\\B"), RegistryError::NotFound);
    // Setting a value below a missing key must not create the key, which the keyExists check after
    // it confirms.
    EXPECT_EQ(store.setValue("HKCU\\B", "x", RegistryValue::dwordValue(1)), RegistryError::NotFound);
    EXPECT_FALSE(store.keyExists("HKCU\\B"));
    std::vector<std::string> names;
    EXPECT_EQ(store.enumSubkeys("HKCU\\B", names), RegistryError::NotFound);
    // Hives exist even in an empty store.
    EXPECT_TRUE(store.keyExists("HKEY_LOCAL_MACHINE"));
}

TEST_F(RegistryTest, MalformedPathsAreRejected)
{
    RegistryStore store(file());
    // The paths cover an empty path, leading, trailing and doubled separators, and first
    // components that are not a supported hive. The result is InvalidArgument rather than
    // NotFound, so callers can tell a path that can never exist from one that is merely absent.
    for (const char* bad : {"", "\\", "HKCR\\", "\\HKCR", "HKCR\\\\a", "NOHIVE\\a", "HKEY_USERS", "CLSID\\{ABC}"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(store.createKey(bad), RegistryError::InvalidArgument);
        EXPECT_EQ(store.openKey(bad), RegistryError::InvalidArgument);
        EXPECT_EQ(store.deleteKeyTree(bad), RegistryError::InvalidArgument);
    }
    // Not even the createKey calls may leave a file behind: a bad path is refused before anything
    // is written.
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue)
{
    const std::string key = "HKCU\\Software\\Vurno";
    {
        RegistryStore store(file());
        ASSERT_EQ(store.createKey(key), RegistryError::Ok);
        ASSERT_EQ(store.setValue(key, "Keep", RegistryValue::dwordValue(1)), RegistryError::Ok);
        ASSERT_EQ(store.setValue(key, "Drop", RegistryValue::dwordValue(2)), RegistryError::Ok);
        ASSERT_EQ(store.deleteValue(key, "DROP"), RegistryError::Ok);
        // The first delete used another case, so NotFound here proves that it removed this very
        // value and did not merely report success.
        EXPECT_EQ(store.deleteValue(key, "Drop"), RegistryError::NotFound);
        EXPECT_EQ(store.deleteValue("HKCU\\Nope", "Drop"), RegistryError::NotFound);
    }
    RegistryStore reopened(file());
    RegistryValue value;
    EXPECT_EQ(reopened.queryValue(key, "Drop", value), RegistryError::NotFound);
    ASSERT_EQ(reopened.queryValue(key, "Keep", value), RegistryError::Ok);
    EXPECT_EQ(value.dword, 1u);
}

TEST_F(RegistryTest, DeleteKeyTreeRemovesEverythingBelow)
{
    {
        RegistryStore store(file());
        // One createKey call makes every missing level, so A, B, C and D all exist after it.
        ASSERT_EQ(store.createKey("HKCR\\A\\B\\C\\D"), RegistryError::Ok);
        ASSERT_EQ(store.createKey("HKCR\\A\\Sibling"), RegistryError::Ok);
        ASSERT_EQ(store.setValue("HKCR\\A\\B\\C", "v", RegistryValue::string("x")), RegistryError::Ok);
        ASSERT_EQ(store.setValue("HKCR\\A", "v", RegistryValue::string("y")), RegistryError::Ok);
        // The lower-case path must find the stored A\B, and everything under B goes with it.
        ASSERT_EQ(store.deleteKeyTree("hkcr\\a\\b"), RegistryError::Ok);
        EXPECT_EQ(store.deleteKeyTree("HKCR\\A\\B"), RegistryError::NotFound);
        EXPECT_EQ(store.deleteKeyTree("HKCR\\Nope\\B"), RegistryError::NotFound);
        // A hive is a fixed root. Deleting one is an invalid request, unlike deleting a key that
        // is missing.
        EXPECT_EQ(store.deleteKeyTree("HKEY_CLASSES_ROOT"), RegistryError::InvalidArgument);
    }
    RegistryStore reopened(file());
    // The reload shows that the delete reached the file and stopped at B: the parent, its value
    // and the sibling key are still there.
    EXPECT_TRUE(reopened.keyExists("HKCR\\A"));
    EXPECT_TRUE(reopened.keyExists("HKCR\\A\\Sibling"));
    EXPECT_FALSE(reopened.keyExists("HKCR\\A\\B"));
    EXPECT_FALSE(reopened.keyExists("HKCR\\A\\B\\C"));
    EXPECT_FALSE(reopened.keyExists("HKCR\\A\\B\\C\\D"));
    RegistryValue value;
    EXPECT_EQ(reopened.queryValue("HKCR\\A", "v", value), RegistryError::Ok);
    // A re-created key starts empty.
    ASSERT_EQ(reopened.createKey("HKCR\\A\\B\\C"), RegistryError::Ok);
    EXPECT_EQ(reopened.queryValue("HKCR\\A\\B\\C", "v", value), RegistryError::NotFound);
}

TEST_F(RegistryTest, EnumerationIsSortedWithoutCase)
{
    RegistryStore store(file());
    // Keys and values are added out of order. Plain byte order would give A, B2, b, c; ignoring
    // case puts b before B2, because a prefix sorts before the longer name.
    for (const char* name : {"b", "A", "c", "B2"}) {
        ASSERT_EQ(store.createKey(std::string("HKCU\\K\\") + name), RegistryError::Ok);
        ASSERT_EQ(store.setValue("HKCU\\K", name, RegistryValue::string(name)), RegistryError::Ok);
    }
    std::vector<std::string> names;
    ASSERT_EQ(store.enumSubkeys("HKCU\\K", names), RegistryError::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "B2", "c"}));
    std::vector<RegistryNamedValue> values;
    ASSERT_EQ(store.enumValues("HKCU\\K", values), RegistryError::Ok);
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].name, "A");
    EXPECT_EQ(values[3].name, "c");
}

TEST_F(RegistryTest, ReadsDoNotCreateTheFileAndTheFirstWriteCreatesFolder)
{
    RegistryStore store(file());
    // A missing file is a normal empty store, not a load error.
    EXPECT_EQ(store.loadError(), RegistryError::Ok);
    EXPECT_FALSE(store.keyExists("HKCU\\A"));
    // The folder itself must still be absent, so neither opening the store nor looking up a key
    // may create it.
    EXPECT_FALSE(std::filesystem::exists(file().parent_path()));
    ASSERT_EQ(store.createKey("HKCU\\A"), RegistryError::Ok);
    EXPECT_TRUE(std::filesystem::exists(file()));
}

TEST_F(RegistryTest, NoOpChangesDoNotRewriteTheFile)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKCU\\A"), RegistryError::Ok);
    ASSERT_EQ(store.setValue("HKCU\\A", "v", RegistryValue::dwordValue(3)), RegistryError::Ok);
    // Every real write replaces the inode, so an unchanged inode means no write.
    struct stat before {};
    ASSERT_EQ(::stat(file().c_str(), &before), 0);
    ASSERT_EQ(store.createKey("hkcu\\a"), RegistryError::Ok);
    // Both the name's case and the call differ from the first write, but the data is equal, so
    // nothing is left to save.
    ASSERT_EQ(store.setValue("HKCU\\A", "V", RegistryValue::dwordValue(3)), RegistryError::Ok);
    struct stat after {};
    ASSERT_EQ(::stat(file().c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    // A file system may reuse an inode number once a file is replaced, so the time stamp is
    // compared too.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

TEST_F(RegistryTest, ABatchIsWrittenWholeOrNotAtAll)
{
    RegistryStore store(file());
    ASSERT_EQ(store.setValue("HKCU", "Before", RegistryValue::string("kept")), RegistryError::Ok);
    // The snapshot is compared byte for byte after the failed batch, which shows more than looking
    // up the value would.
    const std::string before = readWholeFile(file());

    // A batch whose last step fails leaves neither the file nor what the store shows changed.
    EXPECT_EQ(store.edit([](RegistryEditor& editor) {
        EXPECT_EQ(editor.createKey("HKCU\\Batch\\Key"), RegistryError::Ok);
        EXPECT_EQ(editor.setValue("HKCU\\Batch\\Key", "Name", RegistryValue::string("value")), RegistryError::Ok);
        EXPECT_TRUE(editor.keyExists("HKCU\\Batch\\Key")) << "a batch sees its own changes";
        return editor.setValue("HKCU\\Missing", "Name", RegistryValue::dwordValue(1));
    }),
              RegistryError::NotFound);
    EXPECT_EQ(readWholeFile(file()), before);
    // The file alone would not show changes left in memory, so the same store is asked as well.
    EXPECT_FALSE(store.keyExists("HKCU\\Batch"));
    RegistryValue value;
    ASSERT_EQ(store.queryValue("HKCU", "Before", value), RegistryError::Ok);
    EXPECT_EQ(value.text, "kept");

    // A batch that succeeds is one replacement of the file, seen whole by another store.
    ASSERT_EQ(store.edit([](RegistryEditor& editor) {
        for (const char* key : {"HKCU\\Batch\\A", "HKCU\\Batch\\B", "HKCU\\Batch\\C"}) {
            // Returning the first error ends the batch at once, and with it everything done so far
            // is dropped.
            if (RegistryError e = editor.createKey(key); e != RegistryError::Ok) {
                return e;
            }
        }
        return editor.deleteValue("HKCU", "Before");
    }),
              RegistryError::Ok);
    // This store is built after the edit, so it sees the three new keys and the missing value
    // purely from the file.
    RegistryStore other(file());
    std::vector<std::string> names;
    ASSERT_EQ(other.enumSubkeys("HKCU\\Batch", names), RegistryError::Ok);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(other.queryValue("HKCU", "Before", value), RegistryError::NotFound);
}

TEST_F(RegistryTest, WritesLeaveNoTemporaryFiles)
{
    RegistryStore store(file());
    // Each pass creates a new key, so each is a real write and not a skipped no-op. A temporary
    // file left behind by any of the twenty would show up in the listing.
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(store.createKey("HKCU\\K" + std::to_string(i)), RegistryError::Ok);
    }
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(file().parent_path())) {
        entries.push_back(entry.path().filename().string());
    }
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(entries.begin(), entries.end());
    // The lock file is expected to stay beside the registry after the writes; anything else would
    // be a leftover.
    EXPECT_EQ(entries, (std::vector<std::string>{"registry.txt", "registry.txt.lock"}));
}

TEST_F(RegistryTest, ReaderNeverSeesAPartialFile)
{
    RegistryStore store(file());
    // The file must exist before the reader loop starts, since an empty read counts as a bad one
    // below.
    ASSERT_EQ(store.createKey("HKCU\\Big"), RegistryError::Ok);
    std::atomic<bool> done{false};
    std::atomic<int> writeFailures{0};
    std::thread writer([&] {
        // Large values make a torn write likely to be seen if it happened.
        for (int i = 0; i < 150; ++i) {
            // Ten value names are reused, which keeps the file near 40 KB instead of growing with
            // each write. The length 4096 + i differs on every pass, so no write equals the stored
            // value: passes 3 and 13 both set v3, to 4099 and 4109 characters.
            if (store.setValue("HKCU\\Big", "v" + std::to_string(i % 10),
                               RegistryValue::string(std::string(4096 + i, 'a' + i % 26))) != RegistryError::Ok) {
                ++writeFailures;
            }
        }
        done = true;
    });
    int reads = 0;
    int badReads = 0;
    // Bounded both by the writer finishing and by a hard iteration cap.
    for (int i = 0; i < 200000 && !done; ++i) {
        const std::string text = readWholeFile(file());
        RegistryTree tree;
        // Empty text parses as Ok, so it has to be tested separately: a reader that caught the
        // file truncated to nothing would otherwise pass.
        if (parseRegistry(text, tree) != RegistryError::Ok || text.empty()) {
            ++badReads;
        }
        ++reads;
    }
    // Joining first means that all writes have finished before the failure count is checked, even
    // when the loop ended at its cap.
    writer.join();
    EXPECT_EQ(writeFailures, 0);
    EXPECT_EQ(badReads, 0) << "of " << reads << " reads";
    // Without at least one read the check for bad reads would pass with nothing tested.
    EXPECT_GT(reads, 0);
}

TEST_F(RegistryTest, UnchangedFileIsNotReadAgain)
{
    {
        RegistryStore writer(file());
        ASSERT_EQ(writer.createKey("HKCU\\A"), RegistryError::Ok);
        ASSERT_EQ(writer.setValue("HKCU\\A", "v", RegistryValue::dwordValue(1)), RegistryError::Ok);
    }
    RegistryStore store(file());
    // Building the store on an existing file costs one read, which is the baseline for the counts
    // below.
    EXPECT_EQ(store.fileReadCount(), 1u);
    RegistryValue value;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(store.queryValue("HKCU\\A", "v", value), RegistryError::Ok);
    }
    // A thousand queries add no read: while the file is unchanged, answers come from the tree in
    // memory.
    EXPECT_EQ(store.fileReadCount(), 1u);
    // Own writes adopt the new version without reading it back.
    ASSERT_EQ(store.setValue("HKCU\\A", "v", RegistryValue::dwordValue(2)), RegistryError::Ok);
    ASSERT_EQ(store.queryValue("HKCU\\A", "v", value), RegistryError::Ok);
    EXPECT_EQ(store.fileReadCount(), 1u);
    // Someone else's write is read once.
    RegistryStore other(file());
    ASSERT_EQ(other.setValue("HKCU\\A", "v", RegistryValue::dwordValue(3)), RegistryError::Ok);
    ASSERT_EQ(store.queryValue("HKCU\\A", "v", value), RegistryError::Ok);
    // The value 3 shows that the other store's write was picked up; the query after it finds the
    // file unchanged, so the total goes from 1 to 2 and no further.
    EXPECT_EQ(value.dword, 3u);
    ASSERT_EQ(store.queryValue("HKCU\\A", "v", value), RegistryError::Ok);
    EXPECT_EQ(store.fileReadCount(), 2u);
}

TEST_F(RegistryTest, EveryWriteAdvancesTheModificationTime)
{
    // mtime acts as a generation counter, so stamps never repeat even when
    // writes fall into one clock tick.
    RegistryStore store(file());
    // Starts below any current time stamp, so the first pass succeeds and sets the value that
    // later passes must exceed.
    std::int64_t last = -1;
    for (int i = 0; i < 30; ++i) {
        // The data must change on every pass, because setting an equal value writes nothing and
        // would leave the time as it was.
        ASSERT_EQ(store.setValue("HKCU", "n", RegistryValue::dwordValue(static_cast<std::uint32_t>(i))),
                  RegistryError::Ok);
        struct stat st {};
        ASSERT_EQ(::stat(file().c_str(), &st), 0);
        // Seconds and nanoseconds are joined into one number so that two writes within the same
        // second still compare in order. The cast comes before the multiplication, which keeps the
        // product in 64 bits.
        const std::int64_t now = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        EXPECT_GT(now, last);
        last = now;
    }
}

TEST_F(RegistryTest, FileDeletedByOthersReadsAsEmpty)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKCU\\A"), RegistryError::Ok);
    std::filesystem::remove(file());
    // The store still had the key in memory from its own write, so a false answer means it noticed
    // that the file was gone and dropped its tree.
    EXPECT_FALSE(store.keyExists("HKCU\\A"));
}

TEST_F(RegistryTest, ChangeByAnotherProcessIsSeenWithoutReopening)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKCU\\Parent"), RegistryError::Ok);
    // Asking before the fork gives the parent a current view without the key, so finding it later
    // requires a fresh look at the file.
    ASSERT_FALSE(store.keyExists("HKCU\\FromChild"));
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int code = 1;
        {
            // The child opens a store of its own rather than using the inherited one. The inner
            // block matters because _exit runs no destructors, so the store has to be destroyed
            // before it. _exit also keeps the child from flushing the parent's buffered test
            // output a second time.
            RegistryStore child(file());
            if (child.createKey("HKCU\\FromChild") == RegistryError::Ok &&
                child.setValue("HKCU\\FromChild", "", RegistryValue::string("hello")) == RegistryError::Ok) {
                code = 0;
            }
        }
        ::_exit(code);
    }
    // Exit code 0 means that both of the child's writes succeeded. The wait comes before the
    // checks, so they cannot run ahead of the child.
    ASSERT_EQ(waitForChild(pid, 20s), 0);
    EXPECT_TRUE(store.keyExists("hkcu\\fromchild"));
    RegistryValue value;
    ASSERT_EQ(store.queryValue("HKCU\\FromChild", "", value), RegistryError::Ok);
    EXPECT_EQ(value.text, "hello");
    // And the parent's own earlier key survived the child's write.
    EXPECT_TRUE(store.keyExists("HKCU\\Parent"));
}

TEST_F(RegistryTest, ConcurrentProcessesKeepEachOthersKeys)
{
    constexpr int kKeysPerProcess = 100;
    RegistryStore store(file());
    // Creates the file and the common parent key before any child starts, so both children begin
    // by loading the same content.
    ASSERT_EQ(store.createKey("HKCU\\Shared"), RegistryError::Ok);
    std::vector<pid_t> children;
    // Both children are started before either is waited for, so their writes can overlap.
    for (int p = 0; p < 2; ++p) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int code = 0;
            {
                RegistryStore child(file());
                // Every key takes two separate writes, which makes 2 * 100 * 2 = 400 in total.
                // Each has to build on the latest file under the lock; saving from an older tree
                // would erase the other child's keys.
                for (int i = 0; i < kKeysPerProcess; ++i) {
                    const std::string key = "HKCU\\Shared\\P" + std::to_string(p) + "_" + std::to_string(i);
                    if (child.createKey(key) != RegistryError::Ok ||
                        child.setValue(key, "i", RegistryValue::dwordValue(static_cast<std::uint32_t>(i))) !=
                            RegistryError::Ok) {
                        code = 1;
                    }
                }
            }
            ::_exit(code);
        }
        // Only the parent gets here, because the child has already left through _exit.
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        EXPECT_EQ(waitForChild(pid, 60s), 0);
    }
    std::vector<std::string> names;
    ASSERT_EQ(store.enumSubkeys("HKCU\\Shared", names), RegistryError::Ok);
    // A lost update would show as fewer than 200 names.
    EXPECT_EQ(names.size(), 2u * kKeysPerProcess);
    // A fresh store checks the data of each key as well, since a key could survive while its value
    // was lost.
    RegistryStore reopened(file());
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kKeysPerProcess; ++i) {
            RegistryValue value;
            const std::string key = "HKCU\\Shared\\P" + std::to_string(p) + "_" + std::to_string(i);
            ASSERT_EQ(reopened.queryValue(key, "i", value), RegistryError::Ok) << key;
            EXPECT_EQ(value.dword, static_cast<std::uint32_t>(i));
        }
    }
}

TEST_F(RegistryTest, CorruptFileIsReportedAndLeftUntouched)
{
    // No store has written yet, so the folder that the first write would create has to be made by
    // hand.
    std::filesystem::create_directories(file().parent_path());
    const std::string garbage = "vurno-com-registry 1\nK HKEY_CURRENT_USER\\A\nthis is not a record\nend\n";
    writeWholeFile(file(), garbage);
    RegistryStore store(file());
    EXPECT_EQ(store.loadError(), RegistryError::CorruptFile);
    EXPECT_NE(store.loadErrorMessage().find("line 3"), std::string::npos) << store.loadErrorMessage();
    RegistryValue value;
    EXPECT_EQ(store.queryValue("HKCU\\A", "v", value), RegistryError::CorruptFile);
    EXPECT_EQ(store.openKey("HKCU\\A"), RegistryError::CorruptFile);
    // Writes are refused as well as reads. Saving from a store that failed to load would replace
    // the damaged file and lose what could still be recovered from it.
    EXPECT_EQ(store.createKey("HKCU\\B"), RegistryError::CorruptFile);
    EXPECT_EQ(store.setValue("HKCU\\A", "v", RegistryValue::dwordValue(1)), RegistryError::CorruptFile);
    EXPECT_EQ(store.deleteKeyTree("HKCU\\A"), RegistryError::CorruptFile);
    EXPECT_EQ(store.deleteValue("HKCU\\A", "v"), RegistryError::CorruptFile);
    EXPECT_EQ(readWholeFile(file()), garbage);

    // Once someone repairs the file the store picks it up.
    RegistryTree fixed;
    fixed.hive("HKCU")->ensureSubkey("A").setValue("v", RegistryValue::dwordValue(9));
    const std::string good = serializeRegistry(fixed);
    // The repaired text is written beside the registry and renamed over it. Within one folder the
    // rename replaces the file in a single step, so the store never meets a half-written repair.
    const std::string temp = file().string() + ".repair";
    writeWholeFile(temp, good);
    std::filesystem::rename(temp, file());
    // The same store object recovers without being reopened, so a load error lasts only as long as
    // the file that caused it.
    ASSERT_EQ(store.queryValue("HKCU\\A", "v", value), RegistryError::Ok);
    EXPECT_EQ(value.dword, 9u);
}

// "HKEY_CURRENT_USER\k\k..." with `depth` keys below the hive.
std::string nestedPath(std::size_t depth)
{
    // No separator follows the last key, since a trailing one would make the path malformed. Depth
    // 0 is the hive itself.
    std::string path = "HKEY_CURRENT_USER";
    for (std::size_t i = 0; i < depth; ++i) {
        path += "\\k";
    }
    return path;
}

// A file naming one key more deeply nested than the store reads (such a file once crashed the
// reader as its tree was freed) is refused as corrupt, said why, and never replaced by a write.
TEST_F(RegistryTest, FileWithAKeyNestedPastTheCapIsRefusedAndKept)
{
    std::filesystem::create_directories(file().parent_path());
    // The nesting is one level past the cap, and the rest of the file is well formed, so depth is
    // the only reason to refuse it.
    const std::string deep =
        "vurno-com-registry 1\nK " + nestedPath(kRegistryMaxKeyDepth + 1) + "\nV v=dword:00000001\nend\n";
    writeWholeFile(file(), deep);
    RegistryStore store(file());
    EXPECT_EQ(store.loadError(), RegistryError::CorruptFile);
    EXPECT_NE(store.loadErrorMessage().find("line 2: key nested deeper than 512 levels"), std::string::npos)
        << store.loadErrorMessage();
    EXPECT_EQ(store.createKey("HKCU\\B"), RegistryError::CorruptFile);
    // Even a value directly on the hive is refused: the whole file counts as corrupt, not just the
    // key that is too deep.
    EXPECT_EQ(store.setValue("HKCU", "v", RegistryValue::dwordValue(1)), RegistryError::CorruptFile);
    EXPECT_EQ(readWholeFile(file()), deep);
}

// The store creates no key it would refuse to read back, and the deepest it reads round-trips.
TEST_F(RegistryTest, KeysAreCreatedAndReadUpToTheCap)
{
    RegistryStore store(file());
    const std::string deepest = nestedPath(kRegistryMaxKeyDepth);
    // With a cap of 512 this path has 513 keys. openKey gives InvalidArgument and not NotFound, so
    // the depth is judged from the path itself and not by looking the key up.
    EXPECT_EQ(store.createKey(deepest + "\\k"), RegistryError::InvalidArgument);
    EXPECT_EQ(store.openKey(deepest + "\\k"), RegistryError::InvalidArgument);
    EXPECT_FALSE(std::filesystem::exists(file()));

    // A single call creates all 512 levels, so the cap itself is still allowed.
    ASSERT_EQ(store.createKey(deepest), RegistryError::Ok);
    ASSERT_EQ(store.setValue(deepest, "v", RegistryValue::dwordValue(5)), RegistryError::Ok);
    // Loading from the file shows that the limit for creating keys and the limit for reading them
    // agree.
    RegistryStore reopened(file());
    EXPECT_EQ(reopened.loadError(), RegistryError::Ok) << reopened.loadErrorMessage();
    RegistryValue value;
    ASSERT_EQ(reopened.queryValue(deepest, "v", value), RegistryError::Ok);
    EXPECT_EQ(value.dword, 5u);
}

TEST_F(RegistryTest, CorruptFileLoadedLaterKeepsErrorUntilRepaired)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKCU\\A"), RegistryError::Ok);
    // The header line takes 21 bytes with its newline, so 25 bytes keep it and the four characters
    // "K HK". The cut falls inside the first key record, and the end line is gone.
    const std::string truncated = readWholeFile(file()).substr(0, 25);
    const std::string temp = file().string() + ".bad";
    writeWholeFile(temp, truncated);
    std::filesystem::rename(temp, file());
    // The store held a good tree before the file was swapped, but it reports the damage instead of
    // answering from that older copy.
    EXPECT_EQ(store.openKey("HKCU\\A"), RegistryError::CorruptFile);
    EXPECT_EQ(store.createKey("HKCU\\B"), RegistryError::CorruptFile);
    EXPECT_EQ(readWholeFile(file()), truncated);
}

TEST_F(RegistryTest, WriteGivesUpWhenTheLockIsHeld)
{
    RegistryStore store(file());
    ASSERT_EQ(store.createKey("HKCU\\A"), RegistryError::Ok);
    // There is no O_CREAT here: the lock file exists because the createKey above made it, so that
    // write has to come first.
    RegistryFd holder(::open((file().string() + ".lock").c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(holder.valid());
    // A flock belongs to the open file description, so this separate open blocks the store even
    // within one process. LOCK_NB makes an unexpected holder fail the test instead of hanging it.
    ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);
    // A short limit keeps the test quick, because the store waits this long before giving up.
    store.setLockTimeout(100ms);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(store.createKey("HKCU\\B"), RegistryError::LockTimeout);
    // The bound is far above 100 ms to allow for a slow machine; it only catches a write that
    // ignores the limit.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    // Reads need no lock: the file is only ever replaced whole.
    EXPECT_TRUE(store.keyExists("HKCU\\A"));
    ::flock(holder.get(), LOCK_UN);
    // The same store succeeds once the lock is free, so a timeout leaves no lasting error behind.
    EXPECT_EQ(store.createKey("HKCU\\B"), RegistryError::Ok);
}

TEST_F(RegistryTest, SeveralThreadsShareOneStore)
{
    constexpr int kThreads = 8;
    constexpr int kKeys = 25;
    RegistryStore store(file());
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it while threads run. The rest is
        // captured by reference, which holds because every thread is joined before those locals go
        // away.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kKeys; ++i) {
                // Each thread works below its own T key, so the value it reads back can only be
                // its own, while the hive, the tree and the file are shared by all eight.
                const std::string key = "HKLM\\T" + std::to_string(t) + "\\K" + std::to_string(i);
                RegistryValue value;
                std::vector<std::string> names;
                // The chain stops at the first step that fails, so one key adds at most one
                // failure. The counter is atomic because several threads may raise it at once.
                if (store.createKey(key) != RegistryError::Ok ||
                    store.setValue(key, "n", RegistryValue::dwordValue(static_cast<std::uint32_t>(i))) !=
                        RegistryError::Ok ||
                    store.queryValue(key, "n", value) != RegistryError::Ok || value.dword != static_cast<unsigned>(i) ||
                    store.enumSubkeys("HKLM", names) != RegistryError::Ok) {
                    ++failures;
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures, 0);
    // The reload looks for keys lost between threads: each of the 8 parents must have all 25 of
    // its own.
    RegistryStore reopened(file());
    for (int t = 0; t < kThreads; ++t) {
        std::vector<std::string> names;
        ASSERT_EQ(reopened.enumSubkeys("HKLM\\T" + std::to_string(t), names), RegistryError::Ok);
        EXPECT_EQ(names.size(), static_cast<std::size_t>(kKeys));
    }
}

TEST(RegistryDefaultPathTest, ComesFromEnvironment)
{
    // Later setenv calls may invalidate what getenv returned, so the text is copied at once. The
    // old pointers are used afterwards only to tell an unset variable from an empty one, which the
    // copies cannot do.
    const char* oldRegistry = std::getenv("COM_REGISTRY");
    const std::string savedRegistry = oldRegistry ? oldRegistry : "";
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";

    ::setenv("COM_REGISTRY", "/tmp/somewhere/reg.txt", 1);
    // COM_REGISTRY names the file itself, not a folder, and is taken unchanged.
    EXPECT_EQ(defaultRegistryPath(), std::filesystem::path("/tmp/somewhere/reg.txt"));
    ::unsetenv("COM_REGISTRY");
    ::setenv("HOME", "/home/tester", 1);
    EXPECT_EQ(defaultRegistryPath(), std::filesystem::path("/home/tester/.local/share/vurno-com/registry.txt"));
    ::setenv("COM_REGISTRY", "", 1);
    // An empty COM_REGISTRY counts as unset, so the path under HOME applies again.
    EXPECT_EQ(defaultRegistryPath(), std::filesystem::path("/home/tester/.local/share/vurno-com/registry.txt"));

    // The environment belongs to the whole process, so later tests would see any change left here.
    // The checks above use EXPECT and not ASSERT, so a failed one still reaches this restore.
    if (oldRegistry) {
        ::setenv("COM_REGISTRY", savedRegistry.c_str(), 1);
    } else {
        ::unsetenv("COM_REGISTRY");
    }
    if (oldHome) {
        ::setenv("HOME", savedHome.c_str(), 1);
    } else {
        ::unsetenv("HOME");
    }
}

}  // namespace
}  // namespace com::registry
