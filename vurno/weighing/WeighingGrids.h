// The two grids of the weighing screen: the open first weighings (Flex) and the weighings
// completed today (FlexDataSelesai), their columns and their fill from the database.
#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

namespace platform::forms {
class FlexGrid;
}

namespace vurno {

// Flex: the plate, and the column that shows the hidden weighing code. Each row carries its
// weighing code (KodeTimb1, an integer) as its RowData, which the grid's actions go by.
inline constexpr int kOpenPlateColumn = 0;
inline constexpr int kOpenKeyColumn = 4;
// FlexDataSelesai: the record number, which names the completed weighing; each row carries it
// (NoRecord, trimmed text) as its RowData.
inline constexpr int kCompletedKeyColumn = 1;

// The widest texts the columns are sized for.
inline const QString kWidestDateTime = QStringLiteral("00/00/00 00:00");
inline const QString kWidestNoRecord = QStringLiteral("00000000");
inline const QString kWidestWeight = QStringLiteral("000,000");
inline const QString kWidestPlate = QStringLiteral("WW-0000-WWW");
// The longest usual company and material names and delivery-note texts: longer ones are rare
// enough to be read in the browsers.
inline const QString kWidestCompany = QStringLiteral("PT Sumber Makmur Sentosa");
inline const QString kWidestMaterial = QStringLiteral("Pupuk Urea Karung 50 kg");
inline const QString kWidestNote = QStringLiteral("SJ-2024/03/000123");

// The columns and headings; each grid is left with its heading row alone.
void initOpenWeighingsGrid(platform::forms::FlexGrid& grid);
void initCompletedWeighingsGrid(platform::forms::FlexGrid& grid);

// Refills the grid (inside a FillScope); a failure throws VbError and leaves the grid as the
// fill left it.
void fillOpenWeighings(platform::forms::FlexGrid& grid, platform::db::Connection& conn);
void fillCompletedWeighingsOfDay(platform::forms::FlexGrid& grid, platform::db::Connection& conn, QDate day);

// The key a row carries: the open weighing's code, the completed weighing's record number;
// none for the heading or a row outside the grid.
std::optional<std::int64_t> openWeighingKey(const platform::forms::FlexGrid& grid, int row);
QString completedWeighingKey(const platform::forms::FlexGrid& grid, int row);

// The first data row that carries `key`; 0 (the heading) when none does.
int findRow(const platform::forms::FlexGrid& grid, const QVariant& key);

}  // namespace vurno
