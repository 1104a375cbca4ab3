// CSARowsetController: browsing the values of fields and tables.
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

// Placeholders until browsing comes.
HRESULT CSARowsetController::BrowseFieldValues(sa::IPQXField*, LONG, sa::IPQXValues**) { return E_NOTIMPL; }
HRESULT CSARowsetController::BrowseTableValues(sa::IPQXTable*, LONG, sa::IPQXRecords**) { return E_NOTIMPL; }

}  // namespace tolvark
