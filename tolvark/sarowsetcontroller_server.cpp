// CSARowsetController: the report's SQL statement, refresh and the server's cache.
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

// Placeholders until the server operations come.
HRESULT CSARowsetController::Refresh() { return E_NOTIMPL; }
HRESULT CSARowsetController::GetSQLStatement(sa::IPQXGroupPath*, VARIANT*, BSTR*) { return E_NOTIMPL; }
HRESULT CSARowsetController::FillServerCache() { return E_NOTIMPL; }
HRESULT CSARowsetController::get_IsServerCacheFilled(VARIANT_BOOL*) { return E_NOTIMPL; }

}  // namespace tolvark
