// The completed-weighings report grid.
#include "vurno/reports/CompletedWeighingGrid.h"

#include "platform/forms/FlexGrid.h"
#include "platform/forms/ListFill.h"
#include "platform/vb/Format.h"
#include "vurno/core/ListCellTexts.h"
#include "vurno/core/mdlGlbVar.h"
#include "vurno/reports/ReportScreen.h"

#include <QProgressBar>
#include <algorithm>
#include <optional>

namespace vurno {

using namespace platform::forms;

namespace {

// Defines the report grid's columns and fills its rows. The fill counts the weighings, opens a
// cursor with the same filter, turns each record into thirteen texts and adds up the netto for the
// screen's totals. The texts are written by position, so their order must match that of
// completedReportColumns. Weights stay optional on the way from the database value to the cell,
// which keeps a missing weight apart from a weight of 0.
const QString kWeight = QStringLiteral("#,##0");

// Turns a missing connection into a VbError, so callers meet it in the same form as a database
// failure. The reference holds only until Conn is replaced.
platform::db::Connection& reportConnection()
{
    if (!mdlGlbVar::Conn)
        throw platform::VbError(platform::db::err::Failed, QStringLiteral("Tidak ada koneksi ke database."));
    return *mdlGlbVar::Conn;
}

// A null must not become 0 here, or it would be shown and used in the netto as a real weight.
std::optional<std::int64_t> weightOf(const platform::db::Value& value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toInt();
}

// A weight of 0 gives "0", while a missing weight gives an empty cell.
QString weightText(const std::optional<std::int64_t>& weight)
{
    return weight ? platform::vb::Format(*weight, kWeight) : QString();
}

}  // namespace

std::vector<ListColumn> completedReportColumns(CompletedGridLook look)
{
    const bool daily = look == CompletedGridLook::Daily;
    // One width serves the company, material and note columns: 2500 on the daily report, 1500 on
    // the other two.
    const int text = daily ? 2500 : 1500;
    const int sopir = 1500;
    const FlexAlignment material = look == CompletedGridLook::PerMaterial ? flexAlignLeftCenter : flexAlignGeneral;
    const FlexAlignment note = daily ? flexAlignGeneral : flexAlignLeftCenter;
    return {
        {QStringLiteral("No. Record"), 1200, flexAlignCenterCenter},
        {QStringLiteral("Masuk"), 1500, flexAlignLeftCenter},
        {QStringLiteral("Keluar"), 1500, flexAlignLeftCenter},
        {QStringLiteral("No Polisi"), 1200, flexAlignLeftCenter},
        {QStringLiteral("Perusahaan"), text, flexAlignLeftCenter},
        {QStringLiteral("Material"), text, material},
        {QStringLiteral("Keterangan"), text, note},
        {QStringLiteral("Berat1"), daily ? 1000 : 1500, flexAlignRightCenter},
        {QStringLiteral("Berat 2"), daily ? 1000 : 1500, flexAlignRightCenter},
        {QStringLiteral("Netto"), daily ? 1000 : 1500, flexAlignRightCenter},
        {QStringLiteral("Sopir"), sopir, flexAlignLeftCenter},
        {QStringLiteral("Operator 1"), 1200, flexAlignLeftCenter},
        {QStringLiteral("Operator 2"), 1200, flexAlignLeftCenter},
    };
}

// The count comes first because it sizes the progress bar; the rows then arrive one at a time
// through the cursor. The reference to the connection is used throughout, so Conn must not be
// replaced during the fill.
void fillCompletedReportGrid(ReportScreen& screen, const CompletedWeighingFilter& filter)
{
    platform::db::Connection& conn = reportConnection();
    // Everything that can fail before a row arrives fails here, leaving the grid as it was.
    const std::int64_t expected = countCompletedWeighingList(conn, filter);
    platform::db::Cursor rows = completedWeighingList(conn, filter);

    namespace c = completedcol;
    FlexGrid& grid = *screen.Flex;
    std::int64_t netto = 0;
    try {
        // The first lambda advances the cursor and the second reads the record it stands on, so
        // the second relies on a successful next() before it.
        fillList(
            grid, *screen.pgbLoad, expected, [&rows] { return rows.next(); },
            [&](int row) {
                const std::optional<std::int64_t> berat1 = weightOf(rows.value(c::Berat1));
                const std::optional<std::int64_t> berat2 = weightOf(rows.value(c::Berat2));
                std::optional<std::int64_t> rowNetto;
                // Netto needs both weights; with one missing it stays empty and its cell is blank.
                if (berat1 && berat2)
                    rowNetto = nettoOf(*berat1, *berat2);
                const QString texts[] = {
                    trimmedText(rows.value(c::NoRecord)),
                    shortDateTimeText(rows.value(c::TglMasuk)),
                    shortDateTimeText(rows.value(c::TglKeluar)),
                    trimmedText(rows.value(c::NoPolisi)),
                    trimmedText(rows.value(c::NamaPeru)),
                    trimmedText(rows.value(c::NamaBrg)),
                    trimmedText(rows.value(c::DeliveryNote)),
                    weightText(berat1),
                    weightText(berat2),
                    weightText(rowNetto),
                    trimmedText(rows.value(c::Sopir)),
                    trimmedText(rows.value(c::Clerk1)),
                    trimmedText(rows.value(c::Clerk2)),
                };
                setRowTexts(grid, row, 0, texts);
                // A row without netto adds nothing: 8000, blank and 4500 give a total of 12500.
                netto += rowNetto.value_or(0);
            });
    } catch (...) {
        // A failure half-way keeps the rows read so far, with their totals.
        screen.showTotals(grid.Rows() - 1, netto);
        // Rethrown after the totals are shown, so the caller still learns of the failure.
        throw;
    }
    // Rows() is one more than the number of weighings, hence the subtraction.
    screen.showTotals(grid.Rows() - 1, netto);
}

}  // namespace vurno
