// What goes with a field that is removed. Placeholder: being built.
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

void CReportDefController2::RemoveFieldDependents(sa::IPQXField*)
{
    raise(E_NOTIMPL, 0);
}

}  // namespace tolvark
