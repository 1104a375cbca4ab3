// Tests of the error log: the LogError/LogFile options on a temporary registry store, the exact
// record format, well-formed records whatever the texts hold (checked by parsing them back), and
// appends from several threads and processes to one real log file.
#include "shared/lib/log_sa_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <source_location>
#include <thread>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/Utf.h"
#include "shared/lib/sa_error.h"
#include "tests/platform/com/RegistryTestSupport.h"

namespace {

using com::registry::RegistryError;
using com::registry::RegistryStore;
using com::registry::RegistryValue;
using com::registry::test::readWholeFile;
using com::registry::test::TempFolder;
using com::registry::test::waitForChild;
using com::registry::test::writeWholeFile;
using log_sa_error::CErrorLogger;
using log_sa_error::CLogErrorRegOptions;
using log_sa_error::formatLogRecord;
using log_sa_error::LogStamp;

// setOption and storedValue go straight to this key, while the options class finds it by itself.
// The two paths must agree, or the tests would prepare values that the logger never sees.
const std::string kOptionsKey = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Halvane\\9.0\\Orvex App\\Client SDK";

// ---- A small XML reader: just enough to prove a log file is a sequence of well-formed
// elements and to get back the text each element carries.

struct XmlElement {
    std::string name;
    std::string text;  // character data of this element alone, entities and CDATA decoded
    std::vector<XmlElement> children;
};

// A recursive descent parser that makes one pass over the input, with pos_ moving only forward.
// Attributes, comments, declarations and self-closing tags are not understood and make the parse
// fail. It keeps a view, so the input text must live until elements() returns; the elements it
// hands back own their strings.
class XmlReader {
public:
    explicit XmlReader(std::string_view input) : in_(input) {}

