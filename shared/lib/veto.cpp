// A sink's veto as an error or as a return code.
#include "shared/lib/veto.h"

#include "shared/lib/sa_error.h"

namespace tolvark {

void raiseVeto(const platform::com::VetoResult& veto)
{
    if (veto.vetoed()) {
        throw _com_error(veto.code, veto.info);
    }
}

HRESULT publishVeto(const platform::com::VetoResult& veto) noexcept
{
    return veto.vetoed() ? veto.publish() : S_OK;
}

}  // namespace tolvark
