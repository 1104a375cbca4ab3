// The numbers a weighing gets before it is stored: the weighing code KodeTimb1 of an open first
// weighing and the record number NoRecord of a completed one (two digits of the year and a
// six-digit sequence that starts again every year). Numbers are only drawn, not reserved: the
// store checks again that the number is still free.
#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace vurno {

// The highest open weighing code + 1; 1 for an empty table.
std::int64_t nextKodeTimb1(platform::db::Connection& conn);

// The last sequence number a year can give.
inline constexpr int kNoRecordSequenceMax = 999999;

// The year's two digits: "26" for 2026.
QString noRecordYear(QDate day);
// "26000042" for the 42nd record of 2026.
QString formatNoRecord(QDate day, int sequence);

// The next record number of the year of `day`: one above the higher of that year's highest stored
// number and the last number issued (TblMst_NoRec), so that the number of a deleted weighing is
// never issued again; the year's first number when neither has one of that year. None when the
// year's sequence is used up.
std::optional<QString> nextNoRecord(platform::db::Connection& conn, QDate day);

// The year's first number: its two digits followed by 000001.
bool isFirstNoRecordOfYear(const QString& number);

// Keeps the last record number issued in TblMst_NoRec.
void storeLastNoRecord(platform::db::Connection& conn, const QString& number);

}  // namespace vurno
