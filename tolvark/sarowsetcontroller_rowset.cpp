// CSARowsetController: rowsets, batches, record keys, cursors, the internal interface, SaveToXML.
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

// Placeholders until the rowsets come.
HRESULT CSARowsetController::GetRowset(sa::IPQXGroupPath*, sa::IPQXRowsetMetaData*, sa::IPQXRowset**)
{
    return E_NOTIMPL;
}
HRESULT CSARowsetController::FetchRowsetBatchByRowN(sa::IPQXGroupPath*, sa::IPQXRowset*, LONG) { return E_NOTIMPL; }
HRESULT CSARowsetController::FindRowNByRecordKey(IPQXRowsetCursor*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::SaveToXML(VARIANT, sa::IPQXGroupPath*, sa::IPQXRowset*, LONG, LONG, LONG, LONG,
                                       VARIANT_BOOL)
{
    return E_NOTIMPL;
}
HRESULT CSARowsetController::CreateCursor(sa::IPQXGroupPath*, sa::IPQXRowsetMetaData*, LONG, IPQXRowsetCursor**)
{
    return E_NOTIMPL;
}
HRESULT CSARowsetController::GetBatchState(sa::IPQXRowset*, LONG, LONG*) { return E_NOTIMPL; }
HRESULT CSARowsetController::ReleaseBatch(sa::IPQXRowset*, LONG) { return E_NOTIMPL; }

}  // namespace tolvark
