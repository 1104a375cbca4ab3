// CSARowsetController: searches, a batch of matching records at a time.
#include "tolvark/sarowsetcontroller.h"

namespace tolvark {

// Placeholders until the searches come.
HRESULT CSARowsetController::GetSearchResult(sa::IPQXGroupPath*, sa::IPQXFilter*, sa::IPQXFields*, VARIANT_BOOL,
                                             IPQXRowsetSearchResult**)
{
    return E_NOTIMPL;
}

HRESULT CSARowsetController::FetchNextSearchBatch(IPQXRowsetSearchResult*, sa::IPQXRowset**, VARIANT_BOOL*)
{
    return E_NOTIMPL;
}

}  // namespace tolvark