    // Top-level elements separated by nothing but white space; nullopt when anything is not
    // well-formed (bad nesting, raw "<", "&" or "]]>" in text, unknown entities, characters
    // XML cannot carry, ill-formed UTF-8).
    std::optional<std::vector<XmlElement>> elements()
    {
        // Converting to UTF-16 and back changes ill-formed bytes, so a text that does not return
        // identical was not valid UTF-8. Doing this once up front lets the scanning below work
        // byte by byte.
        if (platform::com::utf16ToUtf8(platform::com::utf8ToUtf16(in_)) != in_) {
            return std::nullopt;
        }
        std::vector<XmlElement> out;
        while (true) {
            skipSpace();
            // Only here, between top-level elements, is the end of input a success. Empty input
            // therefore gives an empty list and not a failure.
            if (pos_ == in_.size()) {
                return out;
            }
            XmlElement element;
            if (!element_(element)) {
                return std::nullopt;
            }
            out.push_back(std::move(element));
        }
    }

private:
    // Needs pos_ to be no larger than the input size, since substr throws beyond it. At the very
    // end it compares against an empty view and gives false.
    bool startsWith(std::string_view s) const { return in_.substr(pos_).starts_with(s); }
    void skipSpace()
    {
        while (pos_ < in_.size() && (in_[pos_] == ' ' || in_[pos_] == '\n' || in_[pos_] == '\t')) {
            ++pos_;
        }
    }
    // Takes the longest run of letters and digits and fails when there is none. An attribute or a
    // slash ends the run, and the caller then rejects the tag because no ">" follows.
    bool name(std::string& out)
    {
        const std::size_t from = pos_;
        // The cast is required: isalnum has undefined behaviour for negative values, which a plain
        // char can hold for bytes of 0x80 and above.
        while (pos_ < in_.size() && std::isalnum(static_cast<unsigned char>(in_[pos_]))) {
            ++pos_;
        }
        out.assign(in_.substr(from, pos_ - from));
        return !out.empty();
    }
    // Reads one element from its "<" to its matching end tag and calls itself for children. Text
    // goes to the innermost open element, and its position relative to the children is not kept.
    // After a false result pos_ stays where the trouble was, so the whole parse has to be given
    // up.
    bool element_(XmlElement& element)
    {
        // The comma expression steps over "<" before the name is read, so the order of the three
        // conditions matters.
        if (!startsWith("<") || (++pos_, !name(element.name)) || !startsWith(">")) {
            return false;
        }
        ++pos_;
        while (pos_ < in_.size()) {
            // The end tag and the CDATA opening both begin with "<", so they have to be tested
            // before the branch that treats "<" as the start of a child.
            if (startsWith("</")) {
                pos_ += 2;
                std::string closing;
                if (!name(closing) || closing != element.name || !startsWith(">")) {
                    return false;
                }
                ++pos_;
                return true;
            }
            if (startsWith("<![CDATA[")) {
                pos_ += 9;
                // The first "]]>" closes the section, whatever was meant. For "x]]>]]>" the
                // section yields "x", and the second "]]>" then arrives as ordinary text, where it
                // is rejected below.
                const std::size_t end = in_.find("]]>", pos_);
                if (end == std::string_view::npos) {
                    return false;
                }
                // Appending rather than assigning joins neighbouring sections, so a text that was
                // divided over several CDATA sections reads back as one.
                element.text.append(in_.substr(pos_, end - pos_));
                pos_ = end + 3;
            } else if (startsWith("<")) {
                XmlElement child;
                if (!element_(child)) {
                    return false;
                }
                element.children.push_back(std::move(child));
            } else if (startsWith("&")) {
                // The transparent comparator allows a lookup by string_view without building a
                // string. Only these five named entities are known; a numeric reference is
                // refused.
                static const std::map<std::string, std::string, std::less<>> entities = {
                    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
                // A bare "&" may find a semicolon much later in the input. The long slice in
                // between is then not a key of the table, so the text is still rejected.
                const std::size_t end = in_.find(';', pos_);
                if (end == std::string_view::npos) {
                    return false;
                }
                const auto found = entities.find(in_.substr(pos_, end + 1 - pos_));
                if (found == entities.end()) {
                    return false;
                }
                element.text += found->second;
                pos_ = end + 1;
            } else if (startsWith("]]>")) {
                return false;
            } else {
                const auto c = static_cast<unsigned char>(in_[pos_]);
                // Tab, line feed and carriage return are the only characters below 0x20 that XML
                // 1.0 permits. Bytes of 0x80 and above pass, having been checked as UTF-8 at the
                // start.
                if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                    return false;
                }
                element.text += in_[pos_++];
            }
        }
        // Reached when the input ends before the end tag, as with a lone "<Log>" or a record that
        // was cut off.
        return false;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
};

// The fields of one "Log" element by name, after checking that it has exactly the six fields in
// their order and nothing nested below them.
std::optional<std::map<std::string, std::string>> recordFields(const XmlElement& log)
{
    // The order is part of the format: child i must bear name i. The indentation between the
    // fields lands in the text of the "Log" element itself and is not looked at.
    static const std::vector<std::string> order = {"Message", "File", "Line", "Time", "ThreadID", "DetailMessage"};
    if (log.name != "Log" || log.children.size() != order.size()) {
        return std::nullopt;
    }
    std::map<std::string, std::string> fields;
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (log.children[i].name != order[i] || !log.children[i].children.empty()) {
            return std::nullopt;
        }
        fields[order[i]] = log.children[i].text;
    }
    return fields;
}

// Makes the output predictable: these numbers print as 2024/03/07 09:05:03.007 with thread 00042.
// Expected records can then be built with formatLogRecord and compared byte for byte.
LogStamp fixedStamp()
{
    return LogStamp{{2024, 3, 7, 9, 5, 3, 7}, 42};
}

// An absent text means that the value must not exist, and NotFound is accepted because it may
// already be missing. The key is created in both cases. A failed assertion leaves only this
// helper, so the calling test runs on after it.
void setOption(RegistryStore& store, std::string_view name, const std::optional<std::string>& text)
{
    ASSERT_EQ(store.createKey(kOptionsKey), RegistryError::Ok);
    if (text) {
        ASSERT_EQ(store.setValue(kOptionsKey, name, RegistryValue::string(*text)), RegistryError::Ok);
    } else {
        const RegistryError error = store.deleteValue(kOptionsKey, name);
        ASSERT_TRUE(error == RegistryError::Ok || error == RegistryError::NotFound);
    }
}

// A missing key, a missing value and a failed query all come back as nullopt, so a check against
// nullopt does not tell them apart.
std::optional<RegistryValue> storedValue(RegistryStore& store, std::string_view name)
{
    RegistryValue value;
    if (store.queryValue(kOptionsKey, name, value) != RegistryError::Ok) {
        return std::nullopt;
    }
    return value;
}

// The error_code overload keeps file_size from throwing. A file that does not exist counts as size
// 0.
std::uintmax_t fileSize(const std::filesystem::path& file)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    return error ? 0 : size;
}

class LogSaErrorTest : public ::testing::Test {
protected:
    // With an empty folder path, both file names below would become relative and land in the
    // working directory.
    void SetUp() override { ASSERT_FALSE(temp_.path().empty()); }
    std::filesystem::path storeFile() const { return temp_.path() / "registry.txt"; }
    std::filesystem::path logFile() const { return temp_.path() / "errors.log"; }

    // A logger switched on through the options, writing to `file`, with a fixed stamp.
    void switchOn(CErrorLogger& logger, RegistryStore& store, const std::filesystem::path& file)
    {
        // Both values must be in the store before setUp, which reads them. The fixed stamp is put
        // in last, so that records appended by the test can be predicted.
        setOption(store, "LogError", "Yes");
        setOption(store, "LogFile", file.string());
        logger.setUp(store);
        logger.setStampSource(fixedStamp);
        ASSERT_TRUE(logger.enabled());
    }

