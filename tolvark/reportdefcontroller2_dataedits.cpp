// The data-definition edits that keep the layout in step. Placeholder: being built.
#include "tolvark/reportdefcontroller2.h"

namespace tolvark {

HRESULT CReportDefController2::AddResultField(LONG, sa::IPQXField*, LONG*)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::RemoveResultField(const VARIANT&)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::AddSummaryField(LONG, sa::IPQXField*, LONG*)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::RemoveSummaryField(const VARIANT&)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::AddGroup(LONG, sa::IPQXGroup*, LONG*)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::RemoveGroup(const VARIANT&)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::MoveGroup(const VARIANT&, LONG)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::AddSortObject(LONG, sa::IPQXSort*, LONG*)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::RemoveSort(const VARIANT&)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::MoveSort(const VARIANT&, LONG)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::RemoveParameterField(const VARIANT&)
{
    return E_NOTIMPL;
}
HRESULT CReportDefController2::RemoveFormulaField(const VARIANT&)
{
    return E_NOTIMPL;
}
void CReportDefController2::RemoveResultFieldAt(LONG)
{
    raise(E_NOTIMPL, 0);
}
void CReportDefController2::RemoveGroupAt(LONG)
{
    raise(E_NOTIMPL, 0);
}
void CReportDefController2::RemoveSortAt(LONG)
{
    raise(E_NOTIMPL, 0);
}
LONG CReportDefController2::AddSort(LONG, sa::IPQXField*, LONG)
{
    raise(E_NOTIMPL, 0);
}
void CReportDefController2::UpdateDataSource(BSTR, BSTR)
{
    raise(E_NOTIMPL, 0);
}
void CReportDefController2::SyncGroupsWithSorts()
{
    raise(E_NOTIMPL, 0);
}

}  // namespace tolvark
