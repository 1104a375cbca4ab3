// Program-wide state: the rights by index and the session reset.
#include "vurno/core/mdlGlbVar.h"

#include <array>

namespace vurno {

using namespace mdlGlbVar;

// Gives the separately named right flags an index, so that code can loop over them. The result
// refers to the global itself, so assigning to it changes the right, as clearSession does; an
// index outside 0 to 16 throws std::out_of_range.
bool& rightAt(int index)
{
    // Must stay in the same order as kRightNames.
    static const std::array<bool*, 17> rights = {&HA_FPV,    &HA_FPI,    &HA_FPE,    &HA_FPH,     &HA_FMV, &HA_FMI,
                                                 &HA_FME,    &HA_FMH,    &HA_TransV, &HA_TransI,  &HA_TransE,
                                                 &HA_TransH, &HA_TransCU, &HA_Lap,   &HA_THA,     &HA_TBD, &HA_TOpt};
    return *rights.at(static_cast<std::size_t>(index));
}

void clearSession()
{
    UserName.clear();
    UserBagian.clear();
    for (int i = 0; i < 17; ++i)
        rightAt(i) = false;
    SelectedKey = 0;
    SelectedKodeBrg = 0;
    SelectedRow = 0;
    SelectedNoRecord.clear();
    SelectedKodeTimb1 = 0;
    ReportName.clear();
    ReportPeriod = {};
}

}  // namespace vurno