    TempFolder temp_;
};

// ---- Options

TEST_F(LogSaErrorTest, LogErrorSwitchIsOffOnlyForNoFalseZeroOrMissing)
{
    struct Case {
        std::optional<std::string> logError;
        bool on;
    };
    // Only the whole words count, in any mixture of case. "No " with a trailing space is already
    // some other text and switches logging on, just as "anything" does.
    const std::vector<Case> cases = {
        {"no", false}, {"FALSE", false}, {"0", false},       {"No", false}, {"fAlSe", false},
        {"Yes", true}, {"1", true},      {"anything", true}, {"No ", true}, {std::nullopt, false},
    };
    RegistryStore store(storeFile());
    for (const Case& c : cases) {
        const std::string label = c.logError.value_or("<missing>");
        setOption(store, "LogError", c.logError);
        setOption(store, "LogFile", logFile().string());

        CLogErrorRegOptions options(store);
        options.setLogError(!c.on);  // the read must overwrite whatever was there
        ASSERT_EQ(options.Process(CRegOptions::Read), S_OK) << label;
        EXPECT_EQ(options.logError(), c.on) << label;

        // The logger gives an empty path when it is off, even though LogFile is present in the
        // store in every case.
        CErrorLogger logger;
        logger.setUp(store);
        EXPECT_EQ(logger.enabled(), c.on) << label;
        EXPECT_EQ(logger.logFile(), c.on ? logFile().string() : std::string()) << label;
    }
}

TEST_F(LogSaErrorTest, SwitchedOnWithoutAFileOrWithoutTheKeyLogsNothing)
{
    RegistryStore store(storeFile());
    CErrorLogger logger;
    logger.setUp(store);  // no key at all
    EXPECT_FALSE(logger.enabled());
    EXPECT_FALSE(store.keyExists(kOptionsKey));  // reading the options never creates the key

    setOption(store, "LogError", "Yes");
    // An empty path and an absent one must both leave the logger off, although LogError says Yes.
    // The same logger is set up again each time, so setUp also has to work on one that was used
    // before.
    for (const std::optional<std::string>& file : {std::optional<std::string>(""), std::optional<std::string>()}) {
        setOption(store, "LogFile", file);
        logger.setUp(store);
        EXPECT_FALSE(logger.enabled());
        EXPECT_FALSE(logger.append("message", "file.cpp", 1, "detail"));
    }
}

// The two options differ here: a missing LogError is read as off, while a missing LogFile leaves
// the path that the object already held. A caller can thus preset a path before reading.
TEST_F(LogSaErrorTest, ReadReplacesTheLogFileOnlyWhenTheValueExists)
{
    RegistryStore store(storeFile());
    setOption(store, "LogError", "Yes");
    CLogErrorRegOptions options(store);
    options.setLogFile("/kept/path.log");
    ASSERT_EQ(options.Process(CRegOptions::Read), S_OK);
    EXPECT_EQ(options.logFile(), "/kept/path.log");

    setOption(store, "LogFile", "/from/registry.log");
    ASSERT_EQ(options.Process(CRegOptions::Read), S_OK);
    EXPECT_EQ(options.logFile(), "/from/registry.log");
}

TEST_F(LogSaErrorTest, WriteStoresTheSwitchAsYesOrNoAndThePath)
{
    RegistryStore store(storeFile());
    CLogErrorRegOptions options(store);
    options.setLogError(true);
    options.setLogFile("/var/log/tolvark.log");
    ASSERT_EQ(options.Process(CRegOptions::Write), S_OK);
    EXPECT_EQ(storedValue(store, "LogError"), RegistryValue::string("Yes"));
    EXPECT_EQ(storedValue(store, "LogFile"), RegistryValue::string("/var/log/tolvark.log"));

    options.setLogError(false);
    // An empty path is stored as an empty text value; the value is not removed.
    options.setLogFile("");
    ASSERT_EQ(options.Process(CRegOptions::Write), S_OK);
    EXPECT_EQ(storedValue(store, "LogError"), RegistryValue::string("No"));
    EXPECT_EQ(storedValue(store, "LogFile"), RegistryValue::string(""));

    // What was written reads back the same through a fresh store on the same file.
    RegistryStore reopened(storeFile());
    CLogErrorRegOptions reader(reopened);
    // Starts from the opposite of what was stored, so the false below can only have come from the
    // store.
    reader.setLogError(true);
    ASSERT_EQ(reader.Process(CRegOptions::Read), S_OK);
    EXPECT_FALSE(reader.logError());
    EXPECT_EQ(reader.logFile(), "");
}

