// The two grids of the weighing screen: the open first weighings (Flex) and the weighings
// completed today (FlexDataSelesai), their columns and their fill from the database.
#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace platform::forms {
class FlexGrid;
}

namespace vurno {

// Flex: the column of the hidden weighing code that the grid's actions go by.
inline constexpr int kOpenPlateColumn = 0;
inline constexpr int kOpenKeyColumn = 4;
// FlexDataSelesai: the record number, which names the completed weighing.
inline constexpr int kCompletedKeyColumn = 1;

// The widest texts the columns are sized for.
inline const QString kWidestDateTime = QStringLiteral("00/00/00 00:00");
inline const QString kWidestNoRecord = QStringLiteral("00000000");
inline const QString kWidestWeight = QStringLiteral("000,000");
inline const QString kWidestPlate = QStringLiteral("WW-0000-WWW");

// The columns and headings; each grid is left with its heading row alone.
void initOpenWeighingsGrid(platform::forms::FlexGrid& grid);
void initCompletedWeighingsGrid(platform::forms::FlexGrid& grid);

// Refills the grid (inside a FillScope); a failure throws VbError and leaves the grid as the
// fill left it.
void fillOpenWeighings(platform::forms::FlexGrid& grid, platform::db::Connection& conn);
void fillCompletedWeighings(platform::forms::FlexGrid& grid, platform::db::Connection& conn, QDate day);

// The first data row whose cell in `col` reads `text`; 0 (the heading) when none does.
int findRow(const platform::forms::FlexGrid& grid, int col, const QString& text);

}  // namespace vurno
