// The corrections report screen.
#include "vurno/reports/frmLapKoreksi_View.h"

#include "platform/forms/DatePicker.h"
#include "platform/forms/FlexGrid.h"
#include "platform/forms/ListFill.h"
#include "platform/vb/VbError.h"
#include "vurno/core/ListCellTexts.h"
#include "vurno/core/WeighingListQueries.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportNames.h"

namespace vurno {

using namespace platform::forms;

namespace {

// Lists the corrections recorded between the two pickers' days. The frame calls refresh_data at
// load and from the Filter button; it counts the records, opens the query, and fills the grid row
// by row behind the progress bar. Errors are thrown on to the frame's refresh, which shows them.
ReportScreen::Setup setup()
{
    ReportScreen::Setup s;
    s.caption = QStringLiteral(":: Laporan Koreksi Data ::");
    s.periodLabel = QStringLiteral("Tanggal Koreksi : ");
    s.reportName = kLaporanKoreksi;
    s.icon = 15;
    s.columns = {
        {QStringLiteral("Tgl/Jam"), 1500, flexAlignCenterCenter},
        {QStringLiteral("No Record"), 1200, flexAlignLeftCenter},
        {QStringLiteral("Jenis koreksi"), 1500, flexAlignLeftCenter},
        {QStringLiteral("Alasan koreksi"), 4500, flexAlignLeftCenter},
        {QStringLiteral("User Name"), 1300, flexAlignLeftCenter},
    };
    // The longest kind a correction is stored under, and a full date-time.
    s.widestTexts = {{0, QStringLiteral("00/00/00 00:00")}, {2, QStringLiteral("cetak ulang Tiket 1")}};
    s.countLabel = QStringLiteral("Jumlah Koreksi :");
    // With the netto field hidden, refresh_data passes 0 for it to showTotals.
    s.nettoTotal = false;
    // Selects the first correction after load, if there is one.
    s.rowAfterLoad = 1;
    return s;
}

}  // namespace

frmLapKoreksi_View::frmLapKoreksi_View() : ReportScreen(setup()) {}

void frmLapKoreksi_View::refresh_data()
{
    // Checked before the pointer is dereferenced; the throw ends in the same message box as a
    // failed query.
    if (!mdlGlbVar::Conn)
        throw platform::VbError(platform::db::err::Failed, QStringLiteral("Tidak ada koneksi ke database."));
    platform::db::Connection& conn = *mdlGlbVar::Conn;
    // Read once, so the count and the query cover the same days.
    const QDate from = dtPickerFrom->Value();
    const QDate to = dtPickerTo->Value();
    // Everything that can fail before a row arrives fails here, leaving the grid as it was.
    const std::int64_t expected = countCorrectionHistory(conn, from, to);
    platform::db::Cursor rows = correctionHistory(conn, from, to);

    namespace h = historycol;
    try {
        fillList(
            *Flex, *pgbLoad, expected, [&rows] { return rows.next(); },
            [&](int row) {
                // The order must follow s.columns in setup, because the texts are written by
                // position from column 0.
                const QString texts[] = {
                    shortDateTimeText(rows.value(h::Waktu)), trimmedText(rows.value(h::NoRecord)),
                    trimmedText(rows.value(h::Jenis)),       trimmedText(rows.value(h::Description)),
                    trimmedText(rows.value(h::Operator)),
                };
                setRowTexts(*Flex, row, 0, texts);
            });
    } catch (...) {
        // A failure half-way keeps the rows read so far, counted.
        showTotals(Flex->Rows() - 1, 0);
        // Rethrown so that refresh reports the failure and returns false.
        throw;
    }
    // The heading row is not a correction: 13 grid rows are shown as 12.
    showTotals(Flex->Rows() - 1, 0);
}

}  // namespace vurno