TEST_F(LogSaErrorTest, WriteDefaultsFillsOnlyAbsentOrEmptyValues)
{
    struct Case {
        std::optional<std::string> before;
        std::string logErrorAfter;
        std::string logFileAfter;
    };
    // The same starting text is put in both values.
    const std::vector<Case> cases = {
        {std::nullopt, "No", ""},
        {"", "No", ""},
        {"Yes", "Yes", "Yes"},
        {"/some/file.log", "/some/file.log", "/some/file.log"},
    };
    RegistryStore store(storeFile());
    for (const Case& c : cases) {
        const std::string label = c.before.value_or("<missing>");
        setOption(store, "LogError", c.before);
        setOption(store, "LogFile", c.before);
        CLogErrorRegOptions options(store);
        options.setLogError(true);  // write defaults ignores the object's own state
        options.setLogFile("/object/state.log");
        ASSERT_EQ(options.Process(CRegOptions::WriteDefaults), S_OK) << label;
        EXPECT_EQ(storedValue(store, "LogError"), RegistryValue::string(c.logErrorAfter)) << label;
        EXPECT_EQ(storedValue(store, "LogFile"), RegistryValue::string(c.logFileAfter)) << label;
    }
}

// A number counts as absent here. The stored 1 is not translated to "Yes"; the default "No" takes
// its place.
TEST_F(LogSaErrorTest, WriteDefaultsReplacesAValueThatIsNotText)
{
    RegistryStore store(storeFile());
    ASSERT_EQ(store.createKey(kOptionsKey), RegistryError::Ok);
    ASSERT_EQ(store.setValue(kOptionsKey, "LogError", RegistryValue::dwordValue(1)), RegistryError::Ok);
    CLogErrorRegOptions options(store);
    ASSERT_EQ(options.Process(CRegOptions::WriteDefaults), S_OK);
    EXPECT_EQ(storedValue(store, "LogError"), RegistryValue::string("No"));
}

TEST_F(LogSaErrorTest, DeleteRemovesBothValuesAndNothingElse)
{
    RegistryStore store(storeFile());
    setOption(store, "LogError", "Yes");
    setOption(store, "LogFile", "/x.log");
    ASSERT_EQ(store.setValue(kOptionsKey, "Other", RegistryValue::string("stays")), RegistryError::Ok);
    CLogErrorRegOptions options(store);
    ASSERT_EQ(options.Process(CRegOptions::Delete), S_OK);
    EXPECT_EQ(storedValue(store, "LogError"), std::nullopt);
    EXPECT_EQ(storedValue(store, "LogFile"), std::nullopt);
    EXPECT_EQ(storedValue(store, "Other"), RegistryValue::string("stays"));
    EXPECT_EQ(options.Process(CRegOptions::Delete), S_OK);  // nothing left to delete is fine
}

TEST_F(LogSaErrorTest, AnUnknownOperationIsRejectedWithoutTouchingTheStore)
{
    RegistryStore store(storeFile());
    CLogErrorRegOptions options(store);
    // Process takes a plain int, so values outside the known operations can reach it. They must be
    // refused before anything is created in the store.
    for (int operation : {-1, 4, 100}) {
        EXPECT_EQ(options.Process(operation), E_INVALIDARG) << operation;
    }
    EXPECT_FALSE(store.keyExists(kOptionsKey));
}

TEST_F(LogSaErrorTest, AWriteThatFailsIsReported)
{
    // The store's folder is a regular file, so nothing can be written.
    writeWholeFile(temp_.path() / "plain", "x");
    RegistryStore store(temp_.path() / "plain" / "registry.txt");
    CLogErrorRegOptions options(store);
    // Delete belongs in this list too: it reports failure on a store that cannot be written,
    // although a value that is merely absent is no error for it.
    for (int operation : {CRegOptions::Write, CRegOptions::WriteDefaults, CRegOptions::Delete}) {
        EXPECT_TRUE(FAILED(options.Process(operation))) << operation;
    }
    // Reading a key that cannot exist turns logging off rather than failing the caller.
    CErrorLogger logger;
    logger.setUp(store);
    EXPECT_FALSE(logger.enabled());
}

// ---- Record format

