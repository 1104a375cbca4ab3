// The SQL of the browsers of weighings: the completed weighings by exit period, narrowed to a
// range of record numbers and a plate, and the open first weighings; each with the COUNT of the
// same filter, which sizes the list's progress bar before the rows are read. Every value is bound.
#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace vurno {

// One end of a record-number range as typed: the year's two digits and the six-digit number.
struct RecordBound {
    bool valid = true;                   // false: something other than digits was typed
    std::optional<std::int64_t> number;  // none: the end is open (the number field is empty)
};

// The end the two fields give: open when the number field is empty (blanks aside), whatever
// the year holds; otherwise year and number side by side read as one whole number. Anything
// but digits (a letter, a sign, a blank inside) makes it invalid.
RecordBound recordBound(const QString& yearText, const QString& numberText);

// A record-number field's text once the focus leaves it: its last six characters, padded with
// leading zeros to six digits when they are digits; any other text stays as it is.
QString padRecordNumber(const QString& text);

// What the completed-weighings browser shows: weighings whose exit time lies from the first
// second of `exitFrom` to the last second of `exitTo`, with a record number inside the range
// (each end open on its own) and the plate (exactly, without regard to case; any when empty).
struct CompletedWeighingFilter {
    QDate exitFrom;
    QDate exitTo;
    std::optional<std::int64_t> recordFrom;
    std::optional<std::int64_t> recordTo;
    QString plate;  // trimmed by the caller
    // The company and material by whole name, without regard to case; none lets every name through.
    std::optional<QString> companyName;
    std::optional<QString> materialName;
};

// The rows, highest record number first, joined with both masters. Columns: NoRecord, TglMasuk,
// TglKeluar, NoPolisi, NamaPeru, NamaBrg, DeliveryNote, Berat1, Berat2, Clerk1, Clerk2, KodePeru,
// KodeBrg, Sopir, in that order.
platform::db::Cursor completedWeighingList(platform::db::Connection& conn, const CompletedWeighingFilter& filter);
std::int64_t countCompletedWeighingList(platform::db::Connection& conn, const CompletedWeighingFilter& filter);

// The column positions of completedWeighingList.
namespace completedcol {
inline constexpr int NoRecord = 0, TglMasuk = 1, TglKeluar = 2, NoPolisi = 3, NamaPeru = 4, NamaBrg = 5,
                     DeliveryNote = 6, Berat1 = 7, Berat2 = 8, Clerk1 = 9, Clerk2 = 10, KodePeru = 11, KodeBrg = 12,
                     Sopir = 13;
}

// What the open-weighings browser and report screen show: every open first weighing joined with
// both masters (one whose company or material is gone is not listed), the highest code first;
// columns as opencol says.
platform::db::Cursor openWeighingsByCode(platform::db::Connection& conn);
std::int64_t countOpenWeighings(platform::db::Connection& conn);

// The column positions of openWeighingsByCode.
namespace opencol {
inline constexpr int KodeTimb1 = 0, NoPolisi = 1, Tgl = 2, NamaPeru = 3, NamaBrg = 4, Sopir = 5, Berat1 = 6,
                     KodePeru = 7, KodeBrg = 8, DeliveryNote = 9, Clerk1 = 10;
}

// What the corrections report shows: the correction history whose time lies from the first second
// of `from` to the last second of `to`, in the order the corrections were recorded. Columns:
// Waktu, NoRecord, jenis, Description, Operator, in that order.
platform::db::Cursor correctionHistory(platform::db::Connection& conn, QDate from, QDate to);
std::int64_t countCorrectionHistory(platform::db::Connection& conn, QDate from, QDate to);

// The column positions of correctionHistory.
namespace historycol {
inline constexpr int Waktu = 0, NoRecord = 1, Jenis = 2, Description = 3, Operator = 4;
}

}  // namespace vurno
