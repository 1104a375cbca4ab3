// Tolvark's error log: whether errors are logged and where is read once from the registry options
// below; each error returned by a public method is then appended to the log file as one "Log"
// element. Writers in every thread and every process that log to the same file are serialised
// per record, so records never interleave. Nothing here ever throws or fails towards the caller:
// the log is a support aid and must not change what a method returns.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>

#include "platform/com/ComTypes.h"
#include "platform/com/Hresult.h"
#include "platform/com/OleDate.h"
#include "platform/com/Registry.h"
#include "shared/lib/regoptions.h"

class _com_error;

namespace log_sa_error {

// HKEY_LOCAL_MACHINE\SOFTWARE\Halvane\9.0\Orvex App\Client SDK: "LogError" (Yes/No) switches
// the log on, "LogFile" names the file.
class CLogErrorRegOptions : public CRegOptions {
public:
    static constexpr std::string_view kRootKey = "HKEY_LOCAL_MACHINE";
    static constexpr std::string_view kSubkey = "SOFTWARE\\Halvane\\9.0\\Orvex App\\Client SDK";
    static constexpr std::string_view kLogErrorValue = "LogError";
    static constexpr std::string_view kLogFileValue = "LogFile";

    CLogErrorRegOptions();
    explicit CLogErrorRegOptions(com::registry::RegistryStore& store);

    // Read: the switch is on unless "LogError" reads "No", "False" or "0" (any case); a missing
    // value reads "No". "LogFile" replaces the stored path only when it could be read.
    // Write: "LogError" as "Yes"/"No" and "LogFile" as the stored path.
    // WriteDefaults: "No" and "" into values that are absent or empty; others are left.
    // Delete: removes both values.
    // Returns the failure of opening the key, else the first failure of a value write or delete
    // (a value that was already absent counts as deleted), else S_OK. An operation outside 0..3
    // is E_INVALIDARG and touches nothing.
    HRESULT Process(int operation) override;

    bool logError() const { return logError_; }
    void setLogError(bool on) { logError_ = on; }
    const std::string& logFile() const { return logFile_; }
    void setLogFile(std::string path) { logFile_ = std::move(path); }

private:
    HRESULT writeDefault(std::string_view name, std::string_view defaultText);

    bool logError_ = false;
    std::string logFile_;
};

// The moment and thread a record is written for: local time to the millisecond and the kernel
// thread id.
struct LogStamp {
    platform::com::CalendarTime time;
    long threadId = 0;
};

LogStamp currentLogStamp();

// One whole record, ending in a line feed. The message ("" when none) and source file are
// escaped as XML text and the chain text goes into a CDATA section that is split around any
// "]]>" in it; characters XML cannot carry (control characters, ill-formed UTF-8) become U+FFFD,
// so every record is well-formed whatever the texts hold.
std::string formatLogRecord(std::optional<std::string_view> message, std::string_view sourceFile, long line,
                            const LogStamp& stamp, std::string_view chainText);

class CErrorLogger {
public:
    static constexpr std::chrono::milliseconds kDefaultLockTimeout{30000};

    CErrorLogger();
    CErrorLogger(const CErrorLogger&) = delete;
    CErrorLogger& operator=(const CErrorLogger&) = delete;

    // Reads the options (operation Read) from the process's store or the given one. Logging is on
    // only when they could be read, the switch is on and the path is not empty; any failure
    // leaves it off.
    void setUp() noexcept;
    void setUp(com::registry::RegistryStore& store) noexcept;
    void turnOff() noexcept;

    bool enabled() const;
    std::string logFile() const;

    // Where the time and thread id of a record come from (currentLogStamp by default).
    void setStampSource(std::function<LogStamp()> source);
    // How long a record waits for the other writers before it is dropped.
    void setLockTimeout(std::chrono::milliseconds timeout);

    // Appends one record when logging is on. True when the whole record was written; false when
    // logging is off, the file cannot be opened, the lock was not had in time or the write
    // failed. Never throws.
    bool append(std::optional<std::string_view> message, std::string_view sourceFile, long line,
                std::string_view chainText) noexcept;

private:
    struct Settings {
        bool enabled = false;
        std::string logFile;
        std::function<LogStamp()> stampSource;
        std::chrono::milliseconds lockTimeout{kDefaultLockTimeout};
    };
    Settings settings() const;
    bool writeRecord(const std::string& file, const std::string& record,
                     std::chrono::steady_clock::time_point deadline);

    mutable std::mutex settingsMutex_;
    Settings settings_;
    // Serialises this process's writers; the file lock then serialises the processes.
    std::timed_mutex writeMutex_;
};

// The library's one logger, set up by the library's load hook.
CErrorLogger& errorLogger();

// Appends one record to the library's log given the error's already-built chain text (UTF-8).
// Does nothing when logging is off; never throws.
void AppendLogRecord(std::optional<std::string_view> message, std::string_view sourceFile, long line,
                     std::string_view chainText) noexcept;

// What the catch of every public method calls: appends the error with its whole chain (location,
// source and code of every link) to the library's log. `message` may be null; the chain text is
// only built when logging is on. Never throws.
void WriteLogRecord(const OLECHAR* message, const _com_error& error, std::string_view sourceFile,
                    std::source_location where = std::source_location::current()) noexcept;

}  // namespace log_sa_error