TEST(LogRecordFormatTest, RecordHasTheExactLayout)
{
    struct Case {
        LogStamp stamp;
        std::string time;
        std::string thread;
    };
    // Date and time parts are padded with zeros to two digits and milliseconds to three. The
    // thread number is padded to at least five digits but never cut: 42 becomes 00042, while
    // 1234567 stays as it is.
    const std::vector<Case> cases = {
        {LogStamp{{2024, 3, 7, 9, 5, 3, 7}, 42}, "2024/03/07 09:05:03.007", "00042"},
        {LogStamp{{1999, 12, 31, 23, 59, 59, 999}, 1234567}, "1999/12/31 23:59:59.999", "1234567"},
        {LogStamp{{2025, 1, 1, 0, 0, 0, 0}, 99999}, "2025/01/01 00:00:00.000", "99999"},
    };
    for (const Case& c : cases) {
        // The chain text passed in ends at "second" without a line break. The formatter adds the
        // one that stands before "]]>".
        const std::string expected =
            "<Log>\n"
            "  <Message>Open failed</Message>\n"
            "  <File>shared/lib/controller.cpp</File>\n"
            "  <Line>118</Line>\n"
            "  <Time>" +
            c.time +
            "</Time>\n"
            "  <ThreadID>" +
            c.thread +
            "</ThreadID>\n"
            "  <DetailMessage><![CDATA[first (1)\nTolvark: 0x80004005\nFailed\n\nsecond\n]]></DetailMessage>\n"
            "</Log>\n";
        EXPECT_EQ(formatLogRecord("Open failed", "shared/lib/controller.cpp", 118, c.stamp,
                                  "first (1)\nTolvark: 0x80004005\nFailed\n\nsecond"),
                  expected);
    }
}

// A missing message still gives its element, which keeps the six fields in place for a reader. A
// line of -1 is printed as it is, and an empty chain leaves a single line break in the section.
TEST(LogRecordFormatTest, NoMessageIsAnEmptyElement)
{
    const std::string record = formatLogRecord(std::nullopt, "a.cpp", -1, fixedStamp(), "");
    EXPECT_NE(record.find("  <Message></Message>\n  <File>a.cpp</File>\n  <Line>-1</Line>\n"), std::string::npos);
    EXPECT_NE(record.find("<DetailMessage><![CDATA[\n]]></DetailMessage>"), std::string::npos);
}

TEST(LogRecordFormatTest, AnyTextsGiveAWellFormedRecordThatReadsBack)
{
    struct Case {
        std::string message;
        std::string file;
        std::string chain;
        std::string messageBack;  // what a reader gets back (forbidden characters replaced)
        std::string chainBack;
    };
    // The UTF-8 bytes of U+FFFD, the replacement character that readers get wherever a text held
    // something XML cannot carry.
    const std::string fffd = "\xEF\xBF\xBD";
    // Replacement goes by unit: \xFF\xFE are two bad bytes and give two marks, the cut-off \xC3
    // gives one and keeps the space after it, and the single non-character U+FFFF gives one. Texts
    // holding "]]>" must come back complete, including overlapping runs such as "]]]>".
    const std::vector<Case> cases = {
        {"a < b && c > d", "<dir>/\"q\" & 'a'.cpp", "plain", "a < b && c > d", "plain"},
        {"m", "f", "ends the section ]]> early", "m", "ends the section ]]> early"},
        {"m", "f", "]]>]]>x]]]>y]]", "m", "]]>]]>x]]]>y]]"},
        {"]]>", "]]>", "<![CDATA[ nested ]]>", "]]>", "<![CDATA[ nested ]]>"},
        {"bell\x07 nul-less \x1B", "tab\tok", "ctl\x01\x1F end", "bell" + fffd + " nul-less " + fffd,
         "ctl" + fffd + fffd + " end"},
        {"bad \xFF\xFE utf8", "f", "\xC3 cut", "bad " + fffd + fffd + " utf8", fffd + " cut"},
        {"non-char \xEF\xBF\xBF", "f", "\xEF\xBF\xBE", "non-char " + fffd, fffd},
        {"Grüße 名前 ✓", "ä.cpp", "détail — ok", "Grüße 名前 ✓", "détail — ok"},
        {std::string(3000, 'M'), std::string(2000, 'F'), std::string(5000, 'D'), std::string(3000, 'M'),
         std::string(5000, 'D')},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string record = formatLogRecord(c.message, c.file, 7, fixedStamp(), c.chain);
        const auto elements = XmlReader(record).elements();
        ASSERT_TRUE(elements.has_value()) << "case " << i << ":\n" << record;
        ASSERT_EQ(elements->size(), 1u) << "case " << i;
        const auto fields = recordFields(elements->front());
        ASSERT_TRUE(fields.has_value()) << "case " << i;
        EXPECT_EQ(fields->at("Message"), c.messageBack) << "case " << i;
        // The file name is compared with the input directly, because none of the names in the
        // table holds a character that gets replaced; a tab is allowed.
        EXPECT_EQ(fields->at("File"), c.file) << "case " << i;
        EXPECT_EQ(fields->at("Line"), "7") << "case " << i;
        EXPECT_EQ(fields->at("DetailMessage"), c.chainBack + "\n") << "case " << i;
    }
}

