// Printing a weighing's ticket, the first weighing's or the completed one's: as
// text with ESC/P codes straight to the ticket printer on "Lpt1", or through the
// report run time with the ticket report files, as the settings choose.
#pragma once

#include "platform/printing/RawPrinterPort.h"
#include "platform/reportrt/PrintTarget.h"
#include "vurno/weighing/TicketText.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

namespace platform::db {
class Connection;
}

namespace platform::reportrt {
class Report;
class ReportViewer;
}  // namespace platform::reportrt

namespace vurno {

// Where tickets go. The program uses the defaults; tests point the port at a
// file and the reports at a PDF printer and a folder of their own.
struct TicketOutput {
    QString printerPort;  // empty: "Lpt1", RawPrinterPort::devicePath()
    std::chrono::milliseconds portTimeLimit = platform::printing::RawPrinterPort::kDefaultTimeLimit;
    QString reportFolder;  // empty: the program's folder, appPath()
    platform::reportrt::PrintTarget reportTarget = platform::reportrt::PrintTarget::defaultPrinter();
};

// Sends CetakTiket's tickets to `output` while it lives (tests of the windows
// that print), then puts the previous output back.
class ScopedTicketOutput {
public:
    explicit ScopedTicketOutput(TicketOutput output);
    ~ScopedTicketOutput();
    ScopedTicketOutput(const ScopedTicketOutput&) = delete;
    ScopedTicketOutput& operator=(const ScopedTicketOutput&) = delete;

private:
    std::optional<TicketOutput> previous_;
};

// Prints the ticket of a weighing: kind 1 (kFirstWeighingTicket) the open
// weighing whose KodeTimb1 is `key`; any other kind the completed weighing whose
// NoRecord is `key`. `suffix` is appended to the title (reprints). The viewer of
// the calling window is never given the ticket; it may be null.
// Settings (section "Vurno" of IniFile): cetakTiketDraft "1" prints text to
// "Lpt1", anything else prints the report; jaraktiket (default 10) feeds paper
// after a text ticket. A key without weighing, an unusable printer or report
// file is reported in a "Pesan" box and nothing is printed; the database is only
// read. True when the ticket went to the printer.
bool CetakTiket(const QString& key, int kind, platform::reportrt::ReportViewer* viewer, const QString& suffix);

// The same to an explicit output.
bool printTicket(const QString& key, int kind, const QString& suffix, const TicketOutput& output);

// The program's version numbers, as tickets print them.
ProgramVersion programVersion();

// The weighing's fields for the text ticket (kind, key, row values; the
// caller adds company, suffix, version, time and feed). None when no weighing
// has the key (a key of kind 1 that is no whole number has none). Throws
// platform::VbError when the database fails.
std::optional<TicketData> loadTicketData(platform::db::Connection& conn, const QString& key, int kind);

// The record selection formula of the ticket report:
// "{TblTrans_Penimbangan1.kodeTimb1} = 42" or "{TblTrans_Penimbangan2.norecord} = '26000042'".
// None for a key of kind 1 that is no whole number.
std::optional<QString> ticketSelectionFormula(const QString& key, int kind);

// The ticket report file's name: "rpt_tiket1.rpt" for kind 1, else "rpt_tiket2.rpt".
QString ticketReportFileName(int kind);

// Opens the ticket report from `folder` and gives it the selection formula,
// its parameters by position 5 (title), 1, 2, 3 (company name and address
// lines) and 4 (version), and `conn` to read; ready to run and print. Throws
// platform::VbError: the report run time's errors (a missing or invalid file,
// a parameter the file lacks), err::InvalidProcedureCall for a key of kind 1
// that is no whole number.
std::shared_ptr<platform::reportrt::Report> openTicketReport(const QString& folder, const QString& key, int kind,
                                                             const QString& suffix, platform::db::Connection& conn);

}  // namespace vurno
