// The weighing log "TimbangLog.csv": one comma-separated line per completed weighing,
// appended at the second weighing and never read back by the program.
#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>

namespace vurno {

// What a completed weighing leaves in the log, as the weighing screen stores it.
struct WeighingLogEntry {
    QString noRecord;
    QString plate;        // the joined plate, "B-1234-XY"
    QDateTime firstTime;  // the first weighing's time
    QDateTime secondTime;
    std::int64_t kodePeru = 0;
    std::int64_t kodeBrg = 0;
    std::int64_t berat1 = 0;  // kilograms
    std::int64_t berat2 = 0;
};

// The log's file name, in the program-data folder.
inline const QString kWeighingLogFileName = QStringLiteral("TimbangLog.csv");

// The line without its ending: record number, plate, first and second time
// ("dd/MM/yyyy HH:mm:ss"), company key, material key, first and second weight
// (no separators; empty for 0) and the net weight |Berat1 - Berat2| ("0" for 0).
// Texts are trimmed; a field holding a comma, a quote or a line break is quoted,
// its quotes doubled, so that each line keeps its nine fields.
QString weighingLogLine(const WeighingLogEntry& entry);

// Appends `line` and CR LF to `fileName` in `folder`, creating the folder (with
// its parents) and the file when missing. UTF-8. True when the whole line was
// written; otherwise false with the reason in `failure` (Indonesian, for the
// operator), and nothing else changed than a folder that was made.
bool TulisLog(const QString& line, const QString& folder, const QString& fileName, QString* failure = nullptr);

// The end of a log file: its last line without the line ending and whether the file stops in the
// middle of a line (a write that was cut short; `lastLine` then holds that piece).
struct LogTail {
    QByteArray lastLine;
    bool endsMidLine = false;
};

// Reads the end of `fileName` in `folder`; a missing or empty file has an empty tail. False with
// the reason in `failure` (Indonesian) when an existing file cannot be read.
bool readLogTail(const QString& folder, const QString& fileName, LogTail& tail, QString* failure = nullptr);

// Writes the entry's line into the weighing log in the program-data folder.
bool writeWeighingLog(const WeighingLogEntry& entry, QString* failure = nullptr);

}  // namespace vurno
