// The report-definition controller listening to the database and rowset controllers. Placeholder:
// being built.
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

void CReportDefController2::AdviseSinks(IUnknown*)
{
    raise(E_NOTIMPL, 0);
}
void CReportDefController2::UnadviseSinks(IUnknown*)
{
    raise(E_NOTIMPL, 0);
}
HRESULT CReportDefController2::OnDatabaseAdded(LONG, LONG, IDispatch*)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::OnDatabaseRemoving(LONG, LONG, IDispatch*, LONG*, VARIANT*)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::OnDatabaseAliasChanged(LONG, LONG, IDispatch*, BSTR, BSTR)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::OnRowsetCacheStatusChanged(LONG, VARIANT)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::OnRowsetCacheStatusChanging(LONG, VARIANT)
{
    return E_NOTIMPL;
}

}  // namespace tolvark
