// The weighing screen's grids.
#include "vurno/weighing/WeighingGrids.h"

#include "platform/forms/FlexGrid.h"
#include "platform/forms/ListFill.h"
#include "platform/forms/ListWindow.h"
#include "platform/forms/Twips.h"
#include "platform/vb/Format.h"
#include "platform/vb/Strings.h"
#include "vurno/core/ListCellTexts.h"
#include "vurno/weighing/WeighingQueries.h"

#include <cstdlib>
#include <vector>

namespace vurno {

using namespace platform::forms;
using platform::vb::Format;
using platform::vb::Trim;

namespace {

// Sets up, fills and searches the grids of open weighings and of one day's completed weighings.
// Each filled row carries its record's key as row data, and the lookups at the end read that data
// rather than the cell texts. Row 0 is the heading, so records start at row 1 and 0 can mean "not
// found". Texts are placed by position, so a column changed in an init function must be changed in
// the matching fill too.
constexpr int kOpenHeadingTwips = 250;
// Under one pixel: the column is there for the program, not for the eye.
constexpr int kHiddenTwips = 10;

// Grows the grid by one row that carries `key` and gives it the texts, column by column.
void appendRow(FlexGrid& grid, const QVariant& key, const std::vector<QString>& texts, int firstCol = 0)
{
    // The row count before growing is the index of the new row: a grid with only its heading has
    // one row, and the first record lands in row 1.
    const int row = grid.Rows();
    grid.setRows(row + 1);
    grid.setRowData(row, key);
    setRowTexts(grid, row, firstCol, texts);
}

}  // namespace

// Five columns, in the order in which fillOpenWeighings lists its texts. The last has no width and
// holds the weighing's code as text; the lookups use the row data instead.
void initOpenWeighingsGrid(FlexGrid& grid)
{
    initSizedGrid(grid, {
                            {{QStringLiteral("No Pol"), 1200, flexAlignLeftCenter}, kWidestPlate},
                            {{QStringLiteral("Tgl/Jam"), 1400, flexAlignLeftCenter}, kWidestDateTime},
                            {{QStringLiteral("Perusahaan"), 2800, flexAlignLeftCenter}, {}},
                            {{QStringLiteral("Berat 1"), 800, flexAlignRightCenter}, kWidestWeight},
                            {{QStringLiteral("KodeTimb1"), 0, flexAlignLeftCenter}, {}},
                        });
    grid.setRowHeight(0, kOpenHeadingTwips);
}

// The narrow columns still carry values: both clerks and, in the three untitled ones at the end,
// the company key, the material key and the note as stored. Removing one would shift the texts
// that follow it.
void initCompletedWeighingsGrid(FlexGrid& grid)
{
    initSizedGrid(grid, {
                            {{QString(), kHiddenTwips, flexAlignLeftCenter}, {}},
                            {{QStringLiteral("No. Record"), 1000, flexAlignCenterCenter}, kWidestNoRecord},
                            {{QStringLiteral("Masuk"), 1400, flexAlignLeftCenter}, kWidestDateTime},
                            {{QStringLiteral("Keluar"), 1400, flexAlignLeftCenter}, kWidestDateTime},
                            {{QStringLiteral("No Polisi"), 1500, flexAlignLeftCenter}, kWidestPlate},
                            {{QStringLiteral("Perusahaan"), 1500, flexAlignLeftCenter}, kWidestCompany},
                            {{QStringLiteral("Barang"), 1500, flexAlignLeftCenter}, kWidestMaterial},
                            {{QStringLiteral("Keterangan"), 1500, flexAlignLeftCenter}, kWidestNote},
                            {{QStringLiteral("Berat1"), 800, flexAlignRightCenter}, kWidestWeight},
                            {{QStringLiteral("Berat 2"), 800, flexAlignRightCenter}, kWidestWeight},
                            {{QStringLiteral("Netto"), 800, flexAlignRightCenter}, kWidestWeight},
                            {{QStringLiteral("Clerk 1"), kHiddenTwips, flexAlignLeftCenter}, {}},
                            {{QStringLiteral("Clerk 2"), kHiddenTwips, flexAlignLeftCenter}, {}},
                            {{QString(), kHiddenTwips, flexAlignLeftCenter}, {}},
                            {{QString(), kHiddenTwips, flexAlignLeftCenter}, {}},
                            {{QString(), kHiddenTwips, flexAlignLeftCenter}, {}},
                        });
}

void fillOpenWeighings(FlexGrid& grid, platform::db::Connection& conn)
{
    // Everything that can fail before the first row fails here, leaving the grid as it was.
    platform::db::Cursor rows = openWeighingRows(conn);
    FillScope fill(grid);
    while (rows.next()) {
        const std::int64_t code = rows.value(QStringLiteral("KodeTimb1")).toInt();
        // The code is stored as a 64-bit number, the type openWeighingKey reads back. A search
        // with findRow should pass a number of the same type.
        appendRow(grid, QVariant::fromValue<qint64>(code),
                  {
                      Trim(rows.value(QStringLiteral("NoPolisi")).toString()),
                      shortDateTimeText(rows.value(QStringLiteral("Tgl"))),
                      Trim(rows.value(QStringLiteral("NamaPeru")).toString()),
                      Format(rows.value(QStringLiteral("Berat1")).toInt(), QStringLiteral("#,###")),
                      QString::number(code),
                  });
    }
}

void fillCompletedWeighingsOfDay(FlexGrid& grid, platform::db::Connection& conn, QDate day)
{
    platform::db::Cursor rows = completedWeighingRows(conn, day);
    // The final 0 in the pattern keeps a digit for zero, so two equal weights show a net of 0 and
    // not an empty cell.
    const QString weight = QStringLiteral("#,##0");
    // As with the open weighings, the query has run by this point, so a query that fails has not
    // touched the grid.
    FillScope fill(grid);
    while (rows.next()) {
        const std::int64_t berat1 = rows.value(QStringLiteral("Berat1")).toInt();
        const std::int64_t berat2 = rows.value(QStringLiteral("Berat2")).toInt();
        // Kept untrimmed because it is used twice: trimmed in the visible note column and exactly
        // as stored in the last, narrow one.
        const QString note = rows.value(QStringLiteral("DeliveryNote")).toString();
        // The trimmed number is both the cell text and the row's key, so a search for a completed
        // weighing must use the trimmed form too.
        const QString noRecord = Trim(rows.value(QStringLiteral("NoRecord")).toString());
        // The texts start at kCompletedKeyColumn, not at column 0. The net is the absolute
        // difference: 8200 and 21450 give 13250, whichever was weighed first.
        appendRow(grid, noRecord,
                  {
                      noRecord,
                      shortDateTimeText(rows.value(QStringLiteral("TglMasuk"))),
                      shortDateTimeText(rows.value(QStringLiteral("TglKeluar"))),
                      Trim(rows.value(QStringLiteral("NoPolisi")).toString()),
                      Trim(rows.value(QStringLiteral("NamaPeru")).toString()),
                      Trim(rows.value(QStringLiteral("NamaBrg")).toString()),
                      Trim(note),
                      Format(berat1, weight),
                      Format(berat2, weight),
                      Format(std::llabs(berat1 - berat2), weight),
                      Trim(rows.value(QStringLiteral("Clerk1")).toString()),
                      Trim(rows.value(QStringLiteral("Clerk2")).toString()),
                      QString::number(rows.value(QStringLiteral("KodePeru")).toInt()),
                      QString::number(rows.value(QStringLiteral("KodeBrg")).toInt()),
                      note,
                  },
                  kCompletedKeyColumn);
    }
}

// Gives the code of an open weighing, or nothing for the heading, a row outside the grid or a row
// without a key. The empty result keeps "no weighing" apart from a real code, even 0.
std::optional<std::int64_t> openWeighingKey(const FlexGrid& grid, int row)
{
    if (row < 1 || row >= grid.Rows())
        return std::nullopt;
    const QVariant key = grid.RowData(row);
    // Needed because converting an unset value to a number would give 0, which would look like a
    // code.
    if (!key.isValid())
        return std::nullopt;
    return key.toLongLong();
}

// Here an empty string stands for "no weighing", for the heading and for rows outside the grid
// alike, so callers test for empty before using the number.
QString completedWeighingKey(const FlexGrid& grid, int row)
{
    return row >= 1 && row < grid.Rows() ? grid.RowData(row).toString() : QString();
}

// Returns the first row whose key equals the one given, for instance to find a record again after
// a refill has moved it. A result of 0 means no match, also in a grid without records, and must
// not be used as a record's row.
int findRow(const FlexGrid& grid, const QVariant& key)
{
    for (int row = 1; row < grid.Rows(); ++row) {
        if (grid.RowData(row) == key)
            return row;
    }
    return 0;
}

}  // namespace vurno
