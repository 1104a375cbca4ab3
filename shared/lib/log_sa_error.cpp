// The error log's options, record format and cross-process append.
//
// Linux has no named mutex, and fcntl record locks vanish when any descriptor of the file is
// closed anywhere in the process, so each record opens the file on its own descriptor and takes
// an flock on it: flock belongs to that open file description alone. A timed mutex keeps this
// process's threads from spinning on the file lock against each other.
#include "shared/lib/log_sa_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/com/Utf.h"
#include "shared/lib/sa_error.h"

namespace log_sa_error {

namespace {

// Turns a reported error into a text record of XML elements and appends it to the file named in
// the registry. Setting up copies the registry options into settings guarded by a mutex; each
// append then works from its own snapshot of them, stamps and formats the record, and writes it
// under a thread mutex and a file lock that share one deadline. Failures on the logging path end
// as a false result or are swallowed, so the code reporting an error is not disturbed by them.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the process locale.
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (fold(a[i]) != fold(b[i])) {
            return false;
        }
    }
    return true;
}

bool isOffWord(std::string_view text)
{
    // Only these words switch logging off, in whatever case; other text, such as "Yes", "1" or an
    // empty string, counts as on.
    return equalsIgnoringCase(text, "No") || equalsIgnoringCase(text, "False") || equalsIgnoringCase(text, "0");
}

// Well-formed UTF-8 without the characters XML 1.0 forbids: the round trip through UTF-16
// replaces ill-formed sequences, then C0 controls other than tab, line feed and carriage return,
// and the non-characters U+FFFE and U+FFFF, are replaced too.
std::string xmlCharacters(std::string_view text)
{
    const std::string valid = platform::com::utf16ToUtf8(platform::com::utf8ToUtf16(text));
    std::string out;
    out.reserve(valid.size());
    for (std::size_t i = 0; i < valid.size(); ++i) {
        const auto byte = static_cast<unsigned char>(valid[i]);
        // Testing single bytes is enough here: in valid UTF-8 the bytes of a multi-byte character
        // are all 0x80 or above, so none can be mistaken for a control character.
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') {
            // U+FFFE is EF BF BE and U+FFFF is EF BF BF; masking the last byte with 0xFE maps both
            // to BE, so one test catches the two.
            out += kReplacement;
        } else if (byte == 0xEF && i + 2 < valid.size() && static_cast<unsigned char>(valid[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(valid[i + 2]) & 0xFE) == 0xBE) {
            out += kReplacement;
            // With the loop's own increment this passes all three bytes of the character.
            i += 2;
        } else {
            out += valid[i];
        }
    }
    return out;
}