TEST(LogRecordFormatTest, TheReaderRejectsWhatTheEscapingPrevents)
{
    // Guards the check above: unescaped texts must not pass as well-formed.
    for (const char* bad : {"<Log><Message>a < b</Message></Log>", "<Log><Message>a & b</Message></Log>",
                            "<Log><D><![CDATA[x]]>]]></D></Log>", "<Log><Message>\x01</Message></Log>",
                            "<Log><A></B></Log>", "<Log><Message>\xFF</Message></Log>", "<Log>"}) {
        EXPECT_FALSE(XmlReader(bad).elements().has_value()) << bad;
    }
    // The counterpart to the rejections: without it, a reader that refused every input would pass
    // this test.
    EXPECT_TRUE(XmlReader("<Log><A>x &amp; y</A></Log>\n<Log></Log>\n").elements().has_value());
}

TEST(LogRecordFormatTest, CurrentStampNamesTheCallingThread)
{
    const LogStamp here = log_sa_error::currentLogStamp();
    // The stamp has to carry the kernel's thread id from gettid.
    EXPECT_EQ(here.threadId, static_cast<long>(::gettid()));
    EXPECT_GE(here.time.month, 1);
    EXPECT_LE(here.time.month, 12);
    EXPECT_GE(here.time.millisecond, 0);
    EXPECT_LE(here.time.millisecond, 999);
    long inThread = 0;
    long workerId = 0;
    // Both numbers are taken inside the worker and read only after join, so there is no race. The
    // main thread is still alive then, which is why the two ids must differ.
    std::thread worker([&] {
        inThread = log_sa_error::currentLogStamp().threadId;
        workerId = static_cast<long>(::gettid());
    });
    worker.join();
    EXPECT_EQ(inThread, workerId);
    EXPECT_NE(inThread, here.threadId);
}

// ---- Appending to the file

TEST_F(LogSaErrorTest, RecordsAreAppendedWholeToTheFile)
{
    RegistryStore store(storeFile());
    CErrorLogger logger;
    switchOn(logger, store, logFile());
    // A message of 4000 characters shows that long records are neither shortened nor broken up.
    // The comparison covers the whole file, so nothing may stand between the two records.
    const std::string longMessage(4000, 'x');
    ASSERT_TRUE(logger.append(std::nullopt, "first.cpp", 10, "one"));
    ASSERT_TRUE(logger.append(longMessage, "second.cpp", 20, "two"));
    EXPECT_EQ(readWholeFile(logFile()), formatLogRecord(std::nullopt, "first.cpp", 10, fixedStamp(), "one") +
                                            formatLogRecord(longMessage, "second.cpp", 20, fixedStamp(), "two"));
}

// The old content is no complete record, yet it stays untouched: the logger adds at the end
// without checking what is there.
TEST_F(LogSaErrorTest, AnExistingLogIsAppendedToNotReplaced)
{
    writeWholeFile(logFile(), "<Log>\n</Log>\n");
    RegistryStore store(storeFile());
    CErrorLogger logger;
    switchOn(logger, store, logFile());
    ASSERT_TRUE(logger.append("m", "f.cpp", 1, "d"));
    EXPECT_EQ(readWholeFile(logFile()), "<Log>\n</Log>\n" + formatLogRecord("m", "f.cpp", 1, fixedStamp(), "d"));
}

TEST_F(LogSaErrorTest, ALogFileThatCannotBeOpenedIsSkippedSilently)
{
    writeWholeFile(temp_.path() / "plain", "x");
    std::filesystem::create_directory(temp_.path() / "folder");
    const std::vector<std::filesystem::path> unopenable = {
        temp_.path() / "missing" / "errors.log",  // folder missing
        temp_.path() / "folder",                  // a folder, not a file
        temp_.path() / "plain" / "errors.log",    // below a regular file
    };
    RegistryStore store(storeFile());
    for (const auto& path : unopenable) {
        CErrorLogger logger;
        // switchOn also asserts that the logger is enabled, so a bad path goes unnoticed during
        // set-up and shows only as a false result from append.
        switchOn(logger, store, path);
        EXPECT_FALSE(logger.append("m", "f.cpp", 1, "d")) << path;
    }
    // A failed append must leave no trace: the missing folder is not created, the existing one
    // stays empty and the regular file keeps its single byte.
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "missing"));
    EXPECT_TRUE(std::filesystem::is_empty(temp_.path() / "folder"));
    EXPECT_EQ(readWholeFile(temp_.path() / "plain"), "x");
}

