#include "tolvark/sarowsethelper.h"

namespace sarowsethelper {

// Placeholders until the helpers come.
LONG FieldPosition(sa::IPQXRowsetMetaData*, sa::IPQXField*) { return -1; }
HRESULT ReadFieldValues(sa::IPQXRowset*, LONG, LONG, sa::IPQXValues**) noexcept { return E_NOTIMPL; }
HRESULT SortValues(LCID, sa::IPQXValues*, sa::IPQXValues**) noexcept { return E_NOTIMPL; }
int CompareValues(LCID, const VARIANT&, const VARIANT&) { return 0; }

}  // namespace sarowsethelper
