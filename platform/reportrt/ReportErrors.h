// Error numbers of the report run time, beside the formula's own (Formula.h).
// Every failure of the run time throws platform::VbError with one of these,
// or with the database layer's number when the report's query fails.
#pragma once

namespace platform::reportrt::err {

inline constexpr int CannotOpenReport = 20520;    // the report file is missing or unreadable
inline constexpr int InvalidReport = 20521;       // not a valid definition; the text names file and line
inline constexpr int NoSuchParameter = 20522;     // a parameter position the report does not declare
inline constexpr int NoDataSource = 20523;        // shown, printed or exported before setDataSource
inline constexpr int PrinterUnavailable = 20524;  // no usable printer: nothing was printed
inline constexpr int CannotWritePdf = 20525;      // the PDF file could not be written
inline constexpr int FontMissing = 20526;         // a report font file is missing or unusable

}  // namespace platform::reportrt::err