TEST_F(LogSaErrorTest, NothingIsWrittenWhenAnotherWriterHoldsTheFileTooLong)
{
    RegistryStore store(storeFile());
    CErrorLogger logger;
    switchOn(logger, store, logFile());
    // Keeps the test short: the append below has to wait this long before it gives up.
    logger.setLockTimeout(std::chrono::milliseconds(20));

    // Another open file description of the log, as a writer in another process would have.
    const int holder = ::open(logFile().c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(logger.append("m", "f.cpp", 1, "dropped"));
    // The file exists only because the holder created it. Nothing was added while the lock was
    // held.
    EXPECT_EQ(readWholeFile(logFile()), "");

    ::flock(holder, LOCK_UN);
    ::close(holder);
    // The refused record is gone for good: after the lock is released only the new one appears, so
    // append keeps no queue.
    EXPECT_TRUE(logger.append("m", "f.cpp", 2, "kept"));
    EXPECT_EQ(readWholeFile(logFile()), formatLogRecord("m", "f.cpp", 2, fixedStamp(), "kept"));
}

TEST_F(LogSaErrorTest, TheLibraryLoggerWritesOnlyWhileSwitchedOn)
{
    RegistryStore store(storeFile());
    // This logger is shared by the whole process and outlives the test. It has to be switched off
    // and given back its empty stamp source at the end, or later tests would inherit this state.
    CErrorLogger& logger = log_sa_error::errorLogger();
    switchOn(logger, store, logFile());
    log_sa_error::AppendLogRecord("m", "f.cpp", 3, "on");
    logger.turnOff();
    log_sa_error::AppendLogRecord("m", "f.cpp", 4, "off");
    logger.setStampSource({});
    EXPECT_EQ(readWholeFile(logFile()), formatLogRecord("m", "f.cpp", 3, fixedStamp(), "on"));
}

TEST_F(LogSaErrorTest, ARecordWaitsForAnotherProcessToFinishItsRecord)
{
    RegistryStore store(storeFile());
    CErrorLogger logger;
    switchOn(logger, store, logFile());
    // Built before the fork, so the child that writes it and the parent that expects it hold the
    // same bytes.
    const std::string other = formatLogRecord("other process", "other.cpp", 9, fixedStamp(), "its detail");
    const std::size_t half = other.size() / 2;

    // The pipe fixes the order: the child sends one byte once it holds the lock and has written
    // its half, and the parent does not start its own append before that byte arrives.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Writes half a record under the lock, then gives a writer that ignored the lock time to
        // show itself (the file growing) before finishing the record.
        ::close(ready[0]);
        // The child opens the file itself. A descriptor inherited through fork would share one
        // open file description, and with it the lock.
        const int fd = ::open(logFile().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || ::write(fd, other.data(), half) != static_cast<ssize_t>(half) ||
            ::write(ready[1], "x", 1) != 1) {
            ::_exit(1);
        }
        // Waits at most about 300 ms (100 rounds of 3 ms) and stops early if the size is no longer
        // exactly half. The logger's default lock timeout has to be longer than this pause, since
        // the parent's append must succeed.
        for (int i = 0; i < 100 && fileSize(logFile()) == half; ++i) {
            ::usleep(3000);
        }
        const ssize_t rest = static_cast<ssize_t>(other.size() - half);
        ::_exit(::write(fd, other.data() + half, rest) == rest ? 0 : 1);  // exiting drops the lock
    }
    ::close(ready[1]);
    char signal = 0;
    // If the child fails early, no write end of the pipe remains open, so read returns 0 and the
    // assertion fails instead of hanging.
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    ::close(ready[0]);
    EXPECT_TRUE(logger.append("this process", "this.cpp", 10, "mine"));
    EXPECT_EQ(waitForChild(pid, std::chrono::seconds(30)), 0);
    // The child's two halves must be adjacent, with the parent's record behind them. A writer that
    // ignored the lock would have landed in the middle.
    EXPECT_EQ(readWholeFile(logFile()), other + formatLogRecord("this process", "this.cpp", 10, fixedStamp(), "mine"));
}

