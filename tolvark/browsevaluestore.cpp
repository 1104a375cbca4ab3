#include "tolvark/browsevaluestore.h"

namespace tolvark {

// Placeholders until the store comes.
CBrowseValueStore::CBrowseValueStore() = default;
CBrowseValueStore::~CBrowseValueStore() = default;
LONG CBrowseValueStore::GetBatchSize() { return 0; }
HRESULT CBrowseValueStore::SetBatchSize(LONG) { return E_NOTIMPL; }
bool CBrowseValueStore::HasTable(sa::IPQXTable*) { return false; }
HRESULT CBrowseValueStore::MergeFieldValues(sa::IPQXFields*, sa::IPQXRowset*) { return E_NOTIMPL; }
HRESULT CBrowseValueStore::SetTableValues(sa::IPQXTable*, sa::IPQXRowset*) { return E_NOTIMPL; }
HRESULT CBrowseValueStore::GetFieldValues(LCID, sa::IPQXField*, bool, LONG, sa::IPQXValues**) { return E_NOTIMPL; }
HRESULT CBrowseValueStore::GetTableValues(sa::IPQXTable*, LONG, sa::IPQXRecords**) { return E_NOTIMPL; }
void CBrowseValueStore::Reset() {}
bool CBrowseValueStore::HasFieldColumn(sa::IPQXField*) { return false; }

}  // namespace tolvark