// Quotes stay as they are, so the result suits element text but not an attribute value.
std::string escapedText(std::string_view text)
{
    std::string out;
    for (char c : xmlCharacters(text)) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The body of a CDATA section: a "]]>" in the text would end the section early, so the section
// is closed between "]]" and ">" and a new one opened.
std::string cdataBody(std::string_view text)
{
    const std::string clean = xmlCharacters(text);
    constexpr std::string_view end = "]]>";
    std::string out;
    std::size_t from = 0;
    // With a terminator at index 1, the text before it is copied and from becomes 4, so the next
    // search starts behind it; whatever follows the last one is appended after the loop.
    for (std::size_t at = clean.find(end); at != std::string::npos; at = clean.find(end, from)) {
        out.append(clean, from, at - from);
        out += "]]]]><![CDATA[>";
        from = at + end.size();
    }
    out.append(clean, from);
    return out;
}

// Closes the descriptor, which also drops an flock still held on it.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor number twice, and by then the number could belong to
    // another file.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

// flock has no timed form, so this polls without blocking. The deadline is looked at only after a
// failed try, which means that even an expired deadline gets one attempt.
bool lockUntil(int fd, std::chrono::steady_clock::time_point deadline)
{
    while (true) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return true;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        // write may take only part of the bytes: if 100 of 300 are accepted, the next pass offers
        // the remaining 200. A failure after that leaves the partial record in the file.
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

CLogErrorRegOptions::CLogErrorRegOptions() : CRegOptions(std::string(kRootKey), std::string(kSubkey)) {}

CLogErrorRegOptions::CLogErrorRegOptions(com::registry::RegistryStore& store)
    : CRegOptions(std::string(kRootKey), std::string(kSubkey), store)
{
}

HRESULT CLogErrorRegOptions::Process(int operation)
{
    // The check relies on Read being the lowest and Delete the highest operation value; a new
    // operation has to fit between them or move this bound.
    if (operation < Read || operation > Delete) {
        return E_INVALIDARG;
    }
    const HRESULT opened = open(operation);
    if (FAILED(opened)) {
        return opened;
    }
    HRESULT values = S_OK;
    // Keeps the first failure while the later steps still run, so a failed write or delete of one
    // value does not stop the other.
    auto keep = [&values](HRESULT hr) {
        if (SUCCEEDED(values)) {
            values = hr;
        }
    };
    switch (operation) {
        case Read:
            // A missing value reads as "No" and so leaves logging off; a missing path below keeps
            // the member's present value.
            logError_ = !isOffWord(readString(kLogErrorValue).value_or("No"));
            if (auto path = readString(kLogFileValue)) {
                logFile_ = std::move(*path);
            }
            break;
        case Write:
            keep(writeString(kLogErrorValue, logError_ ? "Yes" : "No"));
            keep(writeString(kLogFileValue, logFile_));
            break;
        case WriteDefaults:
            keep(writeDefault(kLogErrorValue, "No"));
            keep(writeDefault(kLogFileValue, ""));
            break;
        case Delete:
            keep(deleteValue(kLogErrorValue));
            keep(deleteValue(kLogFileValue));
            break;
    }
    close();
    // When the values went well, the result of open is returned, so a success code other than S_OK
    // also reaches the caller.
    return FAILED(values) ? values : opened;
}

HRESULT CLogErrorRegOptions::writeDefault(std::string_view name, std::string_view defaultText)
{
    const std::optional<std::string> current = readString(name);
    // A value that is present but empty is treated like a missing one and overwritten with the
    // default.
    if (current && !current->empty()) {
        return S_OK;
    }
    return writeString(name, defaultText);
}

LogStamp currentLogStamp()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    ::localtime_r(&now.tv_sec, &local);
    LogStamp stamp;
    // tm_year counts from 1900 and tm_mon from zero, so 124 and 0 become 2024 and 1.
    stamp.time.year = local.tm_year + 1900;
    stamp.time.month = local.tm_mon + 1;
    stamp.time.day = local.tm_mday;
    stamp.time.hour = local.tm_hour;
    stamp.time.minute = local.tm_min;
    stamp.time.second = local.tm_sec;
    // Comes from the same clock reading as the seconds, so the two cannot disagree; the division
    // truncates, 987654321 ns giving 987.
    stamp.time.millisecond = static_cast<int>(now.tv_nsec / 1000000);
    stamp.threadId = static_cast<long>(::gettid());
    return stamp;
}

std::string formatLogRecord(std::optional<std::string_view> message, std::string_view sourceFile, long line,
                            const LogStamp& stamp, std::string_view chainText)
{
    // Only numbers go through this buffer; the widest possible line fits.
    char numbers[160];
    std::string record = "<Log>\n";
    // A missing message gives an empty element, so the record keeps the same shape.
    record += "  <Message>" + escapedText(message.value_or("")) + "</Message>\n";
    record += "  <File>" + escapedText(sourceFile) + "</File>\n";
    // The thread number is padded to five digits but not cut: 42 is written as 00042, 123456 in
    // full.
    std::snprintf(numbers, sizeof numbers,
                  "  <Line>%ld</Line>\n  <Time>%04d/%02d/%02d %02d:%02d:%02d.%03d</Time>\n"
                  "  <ThreadID>%05ld</ThreadID>\n",
                  line, stamp.time.year, stamp.time.month, stamp.time.day, stamp.time.hour, stamp.time.minute,
                  stamp.time.second, stamp.time.millisecond, stamp.threadId);
    record += numbers;
    record += "  <DetailMessage><![CDATA[";
    record += cdataBody(chainText);
    record += "\n]]></DetailMessage>\n";
    record += "</Log>\n";
    return record;
}

CErrorLogger::CErrorLogger() = default;

void CErrorLogger::setUp() noexcept
{
    // Fetching the default registry can throw before the other overload's own handler is in place,
    // so it needs this one; logging is then off rather than running on earlier settings.
    try {
        setUp(com::registry::defaultRegistry());
    } catch (...) {
        turnOff();
    }
}

void CErrorLogger::setUp(com::registry::RegistryStore& store) noexcept
{
    try {
        CLogErrorRegOptions options(store);
        const bool on =
            SUCCEEDED(options.Process(CRegOptions::Read)) && options.logError() && !options.logFile().empty();
        // Taken only after the registry has been read, so appending threads do not wait on the
        // store. The flag and the path change together under it.
        std::lock_guard guard(settingsMutex_);
        settings_.enabled = on;
        settings_.logFile = on ? options.logFile() : std::string();
    } catch (...) {
        turnOff();
    }
}

void CErrorLogger::turnOff() noexcept
{
    std::lock_guard guard(settingsMutex_);
    settings_.enabled = false;
    settings_.logFile.clear();
}

bool CErrorLogger::enabled() const
{
    std::lock_guard guard(settingsMutex_);
    return settings_.enabled;
}

std::string CErrorLogger::logFile() const
{
    std::lock_guard guard(settingsMutex_);
    return settings_.logFile;
}

void CErrorLogger::setStampSource(std::function<LogStamp()> source)
{
    std::lock_guard guard(settingsMutex_);
    settings_.stampSource = std::move(source);
}

void CErrorLogger::setLockTimeout(std::chrono::milliseconds timeout)
{
    std::lock_guard guard(settingsMutex_);
    settings_.lockTimeout = timeout;
}

CErrorLogger::Settings CErrorLogger::settings() const
{
    std::lock_guard guard(settingsMutex_);
    // Returns a copy, so an append keeps one consistent set of settings even if setUp runs
    // meanwhile, and holds no settings lock during file work.
    return settings_;
}

bool CErrorLogger::append(std::optional<std::string_view> message, std::string_view sourceFile, long line,
                          std::string_view chainText) noexcept
{
    try {
        const Settings current = settings();
        if (!current.enabled) {
            return false;
        }
        // The stamp source runs with the settings mutex released, so it may call the logger's
        // getters without deadlock.
        const LogStamp stamp = current.stampSource ? current.stampSource() : currentLogStamp();
        const std::string record = formatLogRecord(message, sourceFile, line, stamp, chainText);
        return writeRecord(current.logFile, record, std::chrono::steady_clock::now() + current.lockTimeout);
    } catch (...) {
        return false;
    }
}

bool CErrorLogger::writeRecord(const std::string& file, const std::string& record,
                               std::chrono::steady_clock::time_point deadline)
{
    // Threads queue here first, then compete with other processes for the file. Both waits use the
    // same deadline: with a 500 ms timeout, 200 ms spent here leave 300 ms for the file lock.
    std::unique_lock threads(writeMutex_, deadline);
    if (!threads.owns_lock()) {
        return false;
    }
    // O_APPEND places each write at the current end, even after another process has lengthened the
    // file. O_CLOEXEC keeps a started program from inheriting the descriptor and with it the lock.
    const FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (!fd.valid() || !lockUntil(fd.get(), deadline)) {
        return false;
    }
    // The lock is then released explicitly, because a forked child may hold a duplicate of this
    // descriptor, and closing ours alone would leave the file locked.
    const bool written = writeAll(fd.get(), record);
    ::flock(fd.get(), LOCK_UN);
    return written;
}

CErrorLogger& errorLogger()
{
    // Built on first use, which the language makes safe between threads, and shared by the whole
    // process.
    static CErrorLogger logger;
    return logger;
}

void AppendLogRecord(std::optional<std::string_view> message, std::string_view sourceFile, long line,
                     std::string_view chainText) noexcept
{
    errorLogger().append(message, sourceFile, line, chainText);
}

void WriteLogRecord(const OLECHAR* message, const _com_error& error, std::string_view sourceFile,
                    std::source_location where) noexcept
{
    try {
        CErrorLogger& logger = errorLogger();
        // Spares the cost of formatting the chain when logging is off; append checks again, since
        // the setting may change in between.
        if (!logger.enabled()) {
            return;
        }
        const std::string chainText = platform::com::utf16ToUtf8(sa_error::FormatErrorChainText(
            error, sa_error::formatHResult | sa_error::formatSource | sa_error::formatLocation));
        std::optional<std::string> messageText;
        if (message != nullptr) {
            messageText = platform::com::utf16ToUtf8(message);
        }
        // append receives only views of these strings, which stay alive until it returns.
        logger.append(messageText, sourceFile, static_cast<long>(where.line()), chainText);
    } catch (...) {
        // The log must never change what the failing method returns.
    }
}

}  // namespace log_sa_error
