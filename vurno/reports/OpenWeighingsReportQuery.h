// The rows of the open-weighings report screen: every first weighing still waiting for its second,
// joined with both masters (one whose company or material is gone is not listed), the highest
// code first; with the COUNT of the same join, which sizes the progress bar before the rows come.
#pragma once

#include "platform/db/Connection.h"

#include <cstdint>

namespace vurno {

// Columns: KodeTimb1, NoPolisi, Tgl, NamaPeru, NamaBrg, Sopir, Berat1, Clerk1, in that order.
platform::db::Cursor openWeighingsReportRows(platform::db::Connection& conn);
std::int64_t countOpenWeighingsReportRows(platform::db::Connection& conn);

// The column positions of openWeighingsReportRows.
namespace openreportcol {
inline constexpr int KodeTimb1 = 0, NoPolisi = 1, Tgl = 2, NamaPeru = 3, NamaBrg = 4, Sopir = 5, Berat1 = 6, Clerk1 = 7;
}

}  // namespace vurno