TEST_F(LogSaErrorTest, WriteLogRecordLogsTheErrorsChainText)
{
    // One error with a plain error object (source and description), one with none at all.
    platform::com::ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.put()), S_OK);
    std::u16string source = u"Tolvark";
    // The description holds an ampersand, angle brackets and a CDATA end, so the text has to
    // survive the whole path from error object through chain text and escaping into the file.
    std::u16string description = u"Broken & <bad> ]]> here";
    ASSERT_EQ(create->SetSource(source.data()), S_OK);
    ASSERT_EQ(create->SetDescription(description.data()), S_OK);
    const _com_error described(E_INVALIDARG, create.as<IErrorInfo>(IID_IErrorInfo));
    ASSERT_NE(described.ErrorInfo(), nullptr);
    const _com_error bare(E_POINTER);
    // The expected text comes from the same chain formatter, so this test pins how WriteLogRecord
    // passes it on and not how a chain looks.
    auto chainOf = [](const _com_error& error) {
        return platform::com::utf16ToUtf8(sa_error::FormatErrorChainText(error, 7));
    };

    RegistryStore store(storeFile());
    CErrorLogger& logger = log_sa_error::errorLogger();
    switchOn(logger, store, logFile());
    // Two locations are captured on separate lines, so the records must carry different line
    // numbers and the test needs no numbers written out.
    const std::source_location first = std::source_location::current();
    const std::source_location second = std::source_location::current();
    log_sa_error::WriteLogRecord(nullptr, bare, "reportsource", first);
    log_sa_error::WriteLogRecord(u"Grüße", described, "datadef", second);
    logger.turnOff();
    // Called after turnOff, so it must add nothing. The exact comparison and the count of two
    // elements below would both show a third record.
    log_sa_error::WriteLogRecord(nullptr, bare, "reportsource");
    logger.setStampSource({});

    const std::string log = readWholeFile(logFile());
    EXPECT_EQ(
        log,
        formatLogRecord(std::nullopt, "reportsource", static_cast<long>(first.line()), fixedStamp(), chainOf(bare)) +
            formatLogRecord("Grüße", "datadef", static_cast<long>(second.line()), fixedStamp(), chainOf(described)));
    const auto elements = XmlReader(log).elements();
    ASSERT_TRUE(elements.has_value());
    ASSERT_EQ(elements->size(), 2u);
    // The last element is the record of the described error, the one whose text needs care. Once
    // parsed, its detail must hold the source and the description in their original characters.
    const auto fields = recordFields(elements->back());
    ASSERT_TRUE(fields.has_value());
    const std::string& detail = fields->at("DetailMessage");
    EXPECT_NE(detail.find("Tolvark"), std::string::npos) << detail;
    EXPECT_NE(detail.find("Broken & <bad> ]]> here"), std::string::npos) << detail;
}

// Several processes, each with several threads, append to one log: every record must come out
// whole and none may be lost.
TEST_F(LogSaErrorTest, ThreadsAndProcessesNeverInterleaveRecords)
{
    constexpr int kProcesses = 3;  // this one and two children
    constexpr int kThreads = 4;
    constexpr int kRecords = 40;
    RegistryStore store(storeFile());
    setOption(store, "LogError", "Yes");
    setOption(store, "LogFile", logFile().string());

    // Large records, so that a write split by another writer would show.
    auto detailFor = [](const std::string& id) {
        std::string detail;
        for (int i = 0; i < 300; ++i) {
            detail += id + ";";
        }
        return detail;
    };
    // Each process has a logger of its own, shared by its four threads. This covers both kinds of
    // contention: threads using one logger and processes using separate ones. No stamp source is
    // set, so real times and thread ids are written.
    auto run = [&](int process) {
        CErrorLogger logger;
        logger.setUp(store);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is captured by value because the loop changes it while threads run. The references
            // stay valid because all threads are joined before run returns.
            threads.emplace_back([&, t] {
                for (int n = 0; n < kRecords; ++n) {
                    const std::string id =
                        "p" + std::to_string(process) + "t" + std::to_string(t) + "n" + std::to_string(n);
                    // The result is not checked here; a record that was dropped shows up later as
                    // a wrong count.
                    logger.append(id, "worker.cpp", n, detailFor(id));
                }
            });
        }
        for (auto& thread : threads) {
            thread.join();
        }
    };

    std::vector<pid_t> children;
    // Both children are forked before run(0) starts any worker here, so no thread of this test can
    // hold a lock in the middle of a fork.
    for (int process = 1; process < kProcesses; ++process) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // A child does its share and then leaves through _exit. It must not go on into the
            // loop, the checks below or the fixture's teardown, which belong to the parent.
            run(process);
            ::_exit(0);
        }
        children.push_back(pid);
    }
    run(0);
    for (pid_t pid : children) {
        // All writers must be finished before the log is read, and the exit code 0 shows that a
        // child got through its run.
        EXPECT_EQ(waitForChild(pid, std::chrono::seconds(120)), 0);
    }

    // The string returned by readWholeFile lives until the end of this statement, which is long
    // enough for the reader's view of it.
    const auto elements = XmlReader(readWholeFile(logFile())).elements();
    ASSERT_TRUE(elements.has_value());
    // 3 processes with 4 threads and 40 records each make 480.
    ASSERT_EQ(elements->size(), static_cast<std::size_t>(kProcesses * kThreads * kRecords));
    std::set<std::string> ids;
    for (const XmlElement& element : *elements) {
        const auto fields = recordFields(element);
        ASSERT_TRUE(fields.has_value());
        const std::string& id = fields->at("Message");
        EXPECT_EQ(fields->at("DetailMessage"), detailFor(id) + "\n") << id;
        EXPECT_EQ(fields->at("File"), "worker.cpp");
        // Smaller thread ids are padded to five digits and larger ones may be longer, so only the
        // minimum length is certain.
        EXPECT_GE(fields->at("ThreadID").size(), 5u);
        ids.insert(id);
    }
    // The count above could hide a lost record behind a duplicate. 480 different ids among 480
    // records rule that out.
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kProcesses * kThreads * kRecords));
}

}  // namespace
