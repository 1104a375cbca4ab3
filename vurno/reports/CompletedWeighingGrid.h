// The grid of the completed-weighings report screens (daily, per company, per material): the
// thirteen columns, and the fill of a report screen from the completed-weighings list query.
#pragma once

#include "platform/forms/ListWindow.h"
#include "vurno/core/WeighingListQueries.h"

#include <vector>

namespace vurno {

class ReportScreen;

// Which screen's widths and alignments: the daily report's, or those the per-company and
// per-material screens share (narrower text columns, "Keterangan" left-aligned; the per-material
// screen also left-aligns "Material").
enum class CompletedGridLook { Daily, PerCompany, PerMaterial };
std::vector<platform::forms::ListColumn> completedReportColumns(CompletedGridLook look);

// Fills the screen's grid with the weighings the filter selects (newest record number first),
// and its count and netto total (64-bit). Throws platform::VbError when the database fails; the
// grid then keeps the rows read so far.
void fillCompletedReportGrid(ReportScreen& screen, const CompletedWeighingFilter& filter);

}  // namespace vurno
