// CSARowsetController: the totaller tree and group-path texts.
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

// Placeholders until the totallers come.
HRESULT CSARowsetController::GetSubTotallerNodes(sa::IPQXGroupPath*, sa::IPQXTotallerNodes**) { return E_NOTIMPL; }
HRESULT CSARowsetController::GetTotallerNode(sa::IPQXGroupPath*, sa::IPQXTotallerNode**) { return E_NOTIMPL; }
HRESULT CSARowsetController::GetGroupPathDisplayText(sa::IPQXGroupPath*, BSTR, BSTR*) { return E_NOTIMPL; }
HRESULT CSARowsetController::GetFirstRecordKey(sa::IPQXGroupPath*, LONG*) { return E_NOTIMPL; }

}  // namespace tolvark
