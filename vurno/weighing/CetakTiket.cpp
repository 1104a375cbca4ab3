// Printing a weighing's ticket.
#include "vurno/weighing/CetakTiket.h"

#include "platform/db/Connection.h"
#include "platform/forms/MsgBox.h"
#include "platform/reportrt/Application.h"
#include "platform/reportrt/Report.h"
#include "platform/reportrt/ReportErrors.h"
#include "platform/vb/Clock.h"
#include "platform/vb/Strings.h"
#include "platform/vb/Val.h"
#include "platform/vb/VbError.h"
#include "vurno/core/AppPaths.h"
#include "vurno/core/mdlFunction.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/weighing/TicketPrinterMessage.h"
#include "vurno/weighing/UnprintedTickets.h"

#include <QDir>
#include <algorithm>
#include <cmath>

namespace vurno {

namespace {

using platform::VbError;
using platform::db::Row;
using platform::db::Value;
using platform::vb::Trim;
using namespace platform::forms;

// Left joins, as the ticket reports have them: a weighing whose company or
// material row is gone still prints, with "-" for the missing name.
const QString kSelectFirstWeighing = QStringLiteral(
    "SELECT TblTrans_Penimbangan1.Tgl, TblTrans_Penimbangan1.NoPolisi, TblTrans_Penimbangan1.Berat1, "
    "TblTrans_Penimbangan1.DeliveryNote, TblTrans_Penimbangan1.Sopir, TblTrans_Penimbangan1.Clerk1, "
    "TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg "
    "FROM TblTrans_Penimbangan1 "
    "LEFT JOIN TblMst_Barang ON TblTrans_Penimbangan1.KodeBrg = TblMst_Barang.KodeBrg "
    "LEFT JOIN TblMst_Perusahaan ON TblTrans_Penimbangan1.KodePeru = TblMst_Perusahaan.KodePeru "
    "WHERE TblTrans_Penimbangan1.KodeTimb1 = ?");

const QString kSelectCompletedWeighing = QStringLiteral(
    "SELECT TblTrans_Penimbangan2.TglMasuk, TblTrans_Penimbangan2.TglKeluar, TblTrans_Penimbangan2.NoPolisi, "
    "TblTrans_Penimbangan2.Berat1, TblTrans_Penimbangan2.Berat2, TblTrans_Penimbangan2.DeliveryNote, "
    "TblTrans_Penimbangan2.Sopir, TblTrans_Penimbangan2.Clerk2, "
    "TblMst_Perusahaan.NamaPeru, TblMst_Barang.NamaBrg "
    "FROM TblTrans_Penimbangan2 "
    "LEFT JOIN TblMst_Barang ON TblTrans_Penimbangan2.KodeBrg = TblMst_Barang.KodeBrg "
    "LEFT JOIN TblMst_Perusahaan ON TblTrans_Penimbangan2.KodePeru = TblMst_Perusahaan.KodePeru "
    "WHERE TRIM(TblTrans_Penimbangan2.NoRecord) = ?");

const QString kTitle = QStringLiteral("Pesan");
const QString kNotPrinted = QStringLiteral("Tiket tidak dicetak.");

// The output the windows' tickets go to; tests replace it.
std::optional<TicketOutput>& installedOutput()
{
    static std::optional<TicketOutput> output;
    return output;
}

bool isFirstWeighing(int kind)
{
    return kind == kFirstWeighingTicket;
}

// A KodeTimb1 is a whole number; anything else names no weighing (and is never
// pasted into a formula).
std::optional<std::int64_t> kodeTimb1Of(const QString& key)
{
    bool ok = false;
    const std::int64_t number = Trim(key).toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QString> textOf(const Value& value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toString());
}

std::optional<QDateTime> timeOf(const Value& value)
{
    return value.isNull() ? std::nullopt : std::optional(value.toDateTime());
}

// The settings the ticket reads on every call.
struct TicketSettings {
    bool textTicket = false;
    int feedLines = 10;
};

// The number a settings key holds, read as Val reads it; `tooLarge` for a
// number beyond a double.
double numberSetting(const QString& key, const QString& defaultText, double tooLarge)
{
    try {
        return platform::vb::Val(ReadINI(kSettingsSection, key, defaultText, mdlGlbVar::IniFile));
    } catch (const VbError&) {
        return tooLarge;
    }
}

TicketSettings readTicketSettings()
{
    TicketSettings settings;
    settings.textTicket = numberSetting(QStringLiteral("cetakTiketDraft"), QStringLiteral("0"), 0) == 1;
    // A whole number as the settings screen writes it. A wild value feeds at most
    // 1000 lines rather than a whole box of paper.
    const double lines = std::nearbyint(numberSetting(QStringLiteral("jaraktiket"), QStringLiteral("10"), 1000));
    settings.feedLines = static_cast<int>(std::clamp(lines, 0.0, 1000.0));
    return settings;
}

QString notFoundMessage(const QString& key, int kind)
{
    return isFirstWeighing(kind)
               ? QStringLiteral("Data timbang pertama dengan kode %1 tidak ditemukan. ").arg(Trim(key)) + kNotPrinted
               : QStringLiteral("Data penimbangan dengan No Record %1 tidak ditemukan. ").arg(Trim(key)) + kNotPrinted;
}

bool report(const QString& text, int icon)
{
    MsgBox(text, vbOKOnly | icon, kTitle);
    return false;
}

bool printText(const QString& key, int kind, const QString& suffix, const TicketOutput& output,
               const TicketSettings& settings)
{
    std::optional<TicketData> data;
    try {
        data = loadTicketData(*mdlGlbVar::Conn, key, kind);
    } catch (const VbError& e) {
        return report(
            QStringLiteral("Data tiket tidak dapat dibaca. ") + kNotPrinted + QStringLiteral("\r\n") + e.description(),
            vbCritical);
    }
    if (!data)
        return report(notFoundMessage(key, kind), vbInformation);

    data->suffix = suffix;
    data->companyName = mdlGlbVar::CompanyName;
    data->companyAddress1 = mdlGlbVar::CompanyAddress1;
    data->companyAddress2 = mdlGlbVar::CompanyAddress2;
    data->version = programVersion();
    data->printedAt = platform::vb::Now();
    data->feedLines = settings.feedLines;

    const QString port =
        output.printerPort.isEmpty() ? platform::printing::RawPrinterPort::devicePath() : output.printerPort;
    try {
        platform::printing::printRaw(ticketText(*data), port, output.portTimeLimit);
    } catch (const platform::printing::PrinterPortError& e) {
        return report(
            kTicketPrinterUnusable + u' ' + kNotPrinted + QStringLiteral("\r\n") + ticketPrinterFailureText(e),
            vbCritical);
    }
    return true;
}

bool printReport(const QString& key, int kind, const QString& suffix, const TicketOutput& output)
{
    if (isFirstWeighing(kind) && !kodeTimb1Of(key))
        return report(notFoundMessage(key, kind), vbInformation);

    const QString folder = output.reportFolder.isEmpty() ? appPath() : output.reportFolder;
    std::shared_ptr<platform::reportrt::Report> ticket;
    try {
        ticket = openTicketReport(folder, key, kind, suffix, *mdlGlbVar::Conn);
    } catch (const VbError& e) {
        const QString file = QDir(folder).filePath(ticketReportFileName(kind));
        const QString what = e.number() == platform::reportrt::err::CannotOpenReport
                                 ? QStringLiteral("File laporan tiket \"%1\" tidak ditemukan. ").arg(file)
                                 : QStringLiteral("File laporan tiket \"%1\" tidak dapat dipakai. ").arg(file);
        return report(what + kNotPrinted + QStringLiteral("\r\n") + e.description(), vbCritical);
    }

    try {
        // A run that selects nothing would print an empty ticket as if it were one.
        if (ticket->run().noRows)
            return report(notFoundMessage(key, kind), vbInformation);
        if (!ticket->print(output.reportTarget))
            return false;  // the operator cancelled a print dialog: nothing to report
    } catch (const VbError& e) {
        const QString what = e.number() == platform::reportrt::err::PrinterUnavailable
                                 ? QStringLiteral("Printer tidak tersedia. ")
                                 : QStringLiteral("Laporan tiket tidak dapat dibuat. ");
        return report(what + kNotPrinted + QStringLiteral("\r\n") + e.description(), vbCritical);
    }
    return true;
}

// A completed weighing's ticket that printed is no longer owed, whichever print it was (the
// automatic one or a reprint). Should the note stay (the database failing right now), the only
// cost is that the next start names a ticket that did print; the ticket itself went out, so
// nothing is reported as failed here.
void forgetPrintedTicket(const QString& noRecord)
{
    try {
        if (mdlGlbVar::Conn)
            ticketPrinted(*mdlGlbVar::Conn, noRecord);
    } catch (const VbError&) {
    }
}

}  // namespace

ScopedTicketOutput::ScopedTicketOutput(TicketOutput output) : previous_(std::move(installedOutput()))
{
    installedOutput() = std::move(output);
}

ScopedTicketOutput::~ScopedTicketOutput()
{
    installedOutput() = std::move(previous_);
}

ProgramVersion programVersion()
{
    return {VURNO_VERSION_MAJOR, VURNO_VERSION_MINOR, VURNO_VERSION_PATCH};
}

std::optional<TicketData> loadTicketData(platform::db::Connection& conn, const QString& key, int kind)
{
    TicketData data;
    data.kind = kind;
    data.key = key;

    if (isFirstWeighing(kind)) {
        const std::optional<std::int64_t> code = kodeTimb1Of(key);
        if (!code)
            return std::nullopt;
        const std::optional<Row> row = conn.selectOne(kSelectFirstWeighing, {Value(static_cast<long long>(*code))});
        if (!row)
            return std::nullopt;
        data.timeIn = timeOf((*row)[QStringLiteral("Tgl")]);
        data.noPolisi = textOf((*row)[QStringLiteral("NoPolisi")]);
        data.berat1 = (*row)[QStringLiteral("Berat1")].toInt();
        data.deliveryNote = textOf((*row)[QStringLiteral("DeliveryNote")]);
        data.sopir = textOf((*row)[QStringLiteral("Sopir")]);
        data.clerk = textOf((*row)[QStringLiteral("Clerk1")]);
        data.namaPeru = textOf((*row)[QStringLiteral("NamaPeru")]);
        data.namaBrg = textOf((*row)[QStringLiteral("NamaBrg")]);
        return data;
    }

    const std::optional<Row> row = conn.selectOne(kSelectCompletedWeighing, {Trim(key)});
    if (!row)
        return std::nullopt;
    data.timeIn = timeOf((*row)[QStringLiteral("TglMasuk")]);
    data.timeOut = timeOf((*row)[QStringLiteral("TglKeluar")]);
    data.noPolisi = textOf((*row)[QStringLiteral("NoPolisi")]);
    data.berat1 = (*row)[QStringLiteral("Berat1")].toInt();
    data.berat2 = (*row)[QStringLiteral("Berat2")].toInt();
    data.deliveryNote = textOf((*row)[QStringLiteral("DeliveryNote")]);
    data.sopir = textOf((*row)[QStringLiteral("Sopir")]);
    data.clerk = textOf((*row)[QStringLiteral("Clerk2")]);
    data.namaPeru = textOf((*row)[QStringLiteral("NamaPeru")]);
    data.namaBrg = textOf((*row)[QStringLiteral("NamaBrg")]);
    return data;
}

std::optional<QString> ticketSelectionFormula(const QString& key, int kind)
{
    if (isFirstWeighing(kind)) {
        const std::optional<std::int64_t> code = kodeTimb1Of(key);
        if (!code)
            return std::nullopt;
        return QStringLiteral("{TblTrans_Penimbangan1.kodeTimb1} = ") + QString::number(*code);
    }
    // A quote inside the key is doubled, so the key stays one text of the formula.
    QString text = Trim(key);
    text.replace(QStringLiteral("'"), QStringLiteral("''"));
    return QStringLiteral("{TblTrans_Penimbangan2.norecord} = '") + text + u'\'';
}

QString ticketReportFileName(int kind)
{
    return isFirstWeighing(kind) ? QStringLiteral("rpt_tiket1.rpt") : QStringLiteral("rpt_tiket2.rpt");
}

std::shared_ptr<platform::reportrt::Report> openTicketReport(const QString& folder, const QString& key, int kind,
                                                             const QString& suffix, platform::db::Connection& conn)
{
    const std::optional<QString> formula = ticketSelectionFormula(key, kind);
    if (!formula)
        throw VbError(platform::err::InvalidProcedureCall,
                      QStringLiteral("\"%1\" is not the code of a first weighing").arg(key));

    // A local run time and report, not the program-wide OrvexApp and ReportDoc:
    // a ticket printed while the report viewer is open leaves its report alone.
    const platform::reportrt::Application runTime;
    std::shared_ptr<platform::reportrt::Report> ticket =
        runTime.OpenReport(QDir(folder).filePath(ticketReportFileName(kind)));
    ticket->setRecordSelectionFormula(*formula);

    const ProgramVersion version = programVersion();
    const QString title =
        (isFirstWeighing(kind) ? QStringLiteral("Tiket Timbang Pertama ") : QStringLiteral("Tiket Penimbangan ")) +
        suffix;
    ticket->setParameter(5, title);
    ticket->setParameter(1, mdlGlbVar::CompanyName);
    ticket->setParameter(2, mdlGlbVar::CompanyAddress1);
    ticket->setParameter(3, mdlGlbVar::CompanyAddress2);
    ticket->setParameter(
        4, QStringLiteral("Vurno. Ver-%1.%2.%3").arg(version.major).arg(version.minor).arg(version.revision));
    ticket->setDataSource(conn);
    return ticket;
}

bool printTicket(const QString& key, int kind, const QString& suffix, const TicketOutput& output)
{
    if (!mdlGlbVar::Conn)
        return report(QStringLiteral("Database belum terbuka. ") + kNotPrinted, vbCritical);
    const TicketSettings settings = readTicketSettings();
    return settings.textTicket ? printText(key, kind, suffix, output, settings)
                               : printReport(key, kind, suffix, output);
}

bool CetakTiket(const QString& key, int kind, platform::reportrt::ReportViewer* viewer, const QString& suffix)
{
    // The viewer of the calling window is never given the ticket: tickets go
    // straight to the printer.
    (void)viewer;
    const bool printed = printTicket(key, kind, suffix, installedOutput().value_or(TicketOutput{}));
    if (printed && !isFirstWeighing(kind))
        forgetPrintedTicket(Trim(key));
    return printed;
}

}  // namespace vurno
